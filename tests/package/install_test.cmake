# The installed programs as a user gets them: `cmake --install` into a
# private prefix, the files where they belong, --help and --version, the
# manual pages through the formatters' lint with no warning; in a static
# build also what the programs need at run time and the size of a book.
# The installed binder carries the viewer of every target it was built
# with, and binds a book for each.
# Run by ctest: cmake -DBUILD=... -DSOURCE=... -DWORK=... -DSTATIC=... -DGROFF=...
#   -DMANDOC=... -DREADELF=... -DVERSION=... -DTARGETS=,t1,t2
#   -DPE_OBJDUMP=... -P install_test.cmake
file(REMOVE_RECURSE ${WORK})
set(prefix ${WORK}/prefix)

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect.cmake)

expect_run(0 ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix})
foreach(f bin/octavo bin/octavo-bind share/man/man1/octavo.1.gz share/man/man1/octavo-bind.1.gz
          share/doc/octavo/manual.txt share/doc/octavo/copyright share/doc/octavo/changelog.gz
          share/lintian/overrides/octavo)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "cmake --install left out ${f}")
  endif()
endforeach()

# --help and --version on standard output, exit 0, no terminal needed.
expect_run(0 ${prefix}/bin/octavo --version)
expect_match("${run_out}" "^octavo \\(Octavo\\) ${VERSION}\n$")
expect_run(0 ${prefix}/bin/octavo-bind --version)
expect_match("${run_out}" "^octavo-bind \\(Octavo\\) ${VERSION}\n$")
expect_run(0 ${prefix}/bin/octavo --help)
expect_match("${run_out}" "Octavo User's Manual")
expect_match("${run_out}" "0\\.\\.18")
expect_match("${run_out}" "Q quit")
if(NOT run_err STREQUAL "")
  message(FATAL_ERROR "octavo --help wrote to the error stream:\n${run_err}")
endif()
expect_run(0 ${prefix}/bin/octavo-bind --help)
expect_match("${run_out}" "@section TITLE")
string(REGEX REPLACE "^," "" carried "${TARGETS}")
string(REPLACE "," ", " carried_text "${carried}")
expect_match("${run_out}" "carries the viewers for: ${carried_text}\\.")
string(REPLACE "," ";" carried "${carried}")

# The manual pages: both formatters, not a single warning.
if(NOT GROFF OR NOT MANDOC)
  message(FATAL_ERROR "groff and mandoc are needed to check the manual pages (scripts/setup.sh installs them)")
endif()
# The pages are installed packed; unpacked, they are read as they are.
foreach(page octavo.1 octavo-bind.1)
  set(unpacked ${WORK}/${page})
  execute_process(COMMAND gzip -dc ${prefix}/share/man/man1/${page}.gz OUTPUT_FILE ${unpacked} RESULT_VARIABLE unpacked_ok)
  if(NOT unpacked_ok EQUAL 0)
    message(FATAL_ERROR "the installed ${page}.gz does not unpack: ${unpacked_ok}")
  endif()
  file(READ ${unpacked} got)
  file(READ ${SOURCE}/docs/${page} want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "the installed ${page}.gz is not docs/${page}")
  endif()
  expect_run(0 ${GROFF} -ww -man -z ${unpacked})
  if(NOT run_err STREQUAL "")
    message(FATAL_ERROR "groff warns about ${page}:\n${run_err}")
  endif()
  expect_run(0 ${MANDOC} -T lint -W warning ${unpacked})
  if(NOT run_out STREQUAL "" OR NOT run_err STREQUAL "")
    message(FATAL_ERROR "mandoc warns about ${page}:\n${run_out}${run_err}")
  endif()
endforeach()

if(NOT STATIC)
  return()
endif()

# A book bound by the installed binder, the installed manual and the binder:
# no shared library but the C library's own, no symbols, no debug
# information, and a book of the manual within 1.5 MB.
expect_run(0 ${prefix}/bin/octavo-bind ${prefix}/share/doc/octavo/manual.txt -o ${WORK}/book)
foreach(program ${WORK}/book ${prefix}/bin/octavo ${prefix}/bin/octavo-bind)
  expect_run(0 ${READELF} -d ${program})
  string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${run_out}")
  foreach(entry ${needed})
    if(NOT entry MATCHES "\\[(libc\\.so\\.6|libm\\.so\\.6|ld-linux-x86-64\\.so\\.2)\\]$")
      message(FATAL_ERROR "${program} needs ${entry}")
    endif()
  endforeach()
endforeach()
foreach(book ${WORK}/book ${prefix}/bin/octavo)
  expect_run(0 ${READELF} -S -W ${book})
  if(run_out MATCHES "\\.debug_|\\.symtab")
    message(FATAL_ERROR "${book} carries symbols or debug information:\n${run_out}")
  endif()
  file(SIZE ${book} size)
  if(size GREATER 1500000)
    message(FATAL_ERROR "${book} is ${size} bytes, more than 1.5 MB")
  endif()
endforeach()

# The books for the other machines: the linux-aarch64 one needs what the
# x86-64 one does; the Windows one only the DLLs every Windows has.
foreach(target ${carried})
  set(book ${WORK}/book-${target})
  expect_run(0 ${prefix}/bin/octavo-bind --target ${target} ${prefix}/share/doc/octavo/manual.txt -o ${book})
  file(SIZE ${book} size)
  message(STATUS "the manual as a ${target} book: ${size} bytes")
  if(target STREQUAL "windows-x86_64")
    if(NOT PE_OBJDUMP)
      message(FATAL_ERROR "x86_64-w64-mingw32-objdump is needed to check the Windows book")
    endif()
    expect_run(0 ${PE_OBJDUMP} -p ${book})
    string(REGEX MATCHALL "DLL Name: [^\n]*" dlls "${run_out}")
    # WINSPOOL.DRV: the print spooler's calls, part of every Windows.
    if(NOT dlls STREQUAL "DLL Name: KERNEL32.dll;DLL Name: msvcrt.dll;DLL Name: WINSPOOL.DRV")
      message(FATAL_ERROR "the Windows book needs: ${dlls}")
    endif()
  else()
    expect_run(0 ${READELF} -d ${book})
    string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${run_out}")
    foreach(entry ${needed})
      if(NOT entry MATCHES "\\[(libc\\.so\\.6|libm\\.so\\.6|ld-linux-[-a-z0-9_]*\\.so\\.[12])\\]$")
        message(FATAL_ERROR "the ${target} book needs ${entry}")
      endif()
    endforeach()
  endif()
  if(size GREATER 2500000)
    message(FATAL_ERROR "the ${target} book is ${size} bytes, more than 2.5 MB")
  endif()
endforeach()
