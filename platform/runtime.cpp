#include "platform/runtime.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_exec.h"
#include "platform/host.h"
#include "platform/host_signals.h"
#include "platform/keyboard.h"

// The run-time library's end of the program: the exit-procedure chain, the
// exit code, run-time errors, the program's parameters, and what the host's
// signal services (host_signals.h) note: a Ctrl+Break, or a termination
// with its number. The console acts on them at its next key test, key read
// or write, where the program can end cleanly with 128 + the number.

ExitProc exit_proc = nullptr;
int exit_code = 0;

namespace {

volatile std::sig_atomic_t break_signal = 0;
volatile std::sig_atomic_t termination_signal = 0;

std::vector<std::string> params;
ProcessEnd process_end = nullptr;
BreakEcho break_echo = nullptr;
bool ending = false;

void run_exit_chain() {
    while (exit_proc != nullptr) {
        ExitProc hook = exit_proc;
        exit_proc = nullptr;
        hook();
    }
}

[[noreturn]] void end_process(int code) {
    ending = false;
    if (process_end != nullptr) process_end(code);
    std::fflush(stdout);
    std::exit(code);
}

}  // namespace

void runtime_start() {
    save_startup_interrupt_handlers();
    exit_proc = nullptr;
    exit_code = 0;
    break_signal = 0;
    termination_signal = 0;
    ending = false;
    host_signals_start(SignalReports{runtime_raise_break, runtime_raise_termination});
}

void runtime_set_crash_rescue(CrashRescue rescue) { host_signals_set_crash_rescue(rescue); }

void runtime_halt(int code) {
    exit_code = code;
    ending = true;
    run_exit_chain();
    host().close();
    end_process(exit_code);
}

void runtime_error(int code, std::string_view message) {
    exit_code = code;
    ending = true;
    run_exit_chain();
    host().close();
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    end_process(exit_code);
}

void dos_terminate(int code) {
    host().close();
    end_process(code);
}

void runtime_check_break() {
    if (ending) return;
    if (termination_signal != 0) {
        int signal_number = termination_signal;
        termination_signal = 0;
        runtime_halt(128 + signal_number);
    }
    if (break_signal != 0) {
        break_signal = 0;
        keyboard_flush();
        if (break_echo != nullptr) break_echo();
        runtime_halt(255);
    }
}

void runtime_raise_break() { break_signal = 1; }

void runtime_raise_termination(int signal_number) { termination_signal = signal_number; }

bool runtime_break_pending() { return break_signal != 0 || termination_signal != 0; }

void runtime_set_args(int argc, char** argv) {
    params.clear();
    for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
}

void runtime_set_args(const std::vector<std::string>& list) { params = list; }

int param_count() { return static_cast<int>(params.size()); }

std::string param_str(int i) {
    if (i < 1 || i > param_count()) return std::string();
    return params[i - 1];
}

void runtime_set_process_end(ProcessEnd end) { process_end = end; }

void runtime_set_break_echo(BreakEcho echo) { break_echo = echo; }
