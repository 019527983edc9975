#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_exec.h"
#include "platform/posix/host_write.h"

extern char** environ;

/*
 * The printer port: where the bytes of "LPT1" go on the host, and what the
 * BIOS status service answers for it. A device is opened at start-up and
 * stays open; a file is opened at the first byte printed; a command is
 * started at the first byte of each print and ended with it, so that every
 * print is a job of its own. Writes are non-blocking with a bounded wait
 * for progress, so that a printer off line or a command that stops reading
 * costs the viewer at most one wait, and later writes fail at once until the
 * destination takes bytes again. What went wrong (an open error, a command
 * that was not found, failed or stopped reading) is kept and written to the
 * error stream when the program ends, after the terminal is given back.
 */

namespace {

enum class Destination : uint8_t { none, parallel_port, usb, device, file, command };

constexpr int kDefaultWriteWaitMs = 2000;
constexpr int kCloseWaitMs = 5000;
constexpr int kKillWaitMs = 500;
constexpr unsigned kParallelPortMajor = 6;  // the lp driver
constexpr unsigned kUsbPrinterMajor = 180;  // usblp
constexpr int kErrorLinesKept = 3;          // of a command's error output
constexpr std::size_t kErrorLineWidth = 200;
constexpr std::size_t kTroublesKept = 8;

// The status register of a parallel port has bits 7 (not busy), 6 (ACK),
// 5 (paper end), 4 (select) and 3 (no error); the BIOS byte inverts ACK and
// error: a ready printer, D8h on the port, reads 90h.
constexpr uint8_t kPortToBiosInvert = 0x48;
constexpr uint8_t kBiosStatusBits = 0xF8;
constexpr uint8_t kNotBusy = 0x80;

struct PrinterState {
    Destination kind = Destination::none;
    std::string path;                  // a device or file destination
    std::vector<std::string> command;  // a command destination: program, arguments
    std::string setting;               // the command as set, for messages
    std::string unavailable;           // why there is no destination
    int fd = -1;
    pid_t pid = -1;
    int error_fd = -1;      // the running command's error output
    bool job_open = false;  // the print in progress has tried to start the command
    bool spawned = false;   // and it did start
    bool stalled = false;   // the last write ran out of wait
    bool gone = false;      // the command has ended or closed its input
    bool lost = false;      // bytes of the print in progress were lost
    int end_status = 0;     // wait status of the command that ended
    bool end_known = false;
    int write_wait_ms = kDefaultWriteWaitMs;
    int forced_status = -1;  // set by tests
    std::vector<std::string> troubles;
    bool exit_hook = false;
};

PrinterState printer;

long long now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleep_ms(int ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// Keeps a reason for the report at the end, once.
void note_trouble(const std::string& reason) {
    if (reason.empty() || printer.troubles.size() >= kTroublesKept) return;
    for (const std::string& t : printer.troubles)
        if (t == reason) return;
    printer.troubles.push_back(reason);
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// True when the command has ended; it is reaped then and its status kept.
bool command_ended() {
    if (printer.pid <= 0) return true;
    int status = 0;
    if (waitpid(printer.pid, &status, WNOHANG) == printer.pid) {
        printer.pid = -1;
        printer.gone = true;
        printer.end_status = status;
        printer.end_known = true;
    }
    return printer.pid <= 0;
}

// Where the command's error output goes: a private file that has no name.
int open_error_capture() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/octavo-lp-XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) unlink(pattern.c_str());
    return fd;
}

// The first lines the command wrote on its error output, joined by "; ".
std::string error_output_head() {
    if (printer.error_fd < 0) return std::string();
    std::string text(kErrorLinesKept * (kErrorLineWidth + 1), '\0');
    ssize_t n = pread(printer.error_fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::string head;
    std::size_t at = 0;
    for (int line = 0; line < kErrorLinesKept && at < text.size(); ++line) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(at, std::min(end - at, kErrorLineWidth));
        for (char& c : piece)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        if (!piece.empty()) head += (head.empty() ? "" : "; ") + piece;
        at = end + 1;
    }
    return head;
}

// True when `program` can be started: a path to an executable, or an
// executable found on the search path.
bool program_found(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
    const char* search = std::getenv("PATH");
    std::string dirs = search != nullptr ? search : "/usr/bin:/bin";
    std::size_t at = 0;
    for (;;) {
        std::size_t end = dirs.find(':', at);
        std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
        std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos) return false;
        at = end + 1;
    }
}

void open_device(const char* path, const struct stat& st) {
    int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        printer.unavailable = "cannot open " + quoted(path) + ": " + std::strerror(errno);
        return;
    }
    printer.fd = fd;
    printer.path = path;
    unsigned major_number = S_ISCHR(st.st_mode) ? major(st.st_rdev) : 0;
    printer.kind = major_number == kParallelPortMajor ? Destination::parallel_port
                   : major_number == kUsbPrinterMajor ? Destination::usb
                                                      : Destination::device;
}

