// The keyboard module: the one way of reading a key, upper-casing of
// strings, and the one-line editor behind every typed answer. Its start-up
// also settles whether the display is the monochrome one and whether console
// writes must wait for the retrace.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/pstring.h"

// One byte per key: the character code of a normal key, or the scan code of
// an extended key (then ExtendedKey is true).
using KeyCode = uint8_t;

// Set by every read_key: true when the last key read was an extended key.
extern bool ExtendedKey;
// The editor's mode, flipped by Ins and kept from one edit to the next.
extern bool InsertMode;
// True when the display runs in the monochrome text mode (mode 7).
extern bool MonochromeDisplay;

// Start-up: notes a monochrome display, probes for an EGA or VGA to set the
// console's retrace switch, and puts the editor back into insert mode.
void init_keys();

// Waits for a key, letting resident programs run meanwhile; sets ExtendedKey.
KeyCode read_key();
// True when a key is waiting; reads nothing.
bool key_waiting();
// Waits, as read_key does, until a key is waiting (true) or the display
// offers another number of rows (false); reads nothing. Loops that can lay
// their screen out afresh wait with it.
bool await_key();
// The slot through which the line editor has the screen laid out afresh
// when the display offers another number of rows: it takes them up, draws
// the screen and answers true when they changed. Filled by the viewer at
// start-up; while empty, the editor keeps the screen as it is.
void set_size_follower(bool (*follow)());

// Folds a..z to A..Z, leaving every other byte as it is.
constexpr uint8_t upper_key(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c; }

// A copy of text with a..z replaced by A..Z.
template <std::size_t N>
PString<N> upper_string(const PString<N>& text) {
    PString<N> result = text;
    for (std::size_t i = 0; i < result.length; ++i) result.chars[i] = upper_key(result.chars[i]);
    return result;
}

// Moves the console cursor to (column, row) and writes text there in the
// console attribute; the cursor ends just after the text.
void write_at_cursor(uint8_t column, uint8_t row, std::string_view text);

// Gives the hardware cursor the underline shape of the display.
void set_edit_cursor();

// What a field holds, which decides the keys the editor takes as text and
// how long the text may grow: any text takes space up to the right brace
// and the PC characters from 80h up, and holds as many characters as the
// field is wide; a file name also takes "~", which stands for the home
// folder at its start, and holds up to kFileNameCapacity characters, the
// field a window on them that shifts sideways with the cursor. A key that
// would go past a file name's capacity sounds the bell.
enum class FieldKind : uint8_t { text, file_name };

constexpr int kFileNameCapacity = 255;

// Edits a one-line field at (column, row), max_length columns wide,
// starting from initial_text; returns the text and the key that ended the
// edit (Enter, Esc, or the extended Up or Down, with ExtendedKey still set).
String255 edit_line(uint8_t column, uint8_t row, int16_t max_length, const String255& initial_text, KeyCode& ending_key,
                    FieldKind kind = FieldKind::text);

// Writes the prompt in bright white at (column, row), an empty field in the
// field colour right after it, edits text there, and leaves the line showing
// the prompt and the answer in the line's own colours.
void prompt_edit(uint8_t column, uint8_t row, uint8_t max_length, std::string_view prompt, String255& text,
                 KeyCode& ending_key, FieldKind kind = FieldKind::text);
