// The run-time library's program end: the exit-procedure chain, halt with an
// exit code, run-time errors, and the DOS terminate that bypasses the chain.
// Ctrl+Break and the host's termination signals reach the program through
// here: they are noted when they arrive and acted on at the next key test,
// key read or console write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_signals.h"

using ExitProc = void (*)();

// The installed exit procedure. A module's start-up saves it and installs
// its own hook; the hook puts the saved one back first thing, so the chain
// runs in the reverse order of installation.
extern ExitProc exit_proc;

// Exit code of the end in progress (valid inside the hooks).
extern int exit_code;

// Resets the chain and the pending-break state, and installs the host's
// signal dispositions: every signal whose default ends the program
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, the
// real-time signals and the rest; SIGPIPE and SIGXFSZ only when another
// process sent them, not for a failed write of the program's own) ends it
// through the exit path with 128 + its number; a crash (SIGSEGV, SIGBUS,
// SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS) calls the crash rescue, then
// takes the course it had before.
void runtime_start();

// What a crash handler calls before the program dies (CrashRescue, in
// host_signals.h): the display back-end sets it while it holds the display;
// nullptr for none.
void runtime_set_crash_rescue(CrashRescue rescue);

// Normal end: runs the exit chain, then ends the process with `code`.
[[noreturn]] void runtime_halt(int code);

// Run-time error: the chain runs, then `message` is written to the error
// stream, and the process ends with `code`.
[[noreturn]] void runtime_error(int code, std::string_view message);

// DOS terminate: ends the process with `code` at once, no exit procedures.
[[noreturn]] void dos_terminate(int code);

// Called by the console at every key test, key read and write: ends the
// program through the exit path if a break or termination signal arrived.
// A break first calls the break echo, which writes "^C" and a line break at
// the cursor, as Ctrl+Break does.
void runtime_check_break();

// The break echo, filled by the console when it starts (it sits above the
// run-time); nullptr for none.
using BreakEcho = void (*)();
void runtime_set_break_echo(BreakEcho echo);

// Marks a break as pending (the terminal back-end's Ctrl+C key, tests).
void runtime_raise_break();
// A termination signal arrived (or the terminal hung up: SIGHUP); the
// program ends with 128 + its number.
void runtime_raise_termination(int signal_number);
bool runtime_break_pending();

// The program's command line: parameters after the program name.
void runtime_set_args(int argc, char** argv);
void runtime_set_args(const std::vector<std::string>& params);
int param_count();
// Parameter i (1-based); empty when there is no such parameter.
std::string param_str(int i);

// The process end itself, replaceable by the headless back-end so that a
// test session returns to its runner instead of leaving the process.
using ProcessEnd = void (*)(int code);
void runtime_set_process_end(ProcessEnd end);
