// The host's signals, as the run-time takes them: a Ctrl+Break and a
// request to end (with the number the exit code is made of) are reported
// through the slots the run-time gives at start, and a crash calls the
// crash rescue before the program dies.
#pragma once

// What a crash handler calls before the program dies: it must use only
// async-signal-safe calls. nullptr for none.
using CrashRescue = void (*)();

// Where the signals are reported: filled by the run-time, which sits above
// the host's services. Called from a signal handler or the host's control
// thread, so they only note what arrived.
struct SignalReports {
    void (*break_requested)();
    void (*termination)(int signal_number);
};

// Installs the program's handlers (once more at every start of the run-time).
void host_signals_start(const SignalReports& reports);
// The rescue a crash calls (async-signal-safe calls only); nullptr for none.
void host_signals_set_crash_rescue(CrashRescue rescue);
