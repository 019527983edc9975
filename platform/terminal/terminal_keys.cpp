#include "platform/terminal/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/key_sequences.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "platform/terminal/terminal_direct.h"
#include "platform/terminal/terminal_screen.h"

// The terminal's keys into the BIOS keyboard buffer. The bytes the
// terminal sends are cut into keys by the key decoder, with the sequences
// the key table names (cursor keys with Shift, Ctrl and Alt, function keys)
// as the terminal's description gives them, and the sequences common
// terminals send that the description does not list (key_sequences.h): a
// terminal inside tmux or screen sends what they send, whatever TERM says.
// Where the description names a sequence, its meaning wins. The rest of a
// sequence is waited for up to the escape delay. Alt+key comes as Esc
// followed at once by the key, or, outside a UTF-8 locale, as the key's
// character with the eighth bit set. In a UTF-8 locale a character from 80h
// up is one the reader typed: it arrives as its code page 437 byte, and one
// the PC set lacks sounds the bell. Ctrl+C (the byte 03h in raw mode)
// becomes a Ctrl+Break. The wait for keys is a poll on the terminal, which a
// signal interrupts: a resize (SIGWINCH) gives the display its new size, and
// a stop asked from outside (SIGTSTP) is taken as Ctrl+Z is. A terminal that
// has gone away (hung up, closed) ends the program as a hang-up signal does,
// even when no signal came.

namespace {

struct KeysState {
    KeyDecoder decoder;
    bool taught = false;  // the decoder knows the key sequences
    bool stop = false;    // Ctrl+Z came
    bool utf8 = false;    // the locale is UTF-8
    struct sigaction resize_before {};
    struct sigaction stop_before {};
    bool handlers = false;
};

KeysState keys;

// Noted by the signal handlers, taken by the pump.
volatile std::sig_atomic_t resize_noted = 0;
volatile std::sig_atomic_t stop_noted = 0;

void on_resize(int) { resize_noted = 1; }
void on_stop(int) { stop_noted = 1; }

constexpr int kEscDelayMs = 25;
constexpr char32_t kCtrlZ = 0x1A;  // raw mode leaves it to us to stop

// While the terminal is too small for the screen, keys are not taken: the
// reader cannot see what they would do. Ctrl+C still breaks.
void push(uint16_t word) {
    if (word == kBreakWord) {
        runtime_raise_break();
        return;
    }
    if (word != 0 && !terminal_screen_too_small()) keyboard_push(word);
}

// A character typed alone.
void take_plain_char(char32_t ch) {
    if (!keys.utf8 || ch < 0x80) {
        push(keymap_char(ch, false));
    } else if (uint16_t word = keymap_text_char(ch); word != 0) {
        push(word);
    } else {
        terminal_ring_bell();
    }
}

// The key sequences: those the terminal's description names for the keys
// of the key table, then the common ones. Done when the first bytes come
// from the terminal, after the first screen is out: a reader who only
// looks spends nothing on them.
void teach_keys() {
    keys.taught = true;
    std::vector<KeySequence> table;
    for (const KeyBinding& binding : keymap_bindings()) {
        std::string sequence = terminal_string(binding.capability.c_str());
        if (!sequence.empty()) table.push_back({sequence, binding.word, binding.alt_word});
    }
    for (KeySequence& known : key_sequences()) table.push_back(std::move(known));
    std::string pending = std::move(keys.decoder.pending);
    key_decoder_start(keys.decoder, std::move(table), keys.utf8);
    key_decoder_feed(keys.decoder, pending);
}

// Reads what the terminal has into the decoder, waiting up to timeout_ms
// for it; true when bytes came. A terminal that is gone ends the program.
bool read_terminal(int timeout_ms) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&input, 1, timeout_ms);  // a signal ends the wait early (EINTR)
    if (ready <= 0) return false;
    if ((input.revents & POLLIN) != 0) {
        char bytes[256];
        ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
            if (!keys.taught) teach_keys();
            key_decoder_feed(keys.decoder, std::string_view(bytes, static_cast<std::size_t>(n)));
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    } else if ((input.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) {
        return false;
    }
    runtime_raise_termination(SIGHUP);
    return false;
}

// The next key that has come whole: the rest of a sequence or character is
// waited for up to the escape delay.
KeyToken next_token() {
    KeyToken token = key_decoder_next(keys.decoder, false);
    while (token.kind == KeyTokenKind::incomplete) {
        if (!read_terminal(kEscDelayMs)) return key_decoder_next(keys.decoder, true);
        token = key_decoder_next(keys.decoder, false);
    }
    return token;
}

// A key that came right after an Esc, in the same burst: Alt and that key.
void take_after_esc() {
    if (keys.decoder.pending.empty()) read_terminal(0);
    KeyToken next = next_token();
    if (next.kind == KeyTokenKind::sequence) {
        push(next.key->alt_word);
    } else if (next.kind != KeyTokenKind::character) {
        push(keymap_char(kKeyEsc, false));
    } else if (uint16_t word = keymap_char(next.ch, true); word != 0) {
        push(word);
    } else {
        push(keymap_char(kKeyEsc, false));
        take_plain_char(next.ch);
    }
}

void take_token(const KeyToken& token) {
    if (token.kind == KeyTokenKind::sequence) {
        push(token.key->word);
    } else if (token.kind == KeyTokenKind::character) {
        if (token.ch == kCtrlZ) {
            keys.stop = true;
        } else if (token.ch == static_cast<char32_t>(kKeyEsc)) {
            take_after_esc();
        } else {
            take_plain_char(token.ch);
        }
    }
}

// What the signals noted: a new size for the display, a stop.
bool take_signals() {
    bool got = false;
    if (resize_noted != 0) {
        resize_noted = 0;
        int lines = 0, columns = 0;
        terminal_size(lines, columns);
        terminal_screen_resized(lines, columns);
        got = true;
    }
    if (stop_noted != 0) {
        stop_noted = 0;
        keys.stop = true;
        got = true;
    }
    return got;
}

// Takes what the terminal has without waiting; true when anything came.
bool drain() {
    bool got = take_signals();
    while (!keyboard_full() && !runtime_break_pending() && !keys.stop) {
        if (keys.decoder.pending.empty() && !read_terminal(0)) break;
        KeyToken token = next_token();
        if (token.kind == KeyTokenKind::none) break;
        got = true;
        take_token(token);
    }
    return got;
}

void install(int signal, void (*handler)(int), struct sigaction& before) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the wait for keys ends
    sigaction(signal, &action, &before);
}

}  // namespace

void terminal_keys_start(bool utf8) {
    keys.decoder = KeyDecoder{};
    keys.taught = false;
    keys.stop = false;
    keys.utf8 = utf8;
    keys.decoder.utf8 = utf8;
    resize_noted = 0;
    stop_noted = 0;
    if (!keys.handlers) {
        install(SIGWINCH, on_resize, keys.resize_before);
        install(SIGTSTP, on_stop, keys.stop_before);
        keys.handlers = true;
    }
}

void terminal_keys_stop() {
    if (!keys.handlers) return;
    sigaction(SIGWINCH, &keys.resize_before, nullptr);
    sigaction(SIGTSTP, &keys.stop_before, nullptr);
    keys.handlers = false;
}

bool terminal_keys_take_stop() {
    take_signals();
    bool stop = keys.stop;
    keys.stop = false;
    return stop;
}

void terminal_keys_pump(int timeout_ms) {
    if (drain() || keys.stop || timeout_ms == 0 || runtime_break_pending() || keyboard_full()) return;
    read_terminal(timeout_ms);
    drain();
}
