// What the binder's three readers (manuscript, Markdown, plain text) share:
// the messages of one read, the UTF-8 decoder, and the conversion of a
// character into the bytes of a book line through the character map, with
// a count of the stand-ins used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "binder/charmap.h"

// One message, kept until the end so that all come out in line order.
struct SourceMessage {
    uint32_t line;
    std::size_t column;
    bool warning;
    std::string text;
};

// How often one kind of stand-in was used, and where first.
struct StandInCount {
    std::size_t count = 0;
    uint32_t line = 0;
    std::size_t column = 0;
};

// The messages of one read. Every error is counted; the first
// kMaxShownErrors are kept, and so many warnings again.
struct MessageLog {
    std::vector<SourceMessage> messages;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    bool manuscript = true;  // escapes exist, and "~" is the page-break mark
    StandInCount stand_ins[kCharKindCount];
    StandInCount tildes;  // page-break marks in a manuscript's text lines
};

constexpr std::size_t kMaxShownErrors = 100;

void log_error(MessageLog& log, uint32_t line, std::size_t column, std::string text);
void log_warning(MessageLog& log, uint32_t line, std::size_t column, std::string text);

// Adds the warnings that count the stand-ins and page-break marks, then
// appends every message to `out` in line order as
// "FILE:LINE:COLUMN: error: ..." or "...: warning: ...", and after the
// shown errors how many more there are. True when there were no errors.
bool log_finish(MessageLog& log, std::string_view file_name, std::vector<std::string>& out);

// One code point from UTF-8 at s[i]; advances i. False for a malformed,
// overlong or surrogate sequence (i then moves past one byte).
bool decode_utf8(std::string_view s, std::size_t& i, uint32_t& cp);

// "U+20AC".
std::string code_point_name(uint32_t cp);

// "0Dh".
std::string hex_byte(unsigned value);

// Appends the book bytes of the printable character `cp`, found at
// (line, column), to `out`: its PC byte or its stand-in, counted. A tilde
// stays the page-break mark in a manuscript and becomes the visible wave
// elsewhere. False with an error for a character the map has no place for,
// and for one whose byte has a meaning of its own in a line.
bool append_character(MessageLog& log, uint32_t line, std::size_t column, char32_t cp, std::string& out);

// The columns a stored line takes on the screen: a tab 8, a highlight
// switch and "~" none, the screen-only and program prefixes none.
std::size_t line_screen_width(std::string_view text);

// Warns when the end of a line lies beyond what the reader's sideways keys
// can bring onto the screen with the book's left margin.
void check_line_reach(MessageLog& log, uint32_t line, std::string_view text, unsigned left_margin);
