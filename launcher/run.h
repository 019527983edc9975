// The program run: a chosen program line split into name and parameters,
// the program found on disk, the swap file's place chosen, and the program
// run with the viewer swapped out (through the swap hooks) or beside it,
// with the screen handed to DOS and taken back and failures reported.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

// The outcome of the last run: 0 when DOS ran the program (whatever its own
// exit code), else the DOS error code, or 1 when the swapped run could
// neither save the viewer's memory nor make room for the program.
extern uint16_t ExecResult;

// The swap file's name in the root of its drive, "ocswap1.$$$" at start;
// its seventh character, a digit, is raised past existing files and kept.
extern PString<11> SwapFileName;

// Start-up: no run yet, the swap file digit back at 1.
void run_init();

// Runs the program that the program line names; on return the line holds
// the upper-cased program name. Leaves the screen set up again.
void run_program_line(String255& line);

// Splits a program line: `line` becomes the upper-cased program name and
// `parameters` the rest of the reference, leading blanks removed.
void split_program_line(String255& line, String80& parameters);

// Looks the program up (as given, along PATH, with ".com" and ".exe"),
// chooses the swap file and runs the program; sets ExecResult.
void run_program(const String255& name, const String80& parameters);

// True when the current drive's media descriptor says fixed disk.
bool is_fixed_disk();

// Runs the program with plain DOS program execution, beside the viewer;
// sets ExecResult.
void run_unswapped(std::string_view program, const String80& parameters);
