// The host's side of running a program (dos_exec.h): finding that a path
// can be started, starting it with its arguments and waiting for it, and
// the interrupt handlers of the program start (the exchange functions of
// dos_exec.h are the host's).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_errors.h"

// What separates the entries of the host's PATH.
extern const char kHostPathListSeparator;

// Finds the program file `path` names (the host's own search, if it has
// one, may complete it) and puts its path in `path`: 0 when it is a plain
// file; else 2, 3 or 5 as dos_exec answers.
DosResult host_program_find(std::string& path);
// Starts `path` with `args` (its arguments, the program name not among
// them), no shell between, and waits for it; `exit_code` receives the
// termination type (high byte) and exit code (low byte) when it ran. The
// display has been handed over already.
DosResult host_program_run(const std::string& path, const std::vector<std::string>& args, uint16_t& exit_code);
