#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "binder/binder.h"

/*
 * File access of the binder, a host tool: bounded whole-file reads (a file
 * or standard input), and output files that never destroy anything. An
 * output goes into a private temporary file beside its destination (mode
 * 0600, created exclusively, no links followed) and is renamed over the
 * destination once complete. A destination that is a symbolic link is
 * followed, so the link stays and the file it names is replaced; a
 * destination that is no regular file, or that is the input, is refused
 * before anything is written. This module also owns the clean-up on an
 * interrupt: the temporary file being written is removed, then the signal
 * takes its ordinary course.
 */

static constexpr int kMaxLinkHops = 40;
static const int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary file that exists right now, for the signal handler.
static char temp_in_use[PATH_MAX + 16];
static volatile sig_atomic_t temp_recorded = 0;

static void on_interrupt(int sig);
static void block_cleanup_signals(bool block);
static void record_temp(const std::string& temp);
static const char* file_kind(mode_t mode);
static bool resolve_links(const std::string& path, std::string& target, std::string& error);

static void on_interrupt(int sig) {
    if (temp_recorded) unlink(temp_in_use);
    temp_recorded = 0;
    signal(sig, SIG_DFL);
    raise(sig);
}

static void block_cleanup_signals(bool block) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kCleanupSignals) sigaddset(&set, s);
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// Called with the signals blocked, so the handler never sees half a name.
static void record_temp(const std::string& temp) {
    if (temp.empty() || temp.size() >= sizeof temp_in_use) {
        temp_recorded = 0;
        return;
    }
    std::memcpy(temp_in_use, temp.c_str(), temp.size() + 1);
    temp_recorded = 1;
}

static const char* file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The path that a chain of symbolic links ends at (the path itself when it
// is no link); that file need not exist.
static bool resolve_links(const std::string& path, std::string& target, std::string& error) {
    std::string p = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            target = p;
            return true;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        std::string link(buf, static_cast<std::size_t>(n));
        if (link[0] == '/') {
            p = link;
        } else {
            std::size_t slash = p.rfind('/');
            p = slash == std::string::npos ? link : p.substr(0, slash + 1) + link;
        }
    }
    error = path + ": " + std::strerror(ELOOP);
    return false;
}

std::vector<std::string> host_arguments(int argc, char** argv) { return std::vector<std::string>(argv, argv + argc); }

bool standard_error_is_terminal() { return isatty(STDERR_FILENO) != 0; }

// Installs the handlers that remove a temporary output file on an interrupt.
void output_install_cleanup() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_interrupt;
    sigemptyset(&sa.sa_mask);
    for (int s : kCleanupSignals) sigaddset(&sa.sa_mask, s);
    for (int s : kCleanupSignals) {
        struct sigaction old;
        // A signal ignored by whoever started us stays ignored.
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &sa, nullptr);
    }
}

// The whole contents of a file, or of standard input for "-"; refuses a
// file of more than `limit` bytes without reading further.
bool read_whole_file(const std::string& path, std::size_t limit, std::string& out, std::string& error) {
    const bool stdin_input = path == "-";
    const std::string name = stdin_input ? std::string("standard input") : path;
    int fd = stdin_input ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = name + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = name + ": is a folder";
        if (!stdin_input) close(fd);
        return false;
    }
    out.clear();
    char buf[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = name + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            error = name + ": larger than " + std::to_string(limit) + " bytes; no book holds that much";
            ok = false;
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    if (!stdin_input) close(fd);
    if (!ok) out.clear();
    return ok;
}

// Refuses a destination that exists and is not a regular file, or that is
// the file `input` ("" or "-" for none).
bool output_check(const std::string& destination, const std::string& input, std::string& error) {
    struct stat dest;
    if (stat(destination.c_str(), &dest) != 0) {
        if (errno == ENOENT) return true;
        error = destination + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(dest.st_mode)) {
        error = destination + ": " + file_kind(dest.st_mode) + ", not a regular file; nothing written";
        return false;
    }
    struct stat in;
    if (!input.empty() && input != "-" && stat(input.c_str(), &in) == 0 && in.st_dev == dest.st_dev &&
        in.st_ino == dest.st_ino) {
        error = destination + ": this is the input file " + input + ", which the output would replace; nothing written";
        return false;
    }
    return true;
}

// Checks the destination and creates the temporary file beside the file
// it will replace.
bool output_open(const std::string& destination, const std::string& input, OutputFile& out, std::string& error) {
    out = OutputFile{};
    if (!output_check(destination, input, error)) return false;
    if (!resolve_links(destination, out.path, error)) return false;

    std::string temp = out.path + ".XXXXXX";
    block_cleanup_signals(true);
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    int saved = errno;
    if (fd >= 0) record_temp(temp);
    block_cleanup_signals(false);
    if (fd < 0) {
        error = destination + ": " + std::strerror(saved);
        return false;
    }
    out.temp = temp;
    out.fd = fd;
    return true;
}

// Writes `bytes` into the temporary file, gives it `mode` (less the
// umask) and renames it over the destination; on failure removes it.
bool output_commit(OutputFile& f, std::string_view bytes, unsigned mode, std::string& error) {
    std::size_t done = 0;
    bool ok = f.fd >= 0;
    int saved = 0;
    while (ok && done < bytes.size()) {
        ssize_t n = write(f.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            saved = errno;
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    mode_t mask = umask(0);
    umask(mask);
    if (ok && fchmod(f.fd, static_cast<mode_t>(mode) & ~mask) != 0) saved = errno, ok = false;
    if (f.fd >= 0 && close(f.fd) != 0 && ok) saved = errno, ok = false;
    f.fd = -1;
    block_cleanup_signals(true);
    if (ok && rename(f.temp.c_str(), f.path.c_str()) != 0) saved = errno, ok = false;
    if (!ok) unlink(f.temp.c_str());
    temp_recorded = 0;
    block_cleanup_signals(false);
    if (!ok) error = f.path + ": " + std::strerror(saved);
    return ok;
}

// Removes the temporary file of an output that is not wanted after all.
void output_abandon(OutputFile& f) {
    if (f.fd >= 0) close(f.fd);
    f.fd = -1;
    block_cleanup_signals(true);
    if (!f.temp.empty()) unlink(f.temp.c_str());
    temp_recorded = 0;
    block_cleanup_signals(false);
}

// Writes a file safely: output_open, then output_commit.
bool write_file_safely(const std::string& path, std::string_view bytes, unsigned mode, const std::string& input,
                       std::string& error) {
    OutputFile f;
    if (!output_open(path, input, f, error)) return false;
    return output_commit(f, bytes, mode, error);
}

// Writes `bytes` to standard output.
bool write_standard_output(std::string_view bytes, std::string& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("standard output: ") + std::strerror(errno);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
