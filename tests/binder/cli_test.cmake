# The octavo-bind command line, run as a user would: exit codes, the help,
# --check, binding, unbinding, and nothing written when there is an error.
# Run by ctest: cmake -DBIND=... -DMANUAL=... -DWORK=... -DTARGETS=,t1,t2 -P cli_test.cmake
# (TARGETS: the targets whose viewers the binder carries).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect.cmake)

# Usage errors: 2.
expect_run(2 ${BIND})
expect_run(2 ${BIND} ${MANUAL})
expect_run(2 ${BIND} --frobnicate ${MANUAL})
expect_run(2 ${BIND} --check ${MANUAL} -o ${WORK}/x)
expect_run(0 ${BIND} --help)
expect_match("${run_out}" "--unbind BOOK -o MANUSCRIPT")
expect_match("${run_out}" "@section TITLE")
expect_match("${run_out}" "Exit status")
cmake_policy(VERSION 3.25)
string(REGEX REPLACE "^," "" carried "${TARGETS}")
string(REPLACE "," ";" carried "${carried}")
string(REPLACE ";" ", " carried_text "${carried}")
expect_match("${run_out}" "carries the viewers for: ${carried_text}\\.")
expect_run(2 ${BIND} ${MANUAL} -o ${WORK}/x --target)
expect_match("${run_err}" "--target needs a name")
expect_run(2 ${BIND} --target linux-arm64 ${MANUAL} -o ${WORK}/x)
expect_match("${run_err}" "unknown target \"linux-arm64\"; the targets are linux-x86_64, linux-aarch64, windows-x86_64")
foreach(target linux-x86_64 linux-aarch64 windows-x86_64)
  if(NOT target IN_LIST carried)
    expect_run(1 ${BIND} --target ${target} ${MANUAL} -o ${WORK}/x)
    expect_match("${run_err}" "built without the viewer for ${target}")
  endif()
endforeach()
if(EXISTS ${WORK}/x)
  message(FATAL_ERROR "a book was written for a target refused")
endif()

# --check prints the statistics and writes nothing.
expect_run(0 ${BIND} --check ${MANUAL})
expect_match("${run_out}" "lines: +[0-9]+")
expect_match("${run_out}" "ratio: +[0-9.]+%")
expect_match("${run_out}" "area 6: +0 of 64512")

# Manuscript errors: 1, in FILE:LINE:COLUMN form, and no book written.
file(WRITE ${WORK}/bad.txt "@title ok\nfine\nnot {fine}\n")
expect_run(1 ${BIND} ${WORK}/bad.txt -o ${WORK}/bad)
expect_match("${run_err}" "bad.txt:3:5: error: unknown escape {fine}")
if(EXISTS ${WORK}/bad)
  message(FATAL_ERROR "a book was written despite the error")
endif()
expect_run(1 ${BIND} --check ${WORK}/missing.txt)

# Bind, unbind, bind again: the same program, byte for byte.
expect_run(0 ${BIND} ${MANUAL} -o ${WORK}/book)
expect_run(0 ${BIND} --unbind ${WORK}/book -o ${WORK}/book.txt)
expect_run(0 ${BIND} ${WORK}/book.txt -o ${WORK}/again)
file(SHA256 ${WORK}/book first)
file(SHA256 ${WORK}/again second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "bind, unbind, bind changed the book")
endif()
file(READ ${WORK}/book.txt unbound)
expect_match("${unbound}" "@title Octavo User's Manual")
# A book for every carried target holds the same manuscript, and each is
# that target's program.
foreach(target ${carried})
  expect_run(0 ${BIND} --target ${target} ${MANUAL} -o ${WORK}/book-${target})
  expect_run(0 ${BIND} --unbind ${WORK}/book-${target} -o ${WORK}/book-${target}.txt)
  file(SHA256 ${WORK}/book-${target}.txt unbound_sum)
  file(SHA256 ${WORK}/book.txt first_sum)
  if(NOT unbound_sum STREQUAL first_sum)
    message(FATAL_ERROR "the ${target} book gives another manuscript back")
  endif()
  file(READ ${WORK}/book-${target} head LIMIT 20 HEX)
  set(machine_of_linux-x86_64 "^7f454c46.*3e00$")   # ELF, e_machine 3Eh
  set(machine_of_linux-aarch64 "^7f454c46.*b700$")  # ELF, e_machine B7h
  set(machine_of_windows-x86_64 "^4d5a")            # MZ
  if(NOT head MATCHES "${machine_of_${target}}")
    message(FATAL_ERROR "the ${target} book is no program for that machine: ${head}")
  endif()
endforeach()

# A file that is no book: 1.
expect_run(1 ${BIND} --unbind ${WORK}/book.txt -o ${WORK}/none.txt)

