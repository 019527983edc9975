/*
 * Runs one book program per Session and reads back what a terminal would show. start opens the
 * pseudo-terminal, sets up libvterm and forks the child. After that, nothing reaches the screen
 * model until pump, wait_until, wait_settled or wait_exit read the master side and pass the bytes
 * through feed. So row_text, cell and the cursor queries only reflect what has been pumped so far.
 * The free functions build on this: start_book waits for a first screen, quit sends a key and
 * reaps, and bind_book forks the binder to turn a manuscript into a book program.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "platform/palette.h"

// The harness owns one child process on a pseudo-terminal and a libvterm
// instance that plays the terminal: everything the child writes is fed to
// it, and everything libvterm's keyboard produces is written to the child.
// The parent keeps the slave side open so that the terminal modes can be
// read after the child has gone. It also binds the small books the cases
// run, with the binder that sits beside the book program.

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Truncated to whole milliseconds; callers compare it with int timeouts.
int elapsed_ms(Clock::time_point since) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// An empty path is refused before access, so an unset build path gives false.
bool executable(const std::string& path) { return !path.empty() && access(path.c_str(), X_OK) == 0; }

// Loops over short writes and retries on EINTR; a zero or failed write ends it with false,
// possibly after part of the bytes went out.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

int on_termprop_cb(VTermProp prop, VTermValue* value, void* user) {
    static_cast<Session*>(user)->on_termprop(prop, value);
    return 1;
}

void on_output_cb(const char* bytes, size_t length, void* user) {
    static_cast<Session*>(user)->on_output(bytes, length);
}

// Only the fourth slot, the property callback, is filled, so cursor visibility and the alternate
// screen reach the Session through on_termprop.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, on_termprop_cb, nullptr, nullptr, nullptr, nullptr,
};

// The environment of the child: a small fixed one, the sanitizer settings
// of the test run, then the case's own settings.
std::vector<std::string> child_environment(const Options& options) {
    std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "TERM=" + options.term};
    // Each one is copied only when the test process has it set.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "HOME"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    // A case setting replaces any earlier entry of the same name, e.g. {"TERM=vt100"} drops
    // "TERM=xterm" and then appends; the name is the text before the first '='.
    for (const std::string& setting : options.env) {
        std::string name = setting.substr(0, setting.find('='));
        for (auto it = env.begin(); it != env.end();) {
            // Matching name plus '=' keeps "HOME" from removing a "HOMEDIR=" entry.
            it = it->compare(0, name.size() + 1, name + "=") == 0 ? env.erase(it) : it + 1;
        }
        env.push_back(setting);
    }
    return env;
}

}  // namespace

std::string probe_path() { return executable(OCTAVO_E2E_PROBE) ? OCTAVO_E2E_PROBE : ""; }

// The built program is preferred; the template is the fallback, and "" means neither is
// executable.
std::string program_path() {
    if (executable(OCTAVO_E2E_PROGRAM)) return OCTAVO_E2E_PROGRAM;
    if (executable(OCTAVO_E2E_TEMPLATE)) return OCTAVO_E2E_TEMPLATE;
    return "";
}

// mkdtemp rewrites XXXXXX in place, so it needs a writable, NUL-ended buffer; on failure path
// stays empty, which BookTest::SetUp asserts against.
TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/octavo-e2e-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) != nullptr) path = buffer.data();
}

// Everything the case left goes, folders too (a book's private C: root
// lies inside when the case points XDG_RUNTIME_DIR here); symbolic links
// are removed, never followed.
TempDir::~TempDir() {
    if (path.empty()) return;
    // Errors are dropped so the destructor never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

Session::Session() = default;

// A child still running is killed and reaped, leaving no zombie. The capture file is unlinked
// before rmdir, which only removes an empty folder.
Session::~Session() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    if (vt_ != nullptr) vterm_free(vt_);
    if (!stderr_path_.empty()) unlink(stderr_path_.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
}

bool Session::start(const std::string& program, const Options& options) {
    rows_ = options.rows;
    cols_ = options.cols;
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    // The size is given here so the child sees the right rows and columns from its first query.
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        failure_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Close-on-exec keeps both ends out of the program; the child's dup2 copies onto 0, 1 and 2 do
    // not carry the flag, so only those survive execve.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Read before the child runs, so same_modes has the modes the program found.
    tcgetattr(slave_, &initial_modes_);

    int err = -1;
    if (options.capture_stderr) {
        TempDir dir;
        dir_ = dir.path;
        // Clearing the path stops TempDir's destructor from removing the folder; the Session's
        // destructor does it after unlinking the file.
        dir.path.clear();  // the session removes it
        stderr_path_ = dir_ + "/stderr";
        err = open(stderr_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (err < 0) {
            failure_ = "cannot create the error capture file";
            return false;
        }
    }

    vt_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, on_output_cb, this);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
    // The alternate screen is turned on so that switches to it are reported through on_termprop.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    std::vector<std::string> env = child_environment(options);
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv, envp;
    // The pointers point into args and env, which stay alive in the child's copy until execve.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ < 0) {
        failure_ = std::string("fork: ") + std::strerror(errno);
        if (err >= 0) close(err);
        return false;
    }
    if (pid_ == 0) {
        // The new session has no controlling terminal unless TIOCSCTTY makes the slave one;
        // without it, closing the master sends no SIGHUP.
        setsid();
        if (options.controlling_terminal) ioctl(slave_, TIOCSCTTY, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
        dup2(err >= 0 ? err : slave_, 2);
        // Signal masks and ignored dispositions survive fork and exec, so they are reset here; the
        // program then starts with these signals at their defaults.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGWINCH}) std::signal(s, SIG_DFL);
        execve(program.c_str(), argv.data(), envp.data());
        // A failed execve shows up in wait_exit as code 127.
        _exit(127);
    }
    if (err >= 0) close(err);
    return true;
}

void Session::on_termprop(VTermProp prop, const VTermValue* value) {
    if (prop == VTERM_PROP_CURSORVISIBLE) cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) alt_screen_ = value->boolean != 0;
}

// libvterm's keyboard writes the key sequences here.
void Session::on_output(const char* bytes, size_t length) {
    // Same loop as write_all, but on error the rest of the bytes are silently dropped.
    while (length > 0) {
        ssize_t n = write(master_, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// Goes out byte for byte, bypassing libvterm's key encoding; send_key and send_char encode through
// libvterm and come back via on_output.
void Session::send_text(std::string_view utf8) { send_bytes(utf8); }

void Session::send_key(VTermKey key, VTermModifier mods) { vterm_keyboard_key(vt_, key, mods); }

void Session::send_char(uint32_t ch, VTermModifier mods) { vterm_keyboard_unichar(vt_, ch, mods); }

void Session::send_bytes(std::string_view bytes) { on_output(bytes.data(), bytes.size()); }

// output_ keeps the raw bytes so cases can search for escape sequences that leave no trace on the
// screen.
void Session::feed(const char* bytes, size_t length) {
    output_.append(bytes, length);
    vterm_input_write(vt_, bytes, length);
}

// Reads until ms have passed or no data comes within the time left. pump(0) polls once without
// waiting and reads at most one chunk.
void Session::pump(int ms) {
    auto start = Clock::now();
    for (;;) {
        int left = ms - elapsed_ms(start);
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, left < 0 ? 0 : left) <= 0) return;
        char buffer[4096];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) return;
        feed(buffer, static_cast<size_t>(n));
        if (left <= 0) return;
    }
}

// ready is checked before any pump, so a condition already true returns at once. The timeout is
// checked only between 20 ms pumps, so it can run over by about that much.
bool Session::wait_until(const std::function<bool()>& ready, int timeout_ms) {
    auto start = Clock::now();
    for (;;) {
        if (ready()) return true;
        if (elapsed_ms(start) >= timeout_ms) return false;
        pump(20);
    }
}

// Rows are joined by "\n" with trailing blanks trimmed, so text split across rows is only found in
// that form.
bool Session::wait_for_text(std::string_view text, int timeout_ms) {
    return wait_until([&] { return screen_text().find(text) != std::string::npos; }, timeout_ms);
}

// last starts at the call, so a child that writes nothing counts as settled after quiet_ms. Each
// byte read restarts the quiet period.
bool Session::wait_settled(int quiet_ms, int timeout_ms) {
    auto start = Clock::now();
    auto last = Clock::now();
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buffer[4096];
            ssize_t n = read(master_, buffer, sizeof buffer);
            if (n > 0) {
                feed(buffer, static_cast<size_t>(n));
                last = Clock::now();
            }
        }
        if (elapsed_ms(last) >= quiet_ms) return true;
        if (elapsed_ms(start) >= timeout_ms) return false;
    }
}

// Row and col are 1-based. Empty cells count as spaces, and trailing blanks are trimmed, so a
// blank row gives "".
std::string Session::row_text(int row) {
    std::string out;
    for (int col = 1; col <= cols_; ++col) {
        VTermScreenCell c{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
        if (c.width == 0) continue;  // right half of a wide character
        append_utf8(out, c.chars[0] == 0 ? ' ' : c.chars[0]);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string Session::screen_text() {
    std::string out;
    for (int row = 1; row <= rows_; ++row) out += row_text(row) + "\n";
    return out;
}

// The indexes are read before the RGB conversion, which rewrites c.fg and c.bg in place; a colour
// that is not indexed leaves the Cell's own default index.
Cell Session::cell(int col, int row) {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &c);
    Cell out;
    out.ch = c.chars[0] == 0 ? ' ' : c.chars[0];
    out.fg_default = VTERM_COLOR_IS_DEFAULT_FG(&c.fg);
    out.bg_default = VTERM_COLOR_IS_DEFAULT_BG(&c.bg);
    if (VTERM_COLOR_IS_INDEXED(&c.fg)) out.fg_index = c.fg.indexed.idx;
    if (VTERM_COLOR_IS_INDEXED(&c.bg)) out.bg_index = c.bg.indexed.idx;
    vterm_screen_convert_color_to_rgb(screen_, &c.fg);
    vterm_screen_convert_color_to_rgb(screen_, &c.bg);
    out.fg_rgb[0] = c.fg.rgb.red;
    out.fg_rgb[1] = c.fg.rgb.green;
    out.fg_rgb[2] = c.fg.rgb.blue;
    out.bg_rgb[0] = c.bg.rgb.red;
    out.bg_rgb[1] = c.bg.rgb.green;
    out.bg_rgb[2] = c.bg.rgb.blue;
    out.bold = c.attrs.bold;
    out.underline = c.attrs.underline != 0;
    out.blink = c.attrs.blink;
    out.reverse = c.attrs.reverse;
    return out;
}

int Session::cursor_row() {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int Session::cursor_col() {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

// rows_ and cols_ are updated too, so row_text and screen_text scan the new size.
void Session::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

// Does nothing once the child has been reaped, so its pid is not signalled after it can be reused.
void Session::signal(int signal_number) {
    if (pid_ > 0 && !exited_) kill(pid_, signal_number);
}

// With master_ at -1, poll ignores the descriptor, so pump just waits out its time and wait_exit
// still works as a timed wait.
void Session::close_terminal() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

// Splits at the last ')' because the command name may itself hold spaces or parentheses. Returns
// -1 when the stat file is unreadable. Example: utime 150 and stime 50 at 100 ticks per second
// give 2.0 s.
double Session::cpu_seconds() {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) return -1;
    std::istringstream fields(stat.substr(after_name + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields from the third: state, ppid, ..., utime is the 14th, stime the 15th.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool Session::reap(bool wait) {
    if (exited_) return true;
    int status = 0;
    pid_t r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    if (r != pid_) return false;
    exited_ = true;
    // A normal exit gives its status and a death by signal gives the negative signal number, e.g.
    // SIGSEGV gives -11; this is why crash cases expect a code below 0.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
}

// Pumping while waiting keeps the child from blocking on a full terminal buffer.
bool Session::wait_exit(int& code, int timeout_ms) {
    auto start = Clock::now();
    while (!reap(false)) {
        if (elapsed_ms(start) >= timeout_ms) return false;
        pump(10);
    }
    pump(20);  // what it wrote last
    code = exit_code_;
    return true;
}

// The parent's own slave descriptor keeps this readable after the child has gone.
termios Session::current_modes() {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

// Writes on the slave side as if the program had written, then pumps so libvterm shows the bytes.
void Session::write_output(std::string_view bytes) {
    if (write(slave_, bytes.data(), bytes.size()) < 0) return;
    pump(50);
}

std::string Session::error_output() {
    if (stderr_path_.empty()) return "";
    std::ifstream in(stderr_path_);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Compares the four flag words and the control characters; line speeds are not compared.
bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string binder_path() {
    std::string program = OCTAVO_E2E_PROGRAM;
    // The binder is looked for in binder/ beside the program, e.g. "/b/octavo" gives
    // "/b/binder/octavo-bind"; a path without '/' gives a relative one.
    std::string path = program.substr(0, program.rfind('/') + 1) + "binder/octavo-bind";
    return executable(path) ? path : "";
}

bool bind_book(const std::string& dir, const std::string& name, const std::string& manuscript_text,
               std::string& book_path, std::string& error, const std::string& extension,
               const std::string& target) {
    std::string binder = binder_path();
    if (binder.empty()) {
        error = "no octavo-bind in the build folder";
        return false;
    }
    std::string manuscript = dir + "/" + name + extension;
    book_path = dir + "/" + name;
    // O_TRUNC lets a case bind under the same name again.
    int fd = open(manuscript.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + manuscript + ": " + std::strerror(errno);
        return false;
    }
    bool written = write_all(fd, manuscript_text);
    close(fd);
    if (!written) {
        error = "cannot write " + manuscript;
        return false;
    }
    std::string target_option = "--target";
    std::string target_name = target;
    std::vector<char*> argv = {binder.data(), manuscript.data(), const_cast<char*>("-o"), book_path.data()};
    // --target is passed only when one is given, so otherwise the binder chooses.
    if (!target.empty()) argv.insert(argv.end(), {target_option.data(), target_name.data()});
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    if (pid == 0) {
        execv(binder.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        error = std::string("waitpid: ") + std::strerror(errno);
        return false;
    }
    // A death by signal, a failed exec (127) and any other nonzero exit all report "binding
    // failed".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "binding failed";
        return false;
    }
    return true;
}

// Searches PATH and discards stdout and stderr. Returns the exit status, or -1 when fork or
// waitpid fails or the child dies by a signal.
int run_quietly(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool start_book(Session& session, const std::string& book, const Options& options, std::string& error,
                std::string_view ready) {
    if (!session.start(book, options)) {
        error = session.failure();
        return false;
    }
    if (!session.wait_for_text(ready)) {
        error = "\"" + std::string(ready) + "\" never showed\n" + session.screen_text();
        return false;
    }
    // 200 ms without output means the first screen is fully drawn before cases read cells.
    if (!session.wait_settled(200)) {
        error = "the screen never stood still\n" + session.screen_text();
        return false;
    }
    return true;
}

bool quit(Session& session, int& code) {
    session.send_text("q");
    return session.wait_exit(code);
}

// Gives the 256-colour index for a PC colour number, so cases compare against what the terminal
// received.
int palette_256(int colour) { return palette_colour_number(static_cast<uint8_t>(colour), ColourDepth::colours256); }

}  // namespace e2e
