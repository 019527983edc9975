# The machines a book can be made for, and the viewers of the other ones.
# On an x86-64 Linux build machine, each other target's viewer (the
# octavo-template program, stripped) is built by a sub-build of this same
# source with the target's toolchain file, when its cross compiler is
# present; the binder carries every viewer built.
#
#   OCTAVO_NATIVE_TARGET     the target this build is for: the binder's default
#   OCTAVO_CARRIED_VIEWERS   target name, viewer file, ... of the sub-builds
#   octavo_viewers           the target that builds them
#   OCTAVO_VIEWERS_DIR       where: the sub-build of a target in a folder of
#                            its name, with its further PROGRAMS
include(ExternalProject)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(OCTAVO_NATIVE_TARGET windows-x86_64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(OCTAVO_NATIVE_TARGET linux-aarch64)
else()
  set(OCTAVO_NATIVE_TARGET linux-x86_64)
endif()

option(OCTAVO_CROSS_VIEWERS "Build the viewers of the other targets whose compilers are present" ON)
# The sub-builds are Release builds whatever this build's type, so two
# builds of one source may share them (scripts/test.sh does).
set(OCTAVO_VIEWERS_DIR ${CMAKE_BINARY_DIR}/viewers CACHE PATH "Where the other targets' viewers are built")
set(OCTAVO_CARRIED_VIEWERS "")
add_custom_target(octavo_viewers)
if(OCTAVO_TEMPLATE_ONLY OR NOT OCTAVO_CROSS_VIEWERS)
  return()
endif()

# The compilers' launcher (ccache) is passed on.
set(octavo_launchers "")
foreach(lang C CXX)
  if(CMAKE_${lang}_COMPILER_LAUNCHER)
    list(APPEND octavo_launchers -DCMAKE_${lang}_COMPILER_LAUNCHER=${CMAKE_${lang}_COMPILER_LAUNCHER})
  endif()
endforeach()

# Adds the sub-build of `target`'s viewer (and of its further PROGRAMS),
# unless `compiler` is missing or one of the further folders of sources
# (the target's host code) is.
function(octavo_cross_viewer target compiler)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "NEEDS;ARGS;PROGRAMS")
  if(target STREQUAL OCTAVO_NATIVE_TARGET)
    return()
  endif()
  find_program(OCTAVO_COMPILER_${target} ${compiler})
  if(NOT OCTAVO_COMPILER_${target})
    message(STATUS "No ${target} viewer: ${compiler} is not installed")
    return()
  endif()
  foreach(folder ${arg_NEEDS})
    if(NOT EXISTS ${CMAKE_SOURCE_DIR}/${folder})
      message(STATUS "No ${target} viewer: its host code (${folder}) is not in this source")
      return()
    endif()
  endforeach()
  set(dir ${OCTAVO_VIEWERS_DIR}/${target})
  # Under make, the sub-build shares the main build's jobs.
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build_command $(MAKE) -C ${dir} octavo_template_stripped ${arg_PROGRAMS})
  else()
    set(build_command ${CMAKE_COMMAND} --build ${dir} --target octavo_template_stripped ${arg_PROGRAMS})
  endif()
  # The template's name ends in .exe on Windows.
  set(viewer ${dir}/binder/octavo-template.stripped)
  ExternalProject_Add(octavo_viewer_${target}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/${target}.cmake
               -DCMAKE_BUILD_TYPE=Release -DOCTAVO_TEMPLATE_ONLY=ON -DOCTAVO_SANITIZE=OFF -DOCTAVO_STATIC=ON
               -DOCTAVO_BENCH=OFF ${octavo_launchers} ${arg_ARGS}
    BUILD_COMMAND ${build_command}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${viewer}
    INSTALL_COMMAND ""
    STEP_TARGETS build)
  add_dependencies(octavo_viewers octavo_viewer_${target})
  set(OCTAVO_CARRIED_VIEWERS ${OCTAVO_CARRIED_VIEWERS} ${target} ${viewer} PARENT_SCOPE)
endfunction()

# The aarch64 viewer links curses from the arm64 packages, unpacked into a
# folder of the build.
find_program(OCTAVO_AARCH64_COMPILER aarch64-linux-gnu-g++)
if(OCTAVO_AARCH64_COMPILER AND NOT OCTAVO_NATIVE_TARGET STREQUAL linux-aarch64)
  set(sysroot ${OCTAVO_VIEWERS_DIR}/sysroot-arm64)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/arm64-sysroot.sh ${sysroot} RESULT_VARIABLE sysroot_status)
  if(sysroot_status EQUAL 0)
    octavo_cross_viewer(linux-aarch64 aarch64-linux-gnu-g++ ARGS -DOCTAVO_SYSROOT=${sysroot})
  else()
    message(STATUS "No linux-aarch64 viewer: the arm64 curses packages could not be fetched")
  endif()
endif()

octavo_cross_viewer(windows-x86_64 x86_64-w64-mingw32-g++-posix NEEDS platform/console platform/windows
                    PROGRAMS octavo-host-test octavo-echo-child)
