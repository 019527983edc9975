// The keys of the host terminal as the PC's BIOS gives them: one table maps
// every character and every named key (cursor keys, Ins/Del, F1-F12, with
// their Shift, Ctrl and Alt forms) to the BIOS key word, scan code in the
// high byte, character code in the low byte (0 for an extended key).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyboard.h"

// Ctrl+C as the keyboard gives it. The terminal turns it into a Ctrl+Break
// instead of handing it to the program.
constexpr uint16_t kBreakWord = key_char(0x03, 0x2E);

// A terminal key sequence, named by its terminfo capability, and the key
// word it stands for.
struct KeyBinding {
    std::string capability;  // "kcuu1", "kLFT5", "kf13", ...
    uint16_t word = 0;       // the key as it arrives
    uint16_t alt_word = 0;   // the key when an Esc came just before it (Alt)
};

// Every named key sequence the table knows, for the terminal to look up
// which of them it sends.
std::vector<KeyBinding> keymap_bindings();

// The key word for a character typed on the terminal, `alt` when it came
// right after an Esc; 0 when no PC key gives it. A character from 80h to FFh
// whose low seven bits are a letter or digit is Alt and that key.
uint16_t keymap_char(char32_t ch, bool alt);

// The key word for a character that the terminal sent in UTF-8, where a
// character from 80h up is a character and never Alt: below 80h as
// keymap_char gives it; from 80h up the code page 437 byte (80h to FFh) as
// the PC's Alt+keypad entry gives it, or 0 when the PC set lacks it. The
// glyphs of the control bytes are not typed as those bytes: a "♪" must not
// arrive as Enter.
uint16_t keymap_text_char(char32_t ch);
