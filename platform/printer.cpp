#include "platform/printer.h"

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
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/dos_exec.h"
#include "platform/dos_files.h"
#include "platform/host_write.h"

extern char** environ;

/*
 * The printer port: where the bytes of "LPT1" go on the host, and what the
 * BIOS status service answers for it. Writes are non-blocking with a
 * bounded wait for progress, so that a printer off line or a command that
 * stops reading costs the viewer at most one wait, and later writes fail at
 * once until the destination takes bytes again. SIGPIPE is held back around
 * each write: a command that has ended loses the bytes, nothing more.
 */

namespace {

enum class Destination : uint8_t { none, parallel_port, usb, device, file, command };

constexpr int kDefaultWriteWaitMs = 2000;
constexpr int kCloseWaitMs = 5000;
constexpr int kKillWaitMs = 500;
constexpr uint16_t kNoHandle = 0xFFFF;
constexpr unsigned kParallelPortMajor = 6;  // the lp driver
constexpr unsigned kUsbPrinterMajor = 180;  // usblp

// The status register of a parallel port has bits 7 (not busy), 6 (ACK),
// 5 (paper end), 4 (select) and 3 (no error); the BIOS byte inverts ACK and
// error: a ready printer, D8h on the port, reads 90h.
constexpr uint8_t kPortToBiosInvert = 0x48;
constexpr uint8_t kBiosStatusBits = 0xF8;
constexpr uint8_t kNotBusy = 0x80;

struct PrinterState {
    Destination kind = Destination::none;
    int fd = -1;
    pid_t pid = -1;
    bool stalled = false;  // the last write ran out of wait
    bool gone = false;     // the command has ended or closed its input
    uint16_t handle = kNoHandle;
    int write_wait_ms = kDefaultWriteWaitMs;
    int forced_status = -1;  // set by tests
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

// True when the command has ended; it is reaped then.
bool command_ended() {
    if (printer.pid <= 0) return true;
    int status = 0;
    if (waitpid(printer.pid, &status, WNOHANG) == printer.pid) {
        printer.pid = -1;
        printer.gone = true;
    }
    return printer.pid <= 0;
}

void open_path(const char* path) {
    struct stat st {};
    if (stat(path, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        printer.fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (printer.fd < 0) return;
        unsigned major_number = S_ISCHR(st.st_mode) ? major(st.st_rdev) : 0;
        printer.kind = major_number == kParallelPortMajor ? Destination::parallel_port
                       : major_number == kUsbPrinterMajor ? Destination::usb
                                                          : Destination::device;
        return;
    }
    printer.fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOCTTY | O_CLOEXEC, 0666);
    if (printer.fd >= 0) printer.kind = Destination::file;
}

void start_command(const char* command_line) {
    std::vector<std::string> args = split_command_tail(command_line);
    if (args.empty()) return;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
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
        return;
    }
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    printer.fd = fds[1];
    printer.pid = pid;
    printer.kind = Destination::command;
}

void choose_destination() {
    const char* setting = std::getenv("OCTAVO_PRINTER");
    if (setting != nullptr) {
        if (setting[0] == '|')
            start_command(setting + 1);
        else if (setting[0] != '\0')
            open_path(setting);
        return;
    }
    for (const char* device : {"/dev/lp0", "/dev/usb/lp0"}) {
        struct stat st {};
        if (stat(device, &st) != 0 || !S_ISCHR(st.st_mode)) continue;
        open_path(device);
        if (printer.kind != Destination::none) return;
    }
}

void close_at_exit() { printer_close(); }

}  // namespace

void printer_reset() {
    printer_close();
    bool exit_hook = printer.exit_hook;
    printer = PrinterState{};
    printer.exit_hook = exit_hook;
}

void printer_open() {
    printer_close();
    choose_destination();
    DosHandle handle = kNoHandle;
    if (dos_open("LPT1", kOpenWrite, handle) == kDosOk) printer.handle = handle;
    if (!printer.exit_hook) {
        printer.exit_hook = true;
        std::atexit(close_at_exit);
    }
}

void printer_close() {
    if (printer.handle != kNoHandle) dos_close(printer.handle);
    printer.handle = kNoHandle;
    if (printer.fd >= 0) close(printer.fd);
    printer.fd = -1;
    if (printer.pid > 0) {
        // The command sees the end of its input; give it time to finish.
        long long start = now_ms();
        while (!command_ended() && now_ms() - start < kCloseWaitMs) sleep_ms(10);
        if (!command_ended()) {
            kill(printer.pid, SIGTERM);
            start = now_ms();
            while (!command_ended() && now_ms() - start < kKillWaitMs) sleep_ms(10);
        }
        if (!command_ended()) {
            kill(printer.pid, SIGKILL);
            waitpid(printer.pid, nullptr, 0);
        }
    }
    printer.pid = -1;
    printer.kind = Destination::none;
    printer.stalled = false;
    printer.gone = false;
}

uint16_t printer_handle() { return printer.handle; }

bool printer_device_write(const void* data, std::size_t count) {
    if (printer.kind == Destination::none || printer.fd < 0) return false;
    if (printer.kind == Destination::command && (printer.gone || command_ended())) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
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

uint8_t printer_status(uint8_t port) {
    if (port != 0) return kPrinterNotReady;
    if (printer.forced_status >= 0) return static_cast<uint8_t>(printer.forced_status);
    int status = 0;
    switch (printer.kind) {
        case Destination::none:
            return kPrinterNotReady;
        case Destination::parallel_port:
            if (ioctl(printer.fd, LPGETSTATUS, &status) != 0) return kPrinterNotReady;
            return static_cast<uint8_t>((status ^ kPortToBiosInvert) & kBiosStatusBits);
        case Destination::usb:
            // The USB driver reports paper, select and error in the port's
            // places but no busy line: the printer counts as not busy.
            if (ioctl(printer.fd, LPGETSTATUS, &status) != 0) return kPrinterNotReady;
            return static_cast<uint8_t>(((status ^ kPortToBiosInvert) & kBiosStatusBits) | kNotBusy);
        case Destination::command:
            if (printer.gone || command_ended()) return kPrinterNotReady;
            return printer.stalled ? kPrinterBusy : kPrinterReady;
        default:
            return kPrinterReady;
    }
}

void bios_printer(CpuRegs& regs) {
    uint8_t port = static_cast<uint8_t>(regs.dx);
    switch (regs.ah()) {
        case 0x00: {
            uint8_t c = regs.al();
            bool ok = port == 0 && printer_device_write(&c, 1);
            regs.set_ah(ok ? printer_status(port) : static_cast<uint8_t>(printer_status(port) | 0x01));
            break;
        }
        case 0x01:
        case 0x02:
            regs.set_ah(printer_status(port));
            break;
        default:
            break;
    }
}

void printer_force_status(int status) { printer.forced_status = status; }

void printer_set_write_wait(int ms) { printer.write_wait_ms = ms; }
