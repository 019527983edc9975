# What `cmake --install` puts where, the Debian package made by CPack, and
# the tests that check both on the programs as built.
include(GNUInstallDirs)

if(TARGET octavo_manual)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/octavo DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The binder carries the viewer of every target it was built with: installing
# it installs them.
install(TARGETS octavo-bind RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/octavo.1 ${CMAKE_SOURCE_DIR}/docs/octavo-bind.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/manual.txt DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/octavo)

set(CPACK_PACKAGE_NAME octavo)
set(CPACK_PACKAGE_VENDOR "Octavo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-contained electronic books for the text console")
set(CPACK_PACKAGE_DESCRIPTION
    "An Octavo book is one executable that carries a full-screen text viewer and the book it shows. octavo is the user's manual as such a book; octavo-bind binds a manuscript into a new one.")
set(CPACK_PACKAGE_CONTACT "Octavo developers <octavo@example.org>")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The dependencies are what dpkg-shlibdeps finds the programs need: in a
# static build, the C library alone.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
# The Windows download: a CPack configuration of its own.
include(cmake/windows_zip.cmake)

# Install into a private prefix, lint the manual pages, run the programs
# from there; in a static build also check what they need at run time and
# build the Debian package.
get_property(octavo_carried GLOBAL PROPERTY OCTAVO_CARRIED_TARGETS)
string(REPLACE ";" "," octavo_carried "${octavo_carried}")
if(TARGET octavo_manual)
  find_program(OCTAVO_GROFF groff)
  find_program(OCTAVO_PE_OBJDUMP x86_64-w64-mingw32-objdump)
  find_program(OCTAVO_MANDOC mandoc)
  add_test(NAME octavo_install
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/install_test
            -DSTATIC=${OCTAVO_STATIC} -DREADELF=${CMAKE_READELF} -DGROFF=${OCTAVO_GROFF} -DMANDOC=${OCTAVO_MANDOC}
            -DVERSION=${PROJECT_VERSION} -DTARGETS=${octavo_carried} -DPE_OBJDUMP=${OCTAVO_PE_OBJDUMP}
            -P ${CMAKE_SOURCE_DIR}/tests/package/install_test.cmake)
  set_tests_properties(octavo_install PROPERTIES LABELS package)
  if(OCTAVO_STATIC)
    add_test(NAME octavo_deb
      COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/deb_test
              -DCPACK=${CMAKE_CPACK_COMMAND} -DVERSION=${PROJECT_VERSION} -DTARGETS=${octavo_carried}
              -P ${CMAKE_SOURCE_DIR}/tests/package/deb_test.cmake)
    set_tests_properties(octavo_deb PROPERTIES LABELS package RUN_SERIAL TRUE)
  endif()
endif()
