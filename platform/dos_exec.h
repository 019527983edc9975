// Program execution (DOS function 4B00h) as a host child process, the exit
// code of the last child (4Dh), the program's environment, and the exchange
// of the run-time's interrupt handlers with the ones in force when the
// program started.
//
// dos_exec runs the program directly, never through a shell: its command
// tail becomes its arguments, split as a C program's start-up code splits
// it. The child inherits the terminal, the working directory (the current
// directory of the current drive) and the environment. dos_exec itself
// hands the display to the child: it calls the host back-end's `present`
// and `suspend` before the child starts and `resume` after it ended. While
// the child runs the viewer ignores SIGINT and SIGQUIT, so Ctrl+C reaches
// the child alone; the child starts with the dispositions that were in
// force when dos_exec was called (the ones from before the program started,
// when the caller has exchanged the handlers as it should).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_errors.h"

// Termination types in the high byte of dos_exit_code.
constexpr uint8_t kExitNormal = 0;
constexpr uint8_t kExitCtrlC = 1;     // ended by SIGINT
constexpr uint8_t kExitAbnormal = 2;  // ended by another signal (its number in the low byte)

constexpr std::size_t kCommandTailMax = 126;

// Start-up: exit code 0; handlers exchanged by a session that ended early
// are put back.
void dos_exec_start();

// 4B00h: runs `program` (a DOS or host name) with `command_tail` (cut at a
// carriage return and to 126 characters) and waits for it. 0 when it ran,
// else 2 (file not found), 3 (path not found), 5 (access denied: a
// directory, no permission), 8 (not enough memory) or 11 (bad format).
DosResult dos_exec(std::string_view program, std::string_view command_tail);

// Tests: a stand-in called instead of a child process once the program has
// been found (the display is handed over around it as for a child); it gets
// the host path and the arguments, and its result is the exit code.
// nullptr (the start-up value) runs real children.
using ExecStandIn = uint8_t (*)(const std::string& path, const std::vector<std::string>& args);
void dos_exec_set_stand_in(ExecStandIn stand_in);

// 4Dh: of the last program run, the termination type (high byte) and its
// exit code (low byte).
uint16_t dos_exit_code();

// The arguments in a command tail: blanks and tabs separate them; double
// quotes group (two double quotes inside quotes give one); 2n backslashes
// before a double quote give n backslashes and the quote groups, 2n+1 give
// n backslashes and a literal quote; other backslashes stay as they are.
std::vector<std::string> split_command_tail(std::string_view tail);
// The command line that split_command_tail splits back into `args`: each
// word quoted where it must be (a blank, a tab, a double quote, or empty),
// its double quotes and the backslashes before them escaped. A Windows
// program receives its arguments in this form.
std::string join_command_line(const std::vector<std::string>& args);

// Saves the signal dispositions in force at program start (SIGINT, SIGTERM,
// SIGHUP, SIGQUIT, SIGTSTP) and the signal mask; only the first call saves.
// The run-time calls it before installing its own handlers.
void save_startup_interrupt_handlers();
// Swaps the current dispositions of those signals with the saved ones: the
// first call puts the start-up ones in force, the second the program's own.
void exchange_interrupt_handlers();
// True between two exchanges.
bool interrupt_handlers_exchanged();

// The value of an environment variable; empty when it is not set. PATH reads
// the DOS way: directories separated by ";" (an empty entry of the host's
// PATH, meaning the working directory, reads ".").
std::string dos_environment(std::string_view name);
