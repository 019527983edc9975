// Code page 437, the PC's character set: the glyph of every byte as a
// Unicode character, including the graphic glyphs the display shows for the
// control bytes 00h-1Fh and 7Fh, and a plain ASCII stand-in for terminals
// that cannot show Unicode.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character the display shows for a byte (00h and FFh show blank).
char32_t cp437_to_unicode(uint8_t byte);

// The byte whose glyph is `ch`; false when no byte of the code page shows it.
bool cp437_from_unicode(char32_t ch, uint8_t& byte);

// A printable ASCII character that looks most like the byte's glyph.
char cp437_to_ascii(uint8_t byte);

// Appends the UTF-8 form of a Unicode character to `out`.
void append_utf8(std::string& out, char32_t ch);
