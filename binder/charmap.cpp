#include "binder/charmap.h"

#include <cstdio>

#include "image/line_format.h"
#include "platform/cp437.h"

/*
 * The character map of the binder. A character of the PC set is its byte
 * (platform/cp437 owns that table); for the common characters the set
 * lacks, the nearest PC characters stand in: the table of stand-ins below,
 * then the bare letter of an accented Latin letter. The no-break space is
 * in the table although the PC set has one (FFh): that byte shows blank
 * but is no blank to find, to wrap at or to send, so a plain blank serves
 * a reader better.
 */

namespace {

struct StandIn {
    char32_t cp;
    CharKind kind;
    const char* bytes;
};

// clang-format off
constexpr StandIn kStandIns[] = {
    {0x00A0, CharKind::space,    " "},    // no-break space
    {0x00A6, CharKind::symbol,   "|"},    // broken bar
    {0x00A8, CharKind::symbol,   "\""},   // diaeresis
    {0x00A9, CharKind::symbol,   "(C)"},  // copyright sign
    {0x00AD, CharKind::space,    ""},     // soft hyphen
    {0x00AE, CharKind::symbol,   "(R)"},  // registered sign
    {0x00AF, CharKind::symbol,   "-"},    // macron
    {0x00B3, CharKind::symbol,   "3"},    // superscript three
    {0x00B4, CharKind::symbol,   "'"},    // acute accent
    {0x00B8, CharKind::symbol,   ","},    // cedilla
    {0x00B9, CharKind::symbol,   "1"},    // superscript one
    {0x00BE, CharKind::symbol,   "3/4"},  // three quarters
    {0x00D7, CharKind::symbol,   "x"},    // multiplication sign
    {0x02C6, CharKind::symbol,   "^"},    // modifier circumflex
    {0x02DC, CharKind::symbol,   "\xF7"}, // small tilde: the wave
    {0x2002, CharKind::space,    " "},    // en space
    {0x2003, CharKind::space,    " "},    // em space
    {0x2004, CharKind::space,    " "},    // three-per-em space
    {0x2005, CharKind::space,    " "},    // four-per-em space
    {0x2006, CharKind::space,    " "},    // six-per-em space
    {0x2007, CharKind::space,    " "},    // figure space
    {0x2008, CharKind::space,    " "},    // punctuation space
    {0x2009, CharKind::space,    " "},    // thin space
    {0x200A, CharKind::space,    " "},    // hair space
    {0x200B, CharKind::space,    ""},     // zero-width space
    {0x200C, CharKind::space,    ""},     // zero-width non-joiner
    {0x200D, CharKind::space,    ""},     // zero-width joiner
    {0x2010, CharKind::dash,     "-"},    // hyphen
    {0x2011, CharKind::dash,     "-"},    // non-breaking hyphen
    {0x2012, CharKind::dash,     "-"},    // figure dash
    {0x2013, CharKind::dash,     "-"},    // en dash
    {0x2014, CharKind::dash,     "--"},   // em dash
    {0x2015, CharKind::dash,     "--"},   // horizontal bar
    {0x2018, CharKind::quote,    "'"},    // left single quotation mark
    {0x2019, CharKind::quote,    "'"},    // right single quotation mark
    {0x201A, CharKind::quote,    "'"},    // single low-9 quotation mark
    {0x201B, CharKind::quote,    "'"},    // single high-reversed-9
    {0x201C, CharKind::quote,    "\""},   // left double quotation mark
    {0x201D, CharKind::quote,    "\""},   // right double quotation mark
    {0x201E, CharKind::quote,    "\""},   // double low-9 quotation mark
    {0x201F, CharKind::quote,    "\""},   // double high-reversed-9
    {0x2026, CharKind::ellipsis, "..."},  // horizontal ellipsis
    {0x202F, CharKind::space,    " "},    // narrow no-break space
    {0x2032, CharKind::quote,    "'"},    // prime
    {0x2033, CharKind::quote,    "\""},   // double prime
    {0x2039, CharKind::quote,    "<"},    // single left angle quotation
    {0x203A, CharKind::quote,    ">"},    // single right angle quotation
    {0x2044, CharKind::symbol,   "/"},    // fraction slash
    {0x2060, CharKind::space,    ""},     // word joiner
    {0x20AC, CharKind::symbol,   "EUR"},  // euro sign
    {0x2122, CharKind::symbol,   "TM"},   // trade mark sign
    {0x21D0, CharKind::symbol,   "<="},   // leftwards double arrow
    {0x21D2, CharKind::symbol,   "=>"},   // rightwards double arrow
    {0x21D4, CharKind::symbol,   "<=>"},  // left right double arrow
    {0x2212, CharKind::dash,     "-"},    // minus sign
    {0x2260, CharKind::symbol,   "!="},   // not equal to
    {0x23AA, CharKind::symbol,   "|"},    // curly bracket extension (formatted manual pages)
    {0x2713, CharKind::symbol,   "\xFB"}, // check mark: the root sign
    {0x2714, CharKind::symbol,   "\xFB"}, // heavy check mark
    {0x2717, CharKind::symbol,   "x"},    // ballot x
    {0x27E8, CharKind::quote,    "<"},    // mathematical left angle bracket
    {0x27E9, CharKind::quote,    ">"},    // mathematical right angle bracket
    {0xFEFF, CharKind::space,    ""},     // zero-width no-break space
};

// The bare letters of U+00C0..U+017F; "?" where the PC set has the
// character itself or no letter comes near (those are looked up first or
// are in the table of stand-ins). Two-letter ligatures follow.
constexpr char kBareLetters[] =
    "AAAAAA?CEEEEIIII" "DNOOOOO?OUUUUY?s"   // 00C0
    "aaaaaa?ceeeeiiii" "dnooooo?ouuuuy?y"   // 00E0
    "AaAaAaCcCcCcCcDd" "DdEeEeEeEeEeGgGg"   // 0100
    "GgGgHhHhIiIiIiIi" "Ii??JjKkkLlLlLlL"   // 0120
    "lLlNnNnNnnNnOoOo" "Oo??RrRrRrSsSsSs"   // 0140
    "SsTtTtTtUuUuUuUu" "UuUuWwYyYZzZzZzs";  // 0160

struct Ligature {
    char32_t cp;
    const char* bytes;
};

constexpr Ligature kLigatures[] = {
    {0x00DE, "Th"}, {0x00FE, "th"}, {0x0132, "IJ"}, {0x0133, "ij"}, {0x0152, "OE"}, {0x0153, "oe"},
};
// clang-format on

static_assert(sizeof(kBareLetters) == 0x180 - 0xC0 + 1, "one bare letter per character");

// Every byte as a one-byte string, for the mappings of exact characters.
constexpr struct ByteStrings {
    char bytes[256] = {};
    constexpr ByteStrings() {
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<char>(i);
    }
} kBytes;

std::string_view single_byte(uint8_t b) { return std::string_view(&kBytes.bytes[b], 1); }

}  // namespace

