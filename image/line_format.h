// The form of a stored line: the bytes that end it, mark it plain, switch
// the highlight, stand for a tab or for nothing on the screen, and the two
// prefixes that hide the start of a line (screen-only and program lines).
// Everything that reads or writes lines (page display, find, send to file,
// printing, the launcher, the binder's encoder and unbinder) takes these
// facts from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr uint8_t kLineEnd = 0x0D;  // every stored line ends with a carriage return
constexpr uint8_t kTab = 0x09;      // eight blank columns
constexpr int kTabWidth = 8;
constexpr uint8_t kFormFeed = 0x0C;       // shown as a blank
constexpr uint8_t kPageBreakMark = 0x7E;  // "~": where print may break the page; no column on screen
constexpr uint8_t kPlainMarker = 0x01;    // first byte: this line of an encoded book is plain
constexpr uint8_t kFirstFragmentCode = 127;
constexpr uint8_t kLastFragmentCode = 254;

// Attribute-switch bytes of a stored line: highlight on (underline, bold,
// italic) and off. They take no column on the screen.
constexpr uint8_t kUnderlineOn = 0x03;
constexpr uint8_t kUnderlineOff = 0x04;
constexpr uint8_t kBoldOff = 0x05;
constexpr uint8_t kBoldOn = 0x06;
constexpr uint8_t kItalicOn = 0x10;
constexpr uint8_t kItalicOff = 0x11;

constexpr bool is_highlight_on(uint8_t c) { return c == kUnderlineOn || c == kBoldOn || c == kItalicOn; }
constexpr bool is_highlight_off(uint8_t c) { return c == kUnderlineOff || c == kBoldOff || c == kItalicOff; }
constexpr bool is_attribute_switch(uint8_t c) { return is_highlight_on(c) || is_highlight_off(c); }

// The line prefixes, looked for right after the plain marker. A screen-only
// line is shown without its marker and left out of every output; a program
// line names a program up to its first "]", all of which the screen hides.
constexpr std::string_view kScreenOnlyMarker = "-C-";
constexpr std::string_view kProgramMarker = "[X:";
constexpr char kProgramEnd = ']';

// True when text (a line from its first byte after the plain marker) is a
// screen-only line.
constexpr bool is_screen_only_line(std::string_view text) { return text.starts_with(kScreenOnlyMarker); }

// True when text (as above) is a program line.
constexpr bool is_program_text(std::string_view text) { return text.starts_with(kProgramMarker); }

// How many characters at the start of text the screen does not show: the
// screen-only marker, or a program marker up to and with its "]" (the whole
// text when the "]" is missing); 0 for any other line.
constexpr std::size_t hidden_prefix_length(std::string_view text) {
    if (is_screen_only_line(text)) return kScreenOnlyMarker.size();
    if (!is_program_text(text)) return 0;
    std::size_t close = text.find(kProgramEnd, kProgramMarker.size());
    return close == std::string_view::npos ? text.size() : close + 1;
}

// What a program line names: the text after its marker and the blanks that
// follow it, up to the first "]" (or the end of text); empty for any other
// line.
constexpr std::string_view program_reference(std::string_view text) {
    if (!is_program_text(text)) return text.substr(0, 0);
    std::string_view rest = text.substr(kProgramMarker.size());
    std::size_t start = rest.find_first_not_of(' ');
    rest.remove_prefix(start == std::string_view::npos ? rest.size() : start);
    return rest.substr(0, rest.find(kProgramEnd));
}

// The largest sideways shift the reader's keys reach (single-column steps
// end at 186, eight-column steps at 193): the last column of a line that
// can be brought onto the screen is this plus the screen's width, counted
// with the book's left margin.
constexpr int kLastShift = 193;
