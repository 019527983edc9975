# The Debian package: built by CPack, it declares only the C library as a
# dependency, holds the programs, manual pages and sample manuscript, and
# its octavo runs from where dpkg unpacks it.
# Its octavo-bind carries the viewers of the build.
# Run by ctest: cmake -DBUILD=... -DWORK=... -DCPACK=... -DLINTIAN=... -DVERSION=... -DTARGETS=,t1,t2 -P deb_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect.cmake)

expect_run(0 ${CPACK} -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK})
file(GLOB debs ${WORK}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package, found: ${debs}")
endif()

expect_run(0 dpkg-deb -I ${debs})
message(STATUS "dpkg-deb -I:\n${run_out}")
if(NOT run_out MATCHES "\n Package: octavo\n")
  message(FATAL_ERROR "the package is not named octavo")
endif()
if(NOT run_out MATCHES "\n Depends: ([^\n]*)\n")
  message(FATAL_ERROR "the package declares no dependencies: the C library is missing")
endif()
string(REPLACE "," ";" depends "${CMAKE_MATCH_1}")
foreach(dep ${depends})
  if(NOT dep MATCHES "^ *libc6( \\([^)]*\\))? *$")
    message(FATAL_ERROR "the package depends on more than the C library: ${dep}")
  endif()
endforeach()

expect_run(0 dpkg -x ${debs} ${WORK}/root)
foreach(f usr/bin/octavo usr/bin/octavo-bind usr/share/man/man1/octavo.1.gz usr/share/man/man1/octavo-bind.1.gz
          usr/share/doc/octavo/manual.txt usr/share/doc/octavo/copyright usr/share/doc/octavo/changelog.gz)
  if(NOT EXISTS ${WORK}/root/${f})
    message(FATAL_ERROR "the package lacks ${f}")
  endif()
endforeach()
expect_run(0 ${WORK}/root/usr/bin/octavo --version)
if(NOT run_out STREQUAL "octavo (Octavo) ${VERSION}\n")
  message(FATAL_ERROR "octavo --version from the package says: ${run_out}")
endif()
expect_run(0 ${WORK}/root/usr/bin/octavo-bind --version)
string(REGEX REPLACE "^," "" carried "${TARGETS}")
string(REPLACE "," ";" carried "${carried}")
foreach(target ${carried})
  expect_run(0 ${WORK}/root/usr/bin/octavo-bind --target ${target} ${WORK}/root/usr/share/doc/octavo/manual.txt
             -o ${WORK}/book-${target})
  expect_run(0 ${WORK}/root/usr/bin/octavo-bind --unbind ${WORK}/book-${target} -o ${WORK}/book-${target}.txt)
endforeach()

# Debian's conventions, as lintian reads them: no error and no warning but
# the carried terminfo library of ncurses, which its override explains.
if(NOT LINTIAN)
  message(FATAL_ERROR "lintian is needed to check the package (scripts/setup.sh installs it)")
endif()
expect_run(0 ${LINTIAN} --fail-on error,warning --tag-display-limit 0 ${debs})
message(STATUS "lintian:\n${run_out}")

# The change log's latest entry is the package's version.
execute_process(COMMAND gzip -dc ${WORK}/root/usr/share/doc/octavo/changelog.gz OUTPUT_VARIABLE changelog RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0 OR NOT changelog MATCHES "^octavo \\(${VERSION}\\) ")
  message(FATAL_ERROR "docs/changelog has no entry for ${VERSION} at its top")
endif()
