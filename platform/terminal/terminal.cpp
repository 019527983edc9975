#include "platform/terminal/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/display_settings.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/terminal/terminal_direct.h"
#include "platform/terminal/terminal_keys.h"
#include "platform/terminal/terminal_rescue.h"
#include "platform/terminal/terminal_screen.h"
#include "platform/terminal/terminal_type.h"
#include "platform/text_file.h"
#include "platform/video.h"

// The terminal session: takes the terminal over (raw keys, no echo, the
// alternate screen, the keypad's own sequences), sizes the emulated screen
// to it, and gives it back as it was at the end or around a child program;
// after a child the viewer's screen comes back at the next key. Drawing is
// the screen module's, key decoding the keys module's, the terminal's
// description (terminfo) the type module's.

namespace {

struct TerminalState {
    bool open = false;
    bool utf8 = false;  // the locale is UTF-8: the terminal sends and shows it
    bool suspended = false;
    termios shell_modes{};    // as the session found them
    termios program_modes{};  // raw: every key as it is typed
    bool have_modes = false;
};

TerminalState terminal;

// True when the environment's locale is UTF-8: the terminal then sends
// and shows UTF-8, and text files are written so. Read from the locale's
// name, without loading the C library's locale data, which nothing else
// here uses.
bool utf8_locale() { return locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")); }

[[noreturn]] void fail(const char* message) {
    std::fprintf(stderr, "%s\n", message);
    dos_terminate(1);
}

// The terminal's modes while the program has it: no line editing, echo or
// signal keys, eight-bit characters, no translation of CR and LF.
termios raw_modes(termios modes) {
    modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ISTRIP | ICRNL | INLCR | IGNCR);
    modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

void set_modes(const termios& modes) {
    if (!terminal.have_modes) return;
    while (tcsetattr(STDIN_FILENO, TCSADRAIN, &modes) != 0 && errno == EINTR) {
    }
}

// Program modes, and the keypad sending its own sequences.
void take_keyboard() {
    set_modes(terminal.program_modes);
    terminal_write(terminal_control("smkx"));
}

// The program's screen: the alternate screen, and eight-bit input where
// the terminal offers it (Alt sets the eighth bit outside UTF-8).
std::string screen_entry() { return terminal_control("smcup") + terminal_control("smm"); }
void enter_screen() { terminal_write(screen_entry()); }

// The terminal as the shell had it: attributes and cursor back, the cursor
// on the last row, the keypad in its normal mode, the alternate screen
// left, the shell's modes.
void give_back() {
    terminal_screen_stop();
    terminal_write(terminal_control("cup", terminal_screen_lines() - 1, 0) + terminal_control("rmkx") +
                   terminal_control("rmcup"));
    set_modes(terminal.shell_modes);
}

// The console's last words (a refused colour number, "^C") stay on the
// host's screen after the alternate screen is left.
void leave_transcript() {
    std::string_view text = console_transcript();
    if (text.empty()) return;
    const bool unicode = terminal.utf8;
    std::string out;
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c == '\r') continue;
        if (c == '\n' || c == 8) {
            out += static_cast<char>(c);
        } else if (unicode) {
            append_utf8(out, cp437_to_unicode(c));
        } else {
            out += cp437_to_ascii(c);
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

uint64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

void terminal_open() {
    if (terminal.open) return;
    DisplaySettings settings;
    std::string setting_error;
    if (!display_settings_read(settings, setting_error)) fail(setting_error.c_str());
    terminal.utf8 = utf8_locale();
    // On Linux the UTF-8 form of a text file ends its lines with LF.
    if (!text_settings_read(terminal.utf8, TextForm::utf8_lf, setting_error)) fail(setting_error.c_str());
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) fail("Octavo must run in a terminal");
    std::string type, error;
    if (!terminal_type_choose(type, error)) fail(error.c_str());
    terminal.have_modes = tcgetattr(STDIN_FILENO, &terminal.shell_modes) == 0;
    if (terminal.have_modes) terminal_rescue_save_modes(terminal.shell_modes);
    terminal.program_modes = raw_modes(terminal.shell_modes);
    terminal.open = true;
    terminal.suspended = false;
    terminal_rescue_arm();
    set_modes(terminal.program_modes);

    int lines = 0, columns = 0;
    terminal_size(lines, columns);
    AdapterType suited =
        terminal_screen_start(lines, columns, terminal.utf8, screen_entry() + terminal_control("smkx"));
    AdapterType adapter = settings.adapter_chosen ? settings.adapter : suited;
    video_configure(adapter, lines < kTerminalMinRows ? kTerminalMinRows : lines);
    terminal_keys_start(terminal.utf8);
    terminal_screen_resized(lines, columns);
}

void terminal_close() {
    if (!terminal.open) return;
    terminal_rescue_disarm();
    if (!terminal.suspended) {
        // The last screen, as the program left it: a terminal without an
        // alternate screen (the Linux console) keeps it after the end.
        terminal_screen_present();
        give_back();
    }
    terminal.suspended = false;
    terminal_keys_stop();
    terminal_type_close();
    terminal.open = false;
    leave_transcript();
    terminal_type_report();
}

void terminal_present() {
    if (!terminal.open || terminal.suspended) return;
    terminal_screen_present();
}

// Ctrl+Z: the terminal goes back to the shell as it was found and the
// program stops as a job; when the shell continues it (fg), the screen comes
// back as it was, at the terminal's size by then.
void stop_as_job() {
    give_back();
    struct sigaction stop_now {};
    struct sigaction before {};
    stop_now.sa_handler = SIG_DFL;
    sigemptyset(&stop_now.sa_mask);
    sigaction(SIGTSTP, &stop_now, &before);
    kill(getpid(), SIGTSTP);
    sigaction(SIGTSTP, &before, nullptr);
    enter_screen();
    take_keyboard();
    int lines = 0, columns = 0;
    terminal_size(lines, columns);
    terminal_screen_restart();
    terminal_screen_resized(lines, columns);
}

// Keys from the terminal; the first one after a child program ran ends
// the showing of what it left.
void take_keys(int timeout_ms) {
    terminal_keys_pump(timeout_ms);
    if (terminal_keys_take_stop()) stop_as_job();
    if (terminal_screen_over_program() && keyboard_has_key()) {
        terminal_screen_take_back();
        enter_screen();
    }
}

void terminal_pump_keys(int timeout_ms) {
    if (!terminal.open || terminal.suspended) return;
    take_keys(timeout_ms);
}

// Keys typed during the wait still reach the buffer, and a Ctrl+C cuts it short.
void terminal_delay(uint32_t ms) {
    uint64_t end = now_ms() + ms;
    for (;;) {
        uint64_t now = now_ms();
        if (now >= end || runtime_break_pending()) return;
        int left = static_cast<int>(end - now);
        if (!terminal.open || terminal.suspended || keyboard_full()) {
            poll(nullptr, 0, left);
        } else {
            take_keys(left);
        }
    }
}

void terminal_bell() {
    if (terminal.open && !terminal.suspended) terminal_ring_bell();
}

// The child gets the terminal's own screen showing the emulated one, as
// DOS leaves its screen to a program.
void terminal_suspend() {
    if (!terminal.open || terminal.suspended) return;
    give_back();
    terminal_screen_hand_over();
    terminal.suspended = true;
}

// Keys are read raw again; what the child left stays in view until the
// next key (see take_keys), drawn over where the viewer writes meanwhile.
void terminal_resume() {
    if (!terminal.open || !terminal.suspended) return;
    take_keyboard();
    terminal.suspended = false;
}

const HostBackend kTerminalBackend = {
    terminal_open, terminal_close, terminal_present, terminal_pump_keys, terminal_delay,
    now_ms,        terminal_bell,  terminal_suspend, terminal_resume,
};

}  // namespace

const HostBackend* terminal_backend() { return &kTerminalBackend; }

const HostBackend* display_backend() { return &kTerminalBackend; }
