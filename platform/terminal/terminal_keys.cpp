#include "platform/terminal/terminal_keys.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <csignal>
#include <unordered_map>

#include "platform/key_codes.h"
#include "platform/key_sequences.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "platform/terminal/terminal_screen.h"

// The terminal's keys into the BIOS keyboard buffer. Curses decodes the
// terminal's key sequences; the sequences the key table names (cursor keys
// with Shift, Ctrl and Alt, function keys) are looked up at start-up, since
// curses numbers the extended ones afresh for every terminal. Curses is
// also taught the sequences common terminals send that the description
// does not list (key_sequences.h): a terminal inside tmux or screen sends
// what they send, whatever TERM says. Where the description names a
// sequence, its meaning wins. Alt+key comes as Esc followed at once by the
// key, or, outside a UTF-8 locale, as the key's character with the eighth
// bit set. In a UTF-8 locale a character from 80h up is one the reader
// typed: it arrives as its code page 437 byte, and one the PC set lacks
// sounds the bell. Ctrl+C (the byte 03h in raw mode) becomes a Ctrl+Break.
// The wait for keys is a poll on the terminal, which a signal interrupts. A
// terminal that has gone away (hung up, closed) ends the program as a
// hang-up signal does, even when no signal came.

namespace {

struct NamedKey {
    uint16_t word = 0;
    uint16_t alt_word = 0;
};

struct KeysState {
    std::unordered_map<int, NamedKey> named;  // curses key code -> key words
    bool taught = false;                      // curses knows the key sequences
    bool stop = false;                        // Ctrl+Z came
    bool utf8 = false;                        // the locale is UTF-8
};

KeysState keys;

// Key codes for the sequences taught to curses, above those it gives out.
constexpr int kFirstTaughtCode = 0x4000;

constexpr wint_t kCtrlZ = 0x1A;  // raw mode leaves it to us to stop

// While the terminal is too small for the screen, keys are not taken: the
// reader cannot see what they would do. Ctrl+C still breaks.
void push(uint16_t word) {
    if (word == kBreakWord) {
        runtime_raise_break();
        return;
    }
    if (word != 0 && !terminal_screen_too_small()) keyboard_push(word);
}

void take_code(int code, bool alt) {
    if (code == KEY_RESIZE) {
        if (alt) push(keymap_char(kKeyEsc, false));
        terminal_screen_resized();
        return;
    }
    auto it = keys.named.find(code);
    if (it == keys.named.end()) {
        if (alt) push(keymap_char(kKeyEsc, false));
        return;
    }
    push(alt ? it->second.alt_word : it->second.word);
}

// A character typed alone.
void take_plain_char(wint_t ch) {
    if (!keys.utf8 || ch < 0x80) {
        push(keymap_char(ch, false));
    } else if (uint16_t word = keymap_text_char(ch); word != 0) {
        push(word);
    } else {
        beep();
    }
}

// A character, or the Esc that may start an Alt+key: the key that came in
// the same burst right after it.
void take_char(wint_t ch) {
    if (ch == kCtrlZ) {
        keys.stop = true;
        return;
    }
    if (ch != kKeyEsc) {
        take_plain_char(ch);
        return;
    }
    wint_t next = 0;
    int kind = get_wch(&next);
    if (kind == ERR) {
        push(keymap_char(kKeyEsc, false));
    } else if (kind == KEY_CODE_YES) {
        take_code(static_cast<int>(next), true);
    } else if (uint16_t word = keymap_char(next, true); word != 0) {
        push(word);
    } else {
        push(keymap_char(kKeyEsc, false));
        take_plain_char(next);
    }
}

// Reads what curses has without waiting; true when anything came.
bool drain() {
    bool got = false;
    while (!keyboard_full() && !runtime_break_pending() && !keys.stop) {
        wint_t ch = 0;
        int kind = get_wch(&ch);
        if (kind == ERR) break;
        got = true;
        if (kind == KEY_CODE_YES) {
            take_code(static_cast<int>(ch), false);
        } else {
            take_char(ch);
        }
    }
    return got;
}

// Names the keys of the terminal's description and teaches curses the
// sequences that the description lacks. Done at the first wait for a key,
// after the first screen is out, since nothing is read before it.
void teach_keys() {
    keys.taught = true;
    for (const KeyBinding& binding : keymap_bindings()) {
        const char* sequence = tigetstr(binding.capability.c_str());
        if (sequence == nullptr || sequence == reinterpret_cast<char*>(-1) || *sequence == '\0') continue;
        int code = key_defined(sequence);
        if (code > 0) keys.named.emplace(code, NamedKey{binding.word, binding.alt_word});
    }
    int next_code = kFirstTaughtCode;
    for (const KeySequence& known : key_sequences()) {
        int code = key_defined(known.sequence.c_str());
        if (code <= 0) {
            code = next_code++;
            if (define_key(known.sequence.c_str(), code) == ERR) continue;
        }
        keys.named.emplace(code, NamedKey{known.word, known.alt_word});
    }
}

}  // namespace

void terminal_keys_start(bool utf8) {
    keys = KeysState{};
    keys.utf8 = utf8;
}

bool terminal_keys_take_stop() {
    bool stop = keys.stop;
    keys.stop = false;
    return stop;
}

void terminal_keys_pump(int timeout_ms) {
    if (!keys.taught) teach_keys();
    if (drain() || keys.stop || timeout_ms == 0 || runtime_break_pending() || keyboard_full()) return;
    pollfd terminal_input{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&terminal_input, 1, timeout_ms);  // a signal ends the wait early (EINTR)
    if (drain()) return;                               // keys, or the resize curses noted
    if (ready > 0 && (terminal_input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) runtime_raise_termination(SIGHUP);
}