// A device or pipe is opened now; a file at the first byte printed.
void use_path(const char* path) {
    struct stat st {};
    if (stat(path, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        open_device(path, st);
        return;
    }
    printer.kind = Destination::file;
    printer.path = path;
}

// Why the file destination cannot be opened; a "~" that no shell expanded
// (the setting was quoted) is pointed out.
std::string cannot_open(int error) {
    std::string reason = "cannot open " + quoted(printer.path) + ": " + std::strerror(error);
    if (printer.path.rfind("~/", 0) == 0) reason += " (a quoted ~ is not your home folder)";
    return reason;
}

// Whether the file destination can be written, without creating it: the
// file itself when it exists, else its folder. Empty when it can.
std::string file_unwritable() {
    struct stat st {};
    if (stat(printer.path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return cannot_open(EISDIR);
        if (access(printer.path.c_str(), W_OK) == 0) return std::string();
    } else if (errno == ENOENT) {
        std::size_t cut = printer.path.find_last_of('/');
        std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : printer.path.substr(0, cut);
        if (access(folder.c_str(), W_OK | X_OK) == 0) return std::string();
    }
    return cannot_open(errno);
}

bool open_file() {
    printer.fd = open(printer.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
    if (printer.fd >= 0) return true;
    note_trouble(cannot_open(errno));
    return false;
}

// Starts the command for the print in progress, its input a pipe, its
// output discarded and its error output kept.
bool start_command() {
    printer.job_open = true;
    printer.gone = false;
    printer.stalled = false;
    printer.end_known = false;
    std::vector<char*> argv;
    for (std::string& a : printer.command) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        note_trouble("cannot start " + quoted(printer.setting) + ": " + std::strerror(errno));
        return false;
    }
    printer.error_fd = open_error_capture();

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (printer.error_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, printer.error_fd, 2);
    else
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults, empty;
    sigemptyset(&empty);
    sigemptyset(&defaults);
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE, SIGTTIN, SIGTTOU, SIGCHLD})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &empty);
    posix_spawnattr_setpgroup(&attr, 0);  // out of the reach of the terminal's Ctrl+C
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        printer.gone = true;
        note_trouble("cannot start " + quoted(printer.setting) + ": " + std::strerror(rc));
        return false;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    printer.fd = fds[1];
    printer.pid = pid;
    printer.spawned = true;
    return true;
}

// Ends the command of the print in progress: the end of its input, a
// bounded wait, then SIGTERM and SIGKILL; what went wrong is kept.
void end_command() {
    if (printer.fd >= 0) close(printer.fd);
    printer.fd = -1;
    bool stopped = false;
    if (printer.pid > 0) {
        long long start = now_ms();
        while (!command_ended() && now_ms() - start < kCloseWaitMs) sleep_ms(10);
        if (!command_ended()) {
            stopped = true;
            kill(printer.pid, SIGTERM);
            start = now_ms();
            while (!command_ended() && now_ms() - start < kKillWaitMs) sleep_ms(10);
        }
        if (!command_ended()) {
            kill(printer.pid, SIGKILL);
            waitpid(printer.pid, nullptr, 0);
            printer.pid = -1;
        }
    }
    std::string what = quoted(printer.setting);
    std::string said = error_output_head();
    std::string reason;
    if (stopped) {
        reason = what + " did not finish within " + std::to_string(kCloseWaitMs / 1000) + " seconds and was stopped";
    } else if (printer.end_known && WIFEXITED(printer.end_status) && WEXITSTATUS(printer.end_status) != 0) {
        reason = what + " ended with exit code " + std::to_string(WEXITSTATUS(printer.end_status));
    } else if (printer.end_known && WIFSIGNALED(printer.end_status)) {
        reason = what + " was ended by signal " + std::to_string(WTERMSIG(printer.end_status));
    } else if (printer.lost && printer.end_known) {
        reason = what + " ended before it had read the whole print";
    } else if (printer.lost) {
        reason = what + " stopped reading; the rest of the print was lost";
    }
    // A command that never started has had its reason kept already.
    if (printer.spawned && !reason.empty()) note_trouble(said.empty() ? reason : reason + ": " + said);
    if (printer.error_fd >= 0) close(printer.error_fd);
    printer.error_fd = -1;
    printer.pid = -1;
    printer.job_open = false;
    printer.spawned = false;
    printer.gone = false;
    printer.stalled = false;
    printer.lost = false;
}

