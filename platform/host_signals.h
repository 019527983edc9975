// The host's signals, as the run-time takes them: a Ctrl+Break arrives
// through runtime_raise_break, a request to end through
// runtime_raise_termination with the number the exit code is made of, and a
// crash calls the crash rescue before the program dies.
#pragma once

#include "platform/runtime.h"

// Installs the program's handlers (once more at every start of the run-time).
void host_signals_start();
// The rescue a crash calls (async-signal-safe calls only); nullptr for none.
void host_signals_set_crash_rescue(CrashRescue rescue);
