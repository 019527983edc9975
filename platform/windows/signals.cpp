#include "platform/host_signals.h"

#include <windows.h>

#include "platform/dos_exec.h"
#include "platform/windows/console_control.h"

/*
 * The Windows counterparts of the program's signals. The console's control
 * handler runs on a thread of its own: Ctrl+C and Ctrl+Break are noted as
 * a Ctrl+Break; a closed console window, a log-off or a shut-down as a
 * hang-up or a termination (exit codes 129 and 143, as on Linux), and the
 * handler then waits, for Windows ends the process as soon as it returns,
 * while the program's own thread ends it through the exit path. A crash
 * (an unhandled exception) calls the crash rescue first.
 *
 * While the handlers are "exchanged" around a program run, and while a
 * child runs, Ctrl+C and Ctrl+Break are let pass: the child alone acts on
 * them (every process on the console receives them).
 */

namespace {

// Where the run-time takes what arrives; filled before any handler is installed.
SignalReports reports = {};

constexpr int kHangUp = 1;        // SIGHUP's number: exit code 129
constexpr int kTerminate = 15;    // SIGTERM's: 143
constexpr DWORD kEndWaitMs = 10000;  // longer than Windows waits for us

volatile CrashRescue crash_rescue = nullptr;
volatile LONG held = 0;
bool installed = false;
bool exchanged = false;

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            if (held == 0) reports.break_requested();
            return TRUE;
        case CTRL_CLOSE_EVENT:
            reports.termination(kHangUp);
            Sleep(kEndWaitMs);
            return TRUE;
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            reports.termination(kTerminate);
            Sleep(kEndWaitMs);
            return TRUE;
        default:
            return FALSE;
    }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    CrashRescue rescue = crash_rescue;
    if (rescue != nullptr) rescue();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void host_signals_start(const SignalReports& to) {
    reports = to;
    held = exchanged ? 1 : 0;
    if (!installed) {
        SetConsoleCtrlHandler(on_control, TRUE);
        SetUnhandledExceptionFilter(on_crash);
        installed = true;
    }
}

void host_signals_set_crash_rescue(CrashRescue rescue) { crash_rescue = rescue; }

void console_control_hold(bool hold) {
    if (hold)
        InterlockedIncrement(&held);
    else
        InterlockedDecrement(&held);
}

void save_startup_interrupt_handlers() {}

void exchange_interrupt_handlers() {
    exchanged = !exchanged;
    console_control_hold(exchanged);
}

bool interrupt_handlers_exchanged() { return exchanged; }
