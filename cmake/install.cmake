# What `cmake --install` puts where, the Debian package made by CPack, and
# the tests that check both on the programs as built.
include(GNUInstallDirs)

if(TARGET octavo_manual)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/octavo DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The binder carries the viewer of every target it was built with: installing
# it installs them.
install(TARGETS octavo-bind RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Debian's conventions: manual pages and the change log packed with gzip,
# the copying terms in the documentation folder, and the overrides that say
# why a program carries the terminfo library of ncurses.
set(octavo_packed "")
foreach(page docs/octavo.1 docs/octavo-bind.1 docs/changelog)
  get_filename_component(name ${page} NAME)
  set(packed ${CMAKE_BINARY_DIR}/packed/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/${page} -DOUT=${packed} -P ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/${page} ${CMAKE_SOURCE_DIR}/cmake/gzip.cmake
    VERBATIM)
  list(APPEND octavo_packed ${packed})
endforeach()
add_custom_target(octavo_packed_docs ALL DEPENDS ${octavo_packed})
install(FILES ${CMAKE_BINARY_DIR}/packed/octavo.1.gz ${CMAKE_BINARY_DIR}/packed/octavo-bind.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/docs/manual.txt ${CMAKE_SOURCE_DIR}/docs/copyright
              ${CMAKE_BINARY_DIR}/packed/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/octavo)
install(FILES ${CMAKE_SOURCE_DIR}/docs/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME octavo)

set(CPACK_PACKAGE_NAME octavo)
set(CPACK_PACKAGE_VENDOR "Octavo")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-contained electronic books for the text console")
set(CPACK_PACKAGE_DESCRIPTION
    "An Octavo book is one executable that carries a full-screen text viewer\nand the book it shows. octavo is the user's manual as such a book;\noctavo-bind binds a manuscript, Markdown or plain text into a new one.")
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
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${CMAKE_SOURCE_DIR} -DWORK=${CMAKE_BINARY_DIR}/install_test
            -DSTATIC=${OCTAVO_STATIC} -DREADELF=${CMAKE_READELF} -DGROFF=${OCTAVO_GROFF} -DMANDOC=${OCTAVO_MANDOC}
            -DVERSION=${PROJECT_VERSION} -DTARGETS=${octavo_carried} -DPE_OBJDUMP=${OCTAVO_PE_OBJDUMP}
            -P ${CMAKE_SOURCE_DIR}/tests/package/install_test.cmake)
  set_tests_properties(octavo_install PROPERTIES LABELS package)
  if(OCTAVO_STATIC)
    find_program(OCTAVO_LINTIAN lintian)
    add_test(NAME octavo_deb
      COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DWORK=${CMAKE_BINARY_DIR}/deb_test
              -DCPACK=${CMAKE_CPACK_COMMAND} -DLINTIAN=${OCTAVO_LINTIAN} -DVERSION=${PROJECT_VERSION} -DTARGETS=${octavo_carried}
              -P ${CMAKE_SOURCE_DIR}/tests/package/deb_test.cmake)
    set_tests_properties(octavo_deb PROPERTIES LABELS package RUN_SERIAL TRUE)
  endif()
endif()