void choose_destination() {
    const char* setting = std::getenv("OCTAVO_PRINTER");
    if (setting != nullptr) {
        if (setting[0] == '|') {
            printer.command = split_command_tail(setting + 1);
            printer.setting = std::string(setting + 1);
            if (printer.command.empty())
                printer.unavailable = "OCTAVO_PRINTER names no command after \"|\"";
            else
                printer.kind = Destination::command;
        } else if (setting[0] != '\0') {
            use_path(setting);
        } else {
            printer.unavailable = "no printer: OCTAVO_PRINTER is set but empty";
        }
        return;
    }
    for (const char* device : {"/dev/lp0", "/dev/usb/lp0"}) {
        struct stat st {};
        if (stat(device, &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        open_device(device, st);
        if (printer.kind != Destination::none) return;
    }
    if (printer.unavailable.empty())
        printer.unavailable = "no printer: OCTAVO_PRINTER is not set and there is no /dev/lp0 or /dev/usb/lp0";
}

// Why the destination cannot take a print now; empty when it can.
std::string not_ready_reason() {
    switch (printer.kind) {
        case Destination::none:
            return printer.unavailable;
        case Destination::file:
            return printer.fd >= 0 ? std::string() : file_unwritable();
        case Destination::command:
            if (printer.job_open || program_found(printer.command[0])) return std::string();
            return "cannot start " + quoted(printer.setting) + ": " + quoted(printer.command[0]) +
                   " is not found on the search path";
        default:
            return std::string();
    }
}

// Writes what it can; false when bytes were lost.
bool write_all(const uint8_t* bytes, std::size_t count) {
    long long last_progress = now_ms();
    while (count > 0) {
        ssize_t n = write_without_sigpipe(printer.fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            last_progress = now_ms();
            printer.stalled = false;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            long long waited = now_ms() - last_progress;
            if (printer.stalled || waited >= printer.write_wait_ms) {
                printer.stalled = true;
                return false;
            }
            pollfd pfd{printer.fd, POLLOUT, 0};
            int ready = poll(&pfd, 1, static_cast<int>(std::min<long long>(20, printer.write_wait_ms - waited)));
            // The lp driver has no poll and answers "ready" at once.
            if (ready > 0 && printer.kind != Destination::command) sleep_ms(5);
            continue;
        }
        if (n < 0 && errno == EPIPE) printer.gone = true;
        return false;
    }
    return true;
}

// The end of the program: the print in progress ends, then the reasons
// for any trouble go to the error stream, after the terminal is given back.
void close_at_exit() {
    printer_port_close();
    for (const std::string& t : printer.troubles) std::fprintf(stderr, "Printer: %s\n", t.c_str());
    std::fflush(stderr);
}

}  // namespace

void printer_reset() {
    printer_port_close();
    bool exit_hook = printer.exit_hook;
    printer = PrinterState{};
    printer.exit_hook = exit_hook;
}

void printer_port_open() {
    printer_port_close();
    choose_destination();
    if (!printer.exit_hook) {
        printer.exit_hook = true;
        std::atexit(close_at_exit);
    }
}

void printer_end_job() {
    if (printer.kind == Destination::command && printer.job_open) end_command();
}

void printer_port_close() {
    printer_end_job();
    if (printer.fd >= 0) close(printer.fd);
    printer.fd = -1;
    printer.pid = -1;
    printer.kind = Destination::none;
    printer.path.clear();
    printer.command.clear();
    printer.setting.clear();
    printer.unavailable.clear();
    printer.stalled = false;
    printer.gone = false;
    printer.lost = false;
}

std::vector<std::string> printer_troubles() { return printer.troubles; }


bool printer_device_write(const void* data, std::size_t count) {
    switch (printer.kind) {
        case Destination::none:
            return false;
        case Destination::file:
            if (printer.fd < 0 && !open_file()) return false;
            break;
        case Destination::command:
            if (!printer.job_open) start_command();
            if (printer.gone || command_ended()) {
                printer.lost = true;
                return false;
            }
            break;
        default:
            if (printer.fd < 0) return false;
            break;
    }
    bool written = write_all(static_cast<const uint8_t*>(data), count);
    if (!written) {
        printer.lost = true;
        if (printer.kind != Destination::command)
            note_trouble(quoted(printer.path) + " did not take the bytes; they were lost");
    }
    return written;
}

uint8_t printer_status(uint8_t port) {
    if (port != 0) return kPrinterNotReady;
    if (printer.forced_status >= 0) return static_cast<uint8_t>(printer.forced_status);
    std::string reason = not_ready_reason();
    if (!reason.empty()) {
        note_trouble(reason);
        return kPrinterNotReady;
    }
    int status = 0;
    switch (printer.kind) {
        case Destination::parallel_port:
            if (ioctl(printer.fd, LPGETSTATUS, &status) != 0) return kPrinterNotReady;
            return static_cast<uint8_t>((status ^ kPortToBiosInvert) & kBiosStatusBits);
        case Destination::usb:
            // The USB driver reports paper, select and error in the port's
            // places but no busy line: the printer counts as not busy.
            if (ioctl(printer.fd, LPGETSTATUS, &status) != 0) return kPrinterNotReady;
            return static_cast<uint8_t>(((status ^ kPortToBiosInvert) & kBiosStatusBits) | kNotBusy);
        case Destination::command:
            if (!printer.job_open) return kPrinterReady;
            if (printer.gone || command_ended()) return kPrinterNotReady;
            return printer.stalled ? kPrinterBusy : kPrinterReady;
        default:
            return kPrinterReady;
    }
}

void printer_force_status(int status) { printer.forced_status = status; }

void printer_set_write_wait(int ms) { printer.write_wait_ms = ms; }
