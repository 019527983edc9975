// The characters a book's text may be written in: the PC character set
// (code page 437) itself, and the nearest PC characters for the common
// typographic characters, symbols and accented letters it lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What a character becomes. Every kind but `exact` and `none` is a stand-in,
// which the readers count in one warning per kind.
enum class CharKind : uint8_t {
    exact,     // a character of the PC set: its byte
    quote,     // typographic quotes
    dash,      // hyphens and dashes
    ellipsis,  // the ellipsis
    space,     // no-break and other special spaces, invisible characters
    symbol,    // trade mark, copyright, euro and the like
    letter,    // accented letters the PC set lacks: the bare letter
    tilde,     // "~", where it is text: the visible wave of the PC set
    none,      // no PC character comes near
};
constexpr std::size_t kCharKindCount = 9;

// The PC byte that shows a "~" where the text means a tilde: in a book
// line the byte 7Eh is the page-break mark, which is not shown.
constexpr uint8_t kTildeStandIn = 0xF7;  // "≈"

struct CharMapping {
    CharKind kind = CharKind::none;
    std::string_view bytes;  // the code page 437 bytes (may be empty)
};

// How the character `cp` is written in a book (a "~" as itself: the
// readers decide what a tilde means).
CharMapping charmap_lookup(char32_t cp);

// What a kind of stand-in does, for the warning that counts it
// ("typographic quotes written as \" and '").
const char* charmap_kind_text(CharKind kind);

// The list that `octavo-bind --charset` prints: every character a text may
// use, in UTF-8, with its PC code, then the stand-ins.
std::string charmap_listing();
