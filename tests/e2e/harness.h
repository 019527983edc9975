// End-to-end harness: runs a program on a pseudo-terminal whose other end is
// an in-process terminal (libvterm), sends it keys, and reads back the
// screen's text, colours and cursor, the program's exit status, its CPU time
// and the terminal modes it leaves behind. Binds the small books the cases
// run, and starts and quits them.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// Function key n for Session::send_key.
inline VTermKey function_key(int n) { return static_cast<VTermKey>(VTERM_KEY_FUNCTION_0 + n); }

// Where the build put the programs under test; empty when absent.
std::string probe_path();
// The book program, or the viewer template while no book program is built.
std::string program_path();

struct Options {
    std::vector<std::string> args;
    std::vector<std::string> env;  // "NAME=value", over the defaults
    int rows = 25;
    int cols = 80;
    std::string term = "xterm-256color";
    // The error stream goes to the terminal, as for a user, unless captured
    // for error_output().
    bool capture_stderr = false;
    // The terminal is the program's controlling terminal, as in a login
    // shell; false starts it as `setsid` does, so closing the terminal
    // sends it no hang-up signal.
    bool controlling_terminal = true;
};

// One cell of the terminal as the program left it.
struct Cell {
    uint32_t ch = ' ';
    int fg_index = -1;  // palette index, -1 for the default or a direct colour
    int bg_index = -1;
    bool fg_default = true;
    bool bg_default = true;
    uint8_t fg_rgb[3] = {};
    uint8_t bg_rgb[3] = {};
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
};

struct Session {
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts `program` on a fresh terminal; false (with a message in
    // failure()) when that is impossible.
    bool start(const std::string& program, const Options& options = Options());

    // Input, as the terminal's keyboard sends it.
    void send_text(std::string_view utf8);
    void send_key(VTermKey key, VTermModifier mods = VTERM_MOD_NONE);
    void send_char(uint32_t ch, VTermModifier mods = VTERM_MOD_NONE);
    void send_bytes(std::string_view bytes);

    // Waits until `text` shows anywhere on the screen.
    bool wait_for_text(std::string_view text, int timeout_ms = 5000);
    // Waits until `ready` holds, reading the program's output meanwhile.
    bool wait_until(const std::function<bool()>& ready, int timeout_ms = 5000);
    // Waits until the program has written nothing for quiet_ms.
    bool wait_settled(int quiet_ms = 150, int timeout_ms = 5000);
    // Reads what the program wrote for up to ms.
    void pump(int ms);

    // 1-based rows and columns. Row text is UTF-8, blanks at the end removed.
    std::string row_text(int row);
    std::string screen_text();
    Cell cell(int col, int row);
    int cursor_row();  // 1-based
    int cursor_col();
    bool cursor_visible() const { return cursor_visible_; }
    bool alt_screen() const { return alt_screen_; }

    // Every byte the program has written to the terminal so far.
    const std::string& output() const { return output_; }

    // Resizes the terminal; the program gets SIGWINCH.
    void resize(int rows, int cols);
    void signal(int signal_number);
    // Closes the terminal's side of the pseudo-terminal, as when a terminal
    // window is closed: the program's side hangs up.
    void close_terminal();
    pid_t pid() const { return pid_; }
    // CPU time (user + system) the program has used so far, in seconds.
    double cpu_seconds();

    // Waits for the program to end: its exit code, or -signal if a signal
    // killed it; false on time-out.
    bool wait_exit(int& code, int timeout_ms = 5000);

    // The terminal modes as the program found them and as they are now.
    const termios& initial_modes() const { return initial_modes_; }
    termios current_modes();
    // Writes straight to the terminal, as a later program would.
    void write_output(std::string_view bytes);

    // What the program wrote to its error stream when captured; why start()
    // failed.
    std::string error_output();
    const std::string& failure() const { return failure_; }

    // Callbacks from libvterm.
    void on_termprop(VTermProp prop, const VTermValue* value);
    void on_output(const char* bytes, size_t length);

private:
    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    int rows_ = 25;
    int cols_ = 80;
    bool exited_ = false;
    int exit_code_ = 0;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    bool cursor_visible_ = true;
    bool alt_screen_ = false;
    termios initial_modes_{};
    std::string dir_;  // private temporary directory
    std::string stderr_path_;
    std::string failure_;
    std::string output_;
    void feed(const char* bytes, size_t length);
    bool reap(bool wait);
};

// The same terminal modes (what `stty -g` prints).
bool same_modes(const termios& a, const termios& b);

// The binder, in the build folder's binder/ beside the book program; empty
// when absent.
std::string binder_path();

// Writes `manuscript_text` to dir/name.txt (or dir/name + `extension`)
// and binds it to dir/name (for the machine `target`, when named); false,
// with why in `error`, when the binder is absent or the binding fails.
bool bind_book(const std::string& dir, const std::string& name, const std::string& manuscript_text,
               std::string& book_path, std::string& error, const std::string& extension = ".txt",
               const std::string& target = "");

// Runs a program found on PATH with `argv` (argv[0] its name), without a
// shell, its output and error output discarded; its exit code, or -1 when
// it could not be run or a signal ended it.
int run_quietly(const std::vector<std::string>& argv);

// Starts `book` and waits until `ready` shows (the key-help line's "<Q>uit"
// unless told) and the screen stands still; false, with why in `error`.
bool start_book(Session& session, const std::string& book, const Options& options, std::string& error,
                std::string_view ready = "<Q>uit");

// Sends the quit key q and waits for the program to end with `code`; false
// on time-out.
bool quit(Session& session, int& code);

// The index in the 256-colour palette that shows PC colour `colour`.
int palette_256(int colour);

// A private temporary directory, removed with its files by the destructor.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
};

}  // namespace e2e
