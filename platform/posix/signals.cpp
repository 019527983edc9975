#include "platform/host_signals.h"

#include <unistd.h>

#include <csignal>

/*
 * The POSIX signals of the program. Every signal whose default action ends
 * the program ends it through the exit path with 128 + its number, SIGINT
 * included: Ctrl+C typed at the keyboard is the terminal's Ctrl+Break, and
 * a SIGINT comes from elsewhere. The handlers only note what arrived, in
 * the run-time. A crash (a fault, an abort) cannot wait for that: its
 * handler calls the rescue that the host back-end registered, which puts
 * the terminal back with async-signal-safe calls, and the signal then takes
 * its previous course.
 */

namespace {

// Where the run-time takes what arrives; filled before any handler is installed.
SignalReports reports = {};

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

extern "C" void on_termination_signal(int signal_number) { reports.termination(signal_number); }

// The kernel sends SIGPIPE to a process that writes to a pipe no one reads,
// and SIGXFSZ to one that writes past its file size limit, as if it had
// sent them itself; that write fails (EPIPE, EFBIG) and its caller reports
// it. Only such a signal from elsewhere ends the program.
extern "C" void on_write_signal(int signal_number, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
    reports.termination(signal_number);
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

}  // namespace

void host_signals_start(const SignalReports& to) {
    reports = to;
    for (int s : kEndingSignals) {
        if (s == SIGPIPE || s == SIGXFSZ)
            install_with_info(s, on_write_signal, nullptr);
        else
            install(s, on_termination_signal);
    }
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, on_termination_signal);
    install_crash_handlers();
}

void host_signals_set_crash_rescue(CrashRescue rescue) { crash.rescue = rescue; }
