#include "platform/runtime.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/dos_exec.h"
#include "platform/host.h"
#include "platform/keyboard.h"

// The run-time library's end of the program: the exit-procedure chain, the
// exit code, run-time errors, the program's parameters, and the host signals
// that end the program (every signal whose default action ends it, SIGINT
// included: Ctrl+C typed at the keyboard is the terminal's Ctrl+Break, and a
// SIGINT comes from elsewhere). Those handlers only note what arrived; the
// console acts on it at its next key test, key read or write, where the
// program can end cleanly with 128 + the signal's number. A crash (a fault,
// an abort) cannot wait for that: its handler calls the rescue that the host
// back-end registered, which puts the terminal back with async-signal-safe
// calls, and the signal then takes its previous course.

ExitProc exit_proc = nullptr;
int exit_code = 0;

namespace {

volatile std::sig_atomic_t break_signal = 0;
volatile std::sig_atomic_t termination_signal = 0;

std::vector<std::string> params;
ProcessEnd process_end = nullptr;
BreakEcho break_echo = nullptr;
bool ending = false;

// Signals whose default action ends the program; the real-time signals
// join them at start-up.
constexpr int kEndingSignals[] = {
    SIGINT,    SIGHUP,    SIGTERM, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,
    SIGPIPE,   SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// Signals of a program that cannot go on.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
constexpr std::size_t kCrashCount = sizeof kCrashSignals / sizeof kCrashSignals[0];

// The crash handlers' data: set up before the handlers are installed and
// only read from them.
struct CrashState {
    struct sigaction previous[kCrashCount] = {};
    volatile CrashRescue rescue = nullptr;
};
CrashState crash;

extern "C" void on_termination_signal(int signal_number) { termination_signal = signal_number; }

// The kernel sends SIGPIPE to a process that writes to a pipe no one reads,
// and SIGXFSZ to one that writes past its file size limit, as if it had
// sent them itself; that write fails (EPIPE, EFBIG) and its caller reports
// it. Only such a signal from elsewhere ends the program.
extern "C" void on_write_signal(int signal_number, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
    termination_signal = signal_number;
}

// The terminal first, then the action in force before ours (the default, or
// a sanitizer's report): a fault returns to the faulting instruction, which
// faults again; a signal that was sent is sent again, to arrive on return.
extern "C" void on_crash_signal(int signal_number, siginfo_t* info, void*) {
    CrashRescue rescue = crash.rescue;
    if (rescue != nullptr) rescue();
    for (std::size_t i = 0; i < kCrashCount; ++i)
        if (kCrashSignals[i] == signal_number) sigaction(signal_number, &crash.previous[i], nullptr);
    if (info == nullptr || info->si_code <= 0) raise(signal_number);
}

void install(int signal_number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns and looks
    sigaction(signal_number, &action, nullptr);
}

void install_with_info(int signal_number, void (*handler)(int, siginfo_t*, void*), struct sigaction* previous) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(signal_number, &action, previous);
}

void install_crash_handlers() {
    static bool installed = false;  // the previous actions are those from before the first start
    if (installed) return;
    for (std::size_t i = 0; i < kCrashCount; ++i) sigaction(kCrashSignals[i], nullptr, &crash.previous[i]);
    for (std::size_t i = 0; i < kCrashCount; ++i) install_with_info(kCrashSignals[i], on_crash_signal, nullptr);
    installed = true;
}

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
    for (int s : kEndingSignals) {
        if (s == SIGPIPE || s == SIGXFSZ)
            install_with_info(s, on_write_signal, nullptr);
        else
            install(s, on_termination_signal);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, on_termination_signal);
    install_crash_handlers();
}

void runtime_set_crash_rescue(CrashRescue rescue) { crash.rescue = rescue; }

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