# Inputs: standard input as "-"; an endless input refused with 1.
expect_run(0 ${BIND} --check - INPUT_FILE ${MANUAL})
expect_match("${run_out}" "lines: +[0-9]+")
expect_run(1 ${BIND} /dev/zero -o ${WORK}/zero)
expect_match("${run_err}" "larger than")
if(EXISTS ${WORK}/zero)
  message(FATAL_ERROR "a book was written from /dev/zero")
endif()

# Outputs: the manuscript to standard output; the input never overwritten.
execute_process(COMMAND ${BIND} --unbind ${WORK}/book RESULT_VARIABLE rc OUTPUT_VARIABLE to_stdout)
if(NOT rc EQUAL 0 OR NOT to_stdout STREQUAL unbound)
  message(FATAL_ERROR "--unbind without -o did not write the manuscript to standard output")
endif()
# "-o -" is standard output too, and no file named "-".
file(MAKE_DIRECTORY ${WORK}/here)
execute_process(COMMAND ${BIND} --unbind ${WORK}/book -o - WORKING_DIRECTORY ${WORK}/here
                RESULT_VARIABLE rc OUTPUT_VARIABLE to_stdout)
if(NOT rc EQUAL 0 OR NOT to_stdout STREQUAL unbound OR EXISTS ${WORK}/here/-)
  message(FATAL_ERROR "--unbind -o - did not write the manuscript to standard output alone")
endif()
file(SHA256 ${WORK}/book.txt before)
expect_run(1 ${BIND} ${WORK}/book.txt -o ${WORK}/book.txt)
expect_match("${run_err}" "is the input file")
file(SHA256 ${WORK}/book.txt after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the manuscript was overwritten by its own book")
endif()
# A destination that will be refused: refused before the manuscript is
# read, so neither its warnings nor a fault in reading it come first.
file(WRITE ${WORK}/warns.txt "@title ok\n{b}open\n")
expect_run(1 ${BIND} ${WORK}/warns.txt -o ${WORK})
expect_match("${run_err}" "a folder")
if(run_err MATCHES "warning")
  message(FATAL_ERROR "the manuscript's warnings came before the refusal:\n${run_err}")
endif()
expect_run(1 ${BIND} /dev/zero -o ${WORK})
expect_match("${run_err}" "a folder")

# -- ends the options: a file whose name starts with "-" binds.
file(WRITE ${WORK}/-dash.txt "@title Dash\ntext\n")
expect_run(0 ${BIND} --check -- ${WORK}/-dash.txt)
expect_run(0 ${BIND} -o ${WORK}/dash -- -dash.txt WORKING_DIRECTORY ${WORK})
expect_run(2 ${BIND} --check -dash.txt WORKING_DIRECTORY ${WORK})
expect_match("${run_err}" "follows --")

# --charset lists the characters with their codes and the stand-ins.
expect_run(0 ${BIND} --charset)
expect_match("${run_out}" "82h é")
expect_match("${run_out}" "U\\+201C “  ->  \"")

# The options of the other inputs, and their misuse.
expect_run(2 ${BIND} --from rtf --check ${MANUAL})
expect_run(2 ${BIND} --title T --check ${MANUAL})
expect_run(2 ${BIND} --section-level 7 --from markdown --check ${MANUAL})

# The project's own README binds as Markdown, its sections in the menu.
expect_run(0 ${BIND} --check ${README})
expect_match("${run_out}" "sections: +[1-9]")
expect_run(0 ${BIND} ${README} -o ${WORK}/readme)
expect_run(0 ${BIND} --unbind ${WORK}/readme)
expect_match("${run_out}" "^@title Octavo\n")
expect_match("${run_out}" "\n@section Printing\n")

# Plain text: --from text and then --unbind give the text back, tabs
# expanded. A few lines of the README as text, with what a manuscript
# would read otherwise: "@" first, braces, a tab, a form feed.
file(READ ${README} readme_text LIMIT 2000)
string(REGEX REPLACE "\n[^\n]*$" "\n" readme_text "${readme_text}")
string(ASCII 12 ff)
set(text "@home {b} is text\n\tone tab\n${ff}\n${readme_text}")
file(WRITE ${WORK}/plain.txt "${text}")
expect_run(0 ${BIND} --from text ${WORK}/plain.txt -o ${WORK}/plain)
expect_run(0 ${BIND} --unbind ${WORK}/plain)
# The manuscript's header, then each line in the manuscript's form.
string(REGEX REPLACE "^(@[a-z-]+ [^\n]*\n)+" "" body "${run_out}")
string(REPLACE "{{" "{" body "${body}")
string(REPLACE "{ff}" "${ff}" body "${body}")
string(REGEX REPLACE "(^|\n)@@" "\\1@" body "${body}")
string(REPLACE "\tone tab" "        one tab" expected "${text}")
if(NOT body STREQUAL expected)
  message(FATAL_ERROR "--from text and --unbind changed the text:\n${body}")
endif()
expect_match("${run_out}" "^@title plain.txt\n")