CharMapping charmap_lookup(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return {CharKind::exact, single_byte(static_cast<uint8_t>(cp))};
    for (const StandIn& s : kStandIns)
        if (s.cp == cp) return {s.kind, s.bytes};
    uint8_t byte = 0;
    if (cp437_from_unicode(cp, byte)) return {CharKind::exact, single_byte(byte)};
    for (const Ligature& l : kLigatures)
        if (l.cp == cp) return {CharKind::letter, l.bytes};
    if (cp >= 0xC0 && cp < 0x180 && kBareLetters[cp - 0xC0] != '?')
        return {CharKind::letter, std::string_view(&kBareLetters[cp - 0xC0], 1)};
    if (cp >= 0x300 && cp < 0x370) return {CharKind::letter, ""};  // a combining accent: the letter stays bare
    return {CharKind::none, ""};
}

const char* charmap_kind_text(CharKind kind) {
    switch (kind) {
        case CharKind::quote:
            return "typographic quotes written as \" and '";
        case CharKind::dash:
            return "hyphens and dashes written as - and --";
        case CharKind::ellipsis:
            return "ellipses written as ...";
        case CharKind::space:
            return "special spaces written as blanks (invisible ones left out)";
        case CharKind::symbol:
            return "symbols written with PC characters (such as TM, (C), EUR)";
        case CharKind::letter:
            return "accented letters that the PC set lacks written as the bare letter";
        case CharKind::tilde:
            return "\"~\" written as \"\xE2\x89\x88\": in a book \"~\" is a page-break mark, which is not shown";
        case CharKind::exact:
        case CharKind::none:
            break;
    }
    return "";
}

