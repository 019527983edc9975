# The download for Windows: a zip made by CPack's ZIP generator, holding
# octavo-bind.exe, the user's manual as a Windows book (octavo.exe) and a
# README for Windows (CR LF line ends), in a folder named like the zip. It
# has a CPack configuration of its own, apart from the Debian package's: the
# files are gathered in a folder of the build, which CPack packs as it is
# (nothing of the install rules, so no build runs from inside the build).
# The target octavo_windows_zip makes it.
#   OCTAVO_WINDOWS_ZIP    the zip, when it is made
set(OCTAVO_WINDOWS_ZIP "")
get_property(zip_carried GLOBAL PROPERTY OCTAVO_CARRIED_TARGETS)
if(NOT OCTAVO_WINDOWS_BINDER OR NOT TARGET octavo-bind OR NOT "windows-x86_64" IN_LIST zip_carried)
  return()
endif()

set(zip_name octavo-${PROJECT_VERSION}-windows-x86_64)
set(zip_stage ${CMAKE_BINARY_DIR}/windows-zip)
set(zip_files ${zip_stage}/files)
set(OCTAVO_WINDOWS_ZIP ${zip_stage}/${zip_name}.zip)

add_custom_command(
  OUTPUT ${zip_files}/octavo.exe
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_files}
  COMMAND octavo-bind --target windows-x86_64 ${CMAKE_SOURCE_DIR}/docs/manual.txt -o ${zip_files}/octavo.exe
  DEPENDS octavo-bind ${CMAKE_SOURCE_DIR}/docs/manual.txt
  COMMENT "Binding the user's manual into octavo.exe"
  VERBATIM)
set(VERSION ${PROJECT_VERSION})
configure_file(${CMAKE_SOURCE_DIR}/docs/README-windows.txt ${zip_files}/README.txt @ONLY NEWLINE_STYLE CRLF)
add_custom_command(
  OUTPUT ${zip_files}/octavo-bind.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${OCTAVO_WINDOWS_BINDER} ${zip_files}/octavo-bind.exe
  DEPENDS ${OCTAVO_WINDOWS_BINDER}
  VERBATIM)

file(CONFIGURE OUTPUT ${zip_stage}/CPackConfig.cmake @ONLY CONTENT [[
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME octavo)
set(CPACK_PACKAGE_VERSION @PROJECT_VERSION@)
set(CPACK_PACKAGE_DESCRIPTION "Octavo for Windows: the binder and the user's manual")
set(CPACK_PACKAGE_FILE_NAME @zip_name@)
set(CPACK_PACKAGE_DIRECTORY "@zip_stage@")
set(CPACK_INSTALLED_DIRECTORIES "@zip_files@;.")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES OFF)
]])
add_custom_command(
  OUTPUT ${OCTAVO_WINDOWS_ZIP}
  COMMAND ${CMAKE_CPACK_COMMAND} --config ${zip_stage}/CPackConfig.cmake
  DEPENDS ${zip_files}/octavo-bind.exe ${zip_files}/octavo.exe ${zip_files}/README.txt
  WORKING_DIRECTORY ${zip_stage}
  COMMENT "Making the Windows download ${zip_name}.zip"
  VERBATIM)
add_custom_target(octavo_windows_zip ALL DEPENDS ${OCTAVO_WINDOWS_ZIP})
add_dependencies(octavo_windows_zip octavo_binder_windows-x86_64)
