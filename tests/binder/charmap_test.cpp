// The character map: what each character of a text becomes in a book,
// and the list that --charset prints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binder/binder.h"
#include "binder/charmap.h"
#include "binder/source_text.h"

namespace {

struct MapCase {
    const char* utf8;   // one character
    const char* bytes;  // its book bytes (code page 437)
    CharKind kind;
};

// clang-format off
const MapCase kMap[] = {
    {"A",                 "A",       CharKind::exact},
    {"\xC3\xA9",          "\x82",    CharKind::exact},     // e acute
    {"\xE2\x95\x90",      "\xCD",    CharKind::exact},     // double horizontal line
    {"\xCF\x80",          "\xE3",    CharKind::exact},     // pi
    {"\xE2\x80\x9C",      "\"",      CharKind::quote},     // left double quote
    {"\xE2\x80\x9D",      "\"",      CharKind::quote},
    {"\xE2\x80\x98",      "'",       CharKind::quote},
    {"\xE2\x80\x99",      "'",       CharKind::quote},
    {"\xE2\x80\x93",      "-",       CharKind::dash},      // en dash
    {"\xE2\x80\x94",      "--",      CharKind::dash},      // em dash
    {"\xE2\x80\x90",      "-",       CharKind::dash},      // hyphen U+2010
    {"\xE2\x80\x91",      "-",       CharKind::dash},      // non-breaking hyphen
    {"\xE2\x80\xA6",      "...",     CharKind::ellipsis},
    {"\xC2\xA0",          " ",       CharKind::space},     // no-break space, not FFh
    {"\xE2\x80\x8B",      "",        CharKind::space},     // zero-width space
    {"\xE2\x84\xA2",      "TM",      CharKind::symbol},
    {"\xC2\xA9",          "(C)",     CharKind::symbol},
    {"\xE2\x82\xAC",      "EUR",     CharKind::symbol},
    {"\xC5\x82",          "l",       CharKind::letter},    // l with stroke
    {"\xC3\xB5",          "o",       CharKind::letter},    // o tilde
    {"\xC5\xA0",          "S",       CharKind::letter},    // S caron
    {"\xC5\x93",          "oe",      CharKind::letter},
    {"\xCC\x81",          "",        CharKind::letter},    // combining acute
    {"\xE2\x8E\xAA",      "|",       CharKind::symbol},    // from a formatted manual page
    {"\xE2\x9C\x88",      "",        CharKind::none},      // airplane
    {"\xE4\xB8\xAD",      "",        CharKind::none},      // a CJK character
};
// clang-format on

TEST(CharMap, EachCharacterBecomesItsNearestPcCharacters) {
    for (const MapCase& c : kMap) {
        std::size_t i = 0;
        uint32_t cp = 0;
        ASSERT_TRUE(decode_utf8(c.utf8, i, cp)) << c.utf8;
        const CharMapping m = charmap_lookup(cp);
        EXPECT_EQ(m.kind, c.kind) << code_point_name(cp);
        EXPECT_EQ(std::string(m.bytes), c.bytes) << code_point_name(cp);
    }
}

// Every byte the list offers as a character reads back as that byte.
TEST(CharMap, ListingAgreesWithTheReader) {
    const std::string listing = charmap_listing();
    std::size_t listed = 0;
    for (std::size_t at = listing.find("h "); at != std::string::npos; at = listing.find("h ", at + 1)) {
        if (at < 4 || listing.compare(at - 4, 2, "  ") != 0) continue;
        const unsigned byte = static_cast<unsigned>(std::stoul(listing.substr(at - 2, 2), nullptr, 16));
        std::size_t i = at + 2;
        uint32_t cp = 0;
        ASSERT_TRUE(decode_utf8(listing, i, cp));
        if (cp == ' ' || byte == 0x7E) continue;  // the notes below the table
        const CharMapping m = charmap_lookup(cp);
        ASSERT_EQ(m.bytes.size(), 1u) << code_point_name(cp);
        EXPECT_EQ(static_cast<uint8_t>(m.bytes[0]), byte) << code_point_name(cp);
        ++listed;
    }
    EXPECT_GT(listed, 200u);
    EXPECT_NE(listing.find("U+2014 \xE2\x80\x94  ->  --"), std::string::npos);
}

// Each kind of stand-in is one warning, at its first place, with a count;
// a character without a place is an error at its own.
TEST(CharMap, StandInsAreCountedPerKind) {
    Manuscript m;
    std::vector<std::string> messages;
    EXPECT_FALSE(parse_manuscript("ok\nsay \xE2\x80\x9Chi\xE2\x80\x9D \xE2\x80\x94 x\n\xE2\x80\x98q\xE2\x80\x99 \xE2\x9C\x88\n",
                                  "m.txt", m, messages));
    const std::vector<std::string> expected = {
        "m.txt:2:5: warning: typographic quotes written as \" and ' (4 times, the first here)",
        "m.txt:2:10: warning: hyphens and dashes written as - and -- (1 time, the first here)",
        "m.txt:3:5: error: character U+2708 is not in code page 437 and has no stand-in (octavo-bind --charset lists "
        "them)",
    };
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(m.lines[1].text, "say \"hi\" -- x");
}

}  // namespace