// The UTF-8 form of a PC byte as a text shows it.
static std::string glyph(uint8_t b) {
    std::string out;
    append_utf8(out, cp437_to_unicode(b));
    return out;
}

// A stand-in's bytes in UTF-8.
static std::string pc_text(std::string_view bytes) {
    std::string out;
    for (char c : bytes) out += glyph(static_cast<uint8_t>(c));
    return out;
}

std::string charmap_listing() {
    std::string out =
        "Characters of the PC set (code page 437) and their codes. A manuscript,\n"
        "a Markdown file and a plain text may use each of them as it is:\n";
    char cell[32];
    int in_row = 0;
    for (int b = 1; b < 0xFF; ++b) {
        // The bytes that mean something else in a line have no glyph of
        // their own there: a manuscript writes them with escapes.
        if (b == 0x7E || is_attribute_switch(static_cast<uint8_t>(b)) || b == kTab || b == kFormFeed ||
            b == kLineEnd)
            continue;
        std::snprintf(cell, sizeof cell, "  %02Xh %s", b, glyph(static_cast<uint8_t>(b)).c_str());
        out += cell;
        if (++in_row == 8) {
            out += "\n";
            in_row = 0;
        }
    }
    if (in_row) out += "\n";
    out +=
        "\n"
        "  7Eh ~     In a manuscript the page-break mark: not shown on screen, left\n"
        "            out of text sent to a file; printing starts a new page there.\n"
        "            In Markdown and plain text a tilde is shown as \xE2\x89\x88 (F7h).\n"
        "  03h-06h, 10h, 11h  the highlight switches: {u} {/u} {/b} {b} {i} {/i}\n"
        "  09h  a tab; 0Ch  the page-break mark {ff}; 00h, FFh  {x00}, {xFF};\n"
        "  0Dh  ends a stored line and cannot be written.\n"
        "\n"
        "These characters are written as their nearest PC characters, each kind\n"
        "counted in one warning:\n";
    for (const StandIn& s : kStandIns) {
        std::string from;
        append_utf8(from, s.cp);
        std::snprintf(cell, sizeof cell, "  U+%04X ", static_cast<unsigned>(s.cp));
        out += cell + from + "  ->  " + (*s.bytes ? pc_text(s.bytes) : std::string("(left out)")) + "\n";
    }
    out += "Accented Latin letters (U+00C0-U+017F) the PC set lacks become the bare letter:\n ";
    in_row = 0;
    for (char32_t cp = 0xC0; cp < 0x180; ++cp) {
        CharMapping m = charmap_lookup(cp);
        if (m.kind != CharKind::letter) continue;
        std::string from;
        append_utf8(from, cp);
        out += " " + from + " " + std::string(m.bytes);
        if (++in_row == 16) {
            out += "\n ";
            in_row = 0;
        }
    }
    out += "\n  combining accents (U+0300-U+036F) are left out.\n";
    out += "Any other character is an error.\n";
    return out;
}
