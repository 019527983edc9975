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

# The binder for Windows authors, octavo-bind.exe: a sub-build of its own
# (its viewers are this build's, so it is not shared between builds), which
# carries the same viewer files as this build's binder and so makes the
# same bytes.
#   OCTAVO_WINDOWS_BINDER    octavo-bind.exe, when it is built
set(OCTAVO_WINDOWS_BINDER "")
if(TARGET octavo_viewer_windows-x86_64 AND NOT OCTAVO_NATIVE_TARGET STREQUAL windows-x86_64)
  if(OCTAVO_SANITIZE)
    set(native_viewer ${CMAKE_BINARY_DIR}/binder/octavo-template)
  else()
    set(native_viewer ${CMAKE_BINARY_DIR}/binder/octavo-template.stripped)
  endif()
  set(dir ${CMAKE_BINARY_DIR}/binder-windows-x86_64)
  set(OCTAVO_WINDOWS_BINDER ${dir}/binder/octavo-bind.exe)
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(build_command $(MAKE) -C ${dir} octavo-bind)
  else()
    set(build_command ${CMAKE_COMMAND} --build ${dir} --target octavo-bind)
  endif()
  string(REPLACE ";" "|" carried "${OCTAVO_NATIVE_TARGET};${native_viewer};${OCTAVO_CARRIED_VIEWERS}")
  ExternalProject_Add(octavo_binder_windows-x86_64
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${dir}
    LIST_SEPARATOR |
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/windows-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release -DOCTAVO_TEMPLATE_ONLY=ON -DOCTAVO_SANITIZE=OFF -DOCTAVO_STATIC=ON
               -DOCTAVO_BENCH=OFF -DOCTAVO_BINDER_VIEWERS=${carried} ${octavo_launchers}
    BUILD_COMMAND ${build_command}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${OCTAVO_WINDOWS_BINDER}
    INSTALL_COMMAND "")
  # Built after every viewer it carries, the main build's own included
  # (binder/CMakeLists.txt adds that dependency).
  add_dependencies(octavo_binder_windows-x86_64 octavo_viewers)
endif()
