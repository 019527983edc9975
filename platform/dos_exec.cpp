#include "platform/dos_exec.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/drives.h"
#include "platform/host.h"

extern char** environ;

/*
 * Running a child program: the name goes through the drive table, the
 * tail through the C start-up splitting, and the child is spawned directly
 * with the terminal, environment and working directory of the viewer. This
 * module also keeps the signal dispositions from before the run-time
 * installed its own, for the exchange around a program run.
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
uint16_t last_exit_code = 0;
ExecStandIn stand_in = nullptr;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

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
int spawn_and_wait(std::vector<char*>& argv) {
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

    host().present();
    host().suspend();
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ);
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        last_exit_code = exit_code_of(status);
    }
    host().resume();
    posix_spawnattr_destroy(&attr);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return rc;
}

}  // namespace

void dos_exec_start() {
    if (handlers.exchanged) exchange_interrupt_handlers();
    last_exit_code = 0;
    stand_in = nullptr;
}

void dos_exec_set_stand_in(ExecStandIn replacement) { stand_in = replacement; }

DosResult dos_exec(std::string_view program, std::string_view command_tail) {
    HostName host_name;
    DosResult result = dos_resolve_name(program, host_name);
    if (result != kDosOk) return result;
    if (host_name.device != DosDevice::none) return kDosAccessDenied;
    const std::string& path = host_name.path;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return error_for_spawn(errno, path);
    if (!S_ISREG(st.st_mode)) return kDosAccessDenied;

    std::string_view tail = command_tail.substr(0, command_tail.find('\r'));
    if (tail.size() > kCommandTailMax) tail = tail.substr(0, kCommandTailMax);
    std::vector<std::string> args = split_command_tail(tail);
    if (stand_in != nullptr) {
        host().present();
        host().suspend();
        last_exit_code = stand_in(path, args);
        host().resume();
        return kDosOk;
    }
    args.insert(args.begin(), path);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    int rc = spawn_and_wait(argv);
    return rc == 0 ? kDosOk : error_for_spawn(rc, path);
}

uint16_t dos_exit_code() { return last_exit_code; }

std::vector<std::string> split_command_tail(std::string_view tail) {
    std::vector<std::string> args;
    std::size_t i = 0;
    const std::size_t n = tail.size();
    for (;;) {
        while (i < n && is_blank(tail[i])) ++i;
        if (i >= n) break;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !is_blank(tail[i]))) {
            char c = tail[i];
            if (c == '\\') {
                std::size_t run = 0;
                while (i < n && tail[i] == '\\') {
                    ++run;
                    ++i;
                }
                if (i < n && tail[i] == '"') {
                    arg.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    arg.append(run, '\\');
                }
            } else if (c == '"') {
                if (quoted && i + 1 < n && tail[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        args.push_back(arg);
    }
    return args;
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

std::string dos_environment(std::string_view name) {
    std::string key(name);
    const char* value = std::getenv(key.c_str());
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (value == nullptr) value = std::getenv(key.c_str());
    if (value == nullptr) return std::string();
    if (key != "PATH") return value;
    // The host separates PATH entries with ":", DOS with ";".
    std::string dos_path, entry;
    std::string_view host_path(value);
    bool first = true;
    for (std::size_t i = 0; i <= host_path.size(); ++i) {
        if (i < host_path.size() && host_path[i] != ':') {
            entry += host_path[i];
            continue;
        }
        if (!first) dos_path += ';';
        dos_path += entry.empty() ? "." : entry;
        entry.clear();
        first = false;
    }
    return dos_path;
}
