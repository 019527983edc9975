#include "platform/host_programs.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/dos_exec.h"

extern char** environ;

/*
 * POSIX children: spawned directly, waited for, their end read as DOS
 * reads a termination type. The signal dispositions from before the
 * run-time installed its own are kept here, for the exchange around a
 * program run and for the child's start.
 */

namespace {

constexpr int kExchangedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
constexpr std::size_t kExchangedCount = sizeof kExchangedSignals / sizeof kExchangedSignals[0];

// Signals a child gets in their default disposition unless the viewer's
// caller ignores them.
constexpr int kChildSignals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP,  SIGTSTP, SIGPIPE,
                                 SIGTTIN, SIGTTOU, SIGCHLD, SIGUSR1, SIGUSR2, SIGALRM};

struct Handlers {
    bool saved = false;
    bool exchanged = false;
    struct sigaction other[kExchangedCount] = {};  // the ones not in force
    sigset_t startup_mask{};
};

Handlers handlers;

DosResult error_for_spawn(int err, const std::string& path) {
    switch (err) {
        case ENOENT: {
            std::size_t cut = path.find_last_of('/');
            if (cut == std::string::npos) return kDosFileNotFound;
            struct stat st {};
            std::string dir = cut == 0 ? "/" : path.substr(0, cut);
            return stat(dir.c_str(), &st) == 0 ? kDosFileNotFound : kDosPathNotFound;
        }
        case ENOTDIR:
        case ELOOP:
        case ENAMETOOLONG:
            return kDosPathNotFound;
        case ENOEXEC:
            return kDosBadFormat;
        case ENOMEM:
        case E2BIG:
            return kDosNotEnoughMemory;
        default:
            return kDosAccessDenied;
    }
}

uint16_t exit_code_of(int status) {
    if (WIFEXITED(status)) return static_cast<uint16_t>(kExitNormal << 8 | (WEXITSTATUS(status) & 0xFF));
    int sig = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    uint8_t type = sig == SIGINT ? kExitCtrlC : kExitAbnormal;
    return static_cast<uint16_t>(type << 8 | (sig & 0xFF));
}

// Spawns argv[0] and waits for it; the errno of a failed start, else 0.
int spawn_and_wait(std::vector<char*>& argv, uint16_t& exit_code) {
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    // The child gets the dispositions in force when we were called: those
    // that were not "ignore" become the default (handlers would be reset by
    // the exec anyway; SIGINT and SIGQUIT are ignored here just now).
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int s : kChildSignals) {
        struct sigaction current {};
        if (s == SIGINT)
            current = old_int;
        else if (s == SIGQUIT)
            current = old_quit;
        else
            sigaction(s, nullptr, &current);
        if (current.sa_handler != SIG_IGN || (current.sa_flags & SA_SIGINFO)) sigaddset(&defaults, s);
    }
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    sigset_t mask;
    if (handlers.saved)
        mask = handlers.startup_mask;
    else
        sigemptyset(&mask);
    posix_spawnattr_setsigmask(&attr, &mask);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        exit_code = exit_code_of(status);
    }
    posix_spawnattr_destroy(&attr);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return rc;
}

}  // namespace

const char kHostPathListSeparator = ':';

// The path as the program names it: DOS searches nothing.
DosResult host_program_find(std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return error_for_spawn(errno, path);
    return S_ISREG(st.st_mode) ? kDosOk : kDosAccessDenied;
}

DosResult host_program_run(const std::string& path, const std::vector<std::string>& args, uint16_t& exit_code) {
    std::vector<std::string> words = args;
    words.insert(words.begin(), path);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int rc = spawn_and_wait(argv, exit_code);
    return rc == 0 ? kDosOk : error_for_spawn(rc, path);
}

void save_startup_interrupt_handlers() {
    if (handlers.saved) return;
    for (std::size_t i = 0; i < kExchangedCount; ++i) sigaction(kExchangedSignals[i], nullptr, &handlers.other[i]);
    sigprocmask(SIG_BLOCK, nullptr, &handlers.startup_mask);
    handlers.saved = true;
}

void exchange_interrupt_handlers() {
    save_startup_interrupt_handlers();
    for (std::size_t i = 0; i < kExchangedCount; ++i) {
        struct sigaction current {};
        sigaction(kExchangedSignals[i], &handlers.other[i], &current);
        handlers.other[i] = current;
    }
    handlers.exchanged = !handlers.exchanged;
}

bool interrupt_handlers_exchanged() { return handlers.exchanged; }
