// The line decoder and area selection on hand-made images: the stored bytes
// are laid out here byte by byte, so the tests do not depend on the binder.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "image/book.h"

namespace {

// An image with the given stored lines, packed into areas as `last_lines`
// (area_last_line words) says; every area blank-filled.
struct HandBook {
    std::unique_ptr<BookImage> image = std::make_unique<BookImage>();

    // Fills the image in place: every area gets its lines back to back, each ended by a 0Dh, in
    // the area whose last-line word first reaches the line's number. An empty `last_lines` puts
    // all six words at the line count, so every line lands in the first area.
    HandBook(bool encoded, const std::vector<std::string>& lines, std::vector<uint16_t> last_lines = {}) {
        // Zeroing first leaves the section starts and every fragment not set below at zero; the
        // areas are then blank-filled so bytes after the last 0Dh are blanks.
        std::memset(image.get(), 0, sizeof(BookImage));
        for (TextBlock& a : image->areas) std::memset(a.bytes, 0x20, kAreaSize);
        BookHeader& h = image->header;
        h.encoded = encoded ? 1 : 0;
        h.line_count = static_cast<uint16_t>(lines.size());
        if (last_lines.empty()) last_lines.assign(6, h.line_count);
        for (std::size_t k = 0; k < last_lines.size(); ++k) h.area_last_line[k] = last_lines[k];
        std::size_t area = 0, offset = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            while (area < 5 && i + 1 > h.area_last_line[area]) {
                ++area;
                offset = 0;
            }
            // The offset restarts at 0 in each new area, so an area's first line is stored at its
            // start.
            h.line_offsets[i] = static_cast<uint16_t>(offset);
            std::memcpy(image->areas[area].bytes + offset, lines[i].data(), lines[i].size());
            offset += lines[i].size();
            image->areas[area].bytes[offset++] = 0x0D;
        }
        // These codes match the bytes C8h, 7Fh and FEh of the tests' lines; the last fragment is
        // six characters long, which the 255-character test relies on.
        set_fragment(200, "frag");
        set_fragment(127, "A");
        set_fragment(254, "zzzzzz");
        // Handed to the decoder only once every byte is in place.
        image_use(image.get());
    }
    void set_fragment(uint8_t code, const std::string& text) {
        // The table starts at kFirstFragmentCode, so a code's entry is its distance from that
        // code.
        FragmentEntry& e = image->fragments[code - kFirstFragmentCode];
        e.length = static_cast<uint8_t>(text.size());
        std::memcpy(e.chars, text.data(), text.size());
    }
};

// Converts the decoded line so the checks can compare it with literals.
std::string fetch(LineNumber line, bool raw) { return fetch_line(line, raw).str(); }

TEST(FetchLine, ExpandsFragmentsOnlyInUnmarkedLinesOfEncodedBooks) {
    const std::string codes = "x\xC8y\x7F\xFE\xFF";
    {
        HandBook b(true, {codes, "\x01" + codes, "\x01", "", "\x01\x01-C-"});
        EXPECT_EQ(fetch(1, false), "xfragyAzzzzzz\xFF");
        EXPECT_EQ(fetch(2, false), codes);  // plain marker: bytes are characters
        EXPECT_EQ(fetch(3, false), "");
        EXPECT_EQ(fetch(4, false), "");
        EXPECT_EQ(fetch(5, true), "\x01-C-");  // only the first 01h is the marker
    }
    {
        // In an unencoded book neither the fragment codes nor the 01h have any meaning, so both
        // lines come back byte for byte.
        HandBook b(false, {codes, "\x01" + codes});
        EXPECT_EQ(fetch(1, false), codes);
        EXPECT_EQ(fetch(2, false), "\x01" + codes);
    }
}

TEST(FetchLine, RawKeepsAttributeSwitchesAndNotRawDropsThem) {
    HandBook b(true, {"a\x03"
                      "b\x04"
                      "c\x05"
                      "d\x06"
                      "e\x10"
                      "f\x11"
                      "g\x0C"
                      "h~i\x02\x1F"});
    EXPECT_EQ(fetch(1, true),
              "a\x03"
              "b\x04"
              "c\x05"
              "d\x06"
              "e\x10"
              "f\x11"
              "g\x0C"
              "h~i\x02\x1F");
    // Only 03h to 06h, 10h and 11h drop; 0Ch, 02h and 1Fh stay as characters.
    EXPECT_EQ(fetch(1, false), "abcdefg\x0Ch~i\x02\x1F");
}

TEST(FetchLine, TabsAreEightBlanksAnywhere) {
    HandBook b(true, {"\tx", "abc\t", "\t\t"});
    EXPECT_EQ(fetch(1, false), std::string(8, ' ') + "x");
    EXPECT_EQ(fetch(2, false), "abc" + std::string(8, ' '));
    // Tab expansion happens in raw mode too.
    EXPECT_EQ(fetch(3, true), std::string(16, ' '));
}

TEST(FetchLine, PrefixesStayInTheResult) {
    HandBook b(true, {"-C-screen", "\x01-C-plain", "[X:prog a]text"});
    EXPECT_EQ(fetch(1, false), "-C-screen");
    EXPECT_EQ(fetch(2, false), "-C-plain");
    EXPECT_EQ(fetch(3, true), "[X:prog a]text");
}

TEST(FetchLine, LinesPastTheEndAreEmpty) {
    HandBook b(true, {"one", "two"});
    EXPECT_EQ(fetch(2, false), "two");
    EXPECT_EQ(fetch(3, false), "");
    EXPECT_EQ(fetch(65535, true), "");
}

TEST(FetchLine, ResultStopsAt255Characters) {
    // 45 fragments of six characters and a tab: far more than 255.
    std::string line(45, '\xFE');
    line += "\t";
    HandBook b(true, {line, std::string(300, 'q')});
    // 45 fragments of six characters plus an eight-blank tab make 278 characters, which are cut to
    // the first 255.
    EXPECT_EQ(fetch(1, false), std::string(255, 'z'));
    EXPECT_EQ(fetch(2, false), std::string(255, 'q'));
}

TEST(FetchLine, LineWithoutCarriageReturnStopsAtTheAreaEnd) {
    HandBook b(false, {"x"});
    std::memset(b.image->areas[0].bytes, 'k', kAreaSize);
    // No 0Dh is found in the last three bytes, so the line ends at the area's end after exactly
    // three characters.
    b.image->header.line_offsets[0] = static_cast<uint16_t>(kAreaSize - 3);
    EXPECT_EQ(fetch(1, false), "kkk");
    b.image->header.line_offsets[0] = 0xFFFF;  // past the area altogether
    EXPECT_EQ(fetch(1, false), "");
}

TEST(SelectArea, ThresholdsChooseTheArea) {
    // Lines 1-2 in area 1, 3 in area 2, 4-5 in area 3, 6 in area 6.
    HandBook b(false, {"a1", "a2", "b3", "c4", "c5", "f6"}, {2, 3, 5, 5, 5, 6, 0});
    EXPECT_EQ(select_area(2), 2);
    EXPECT_EQ(current_area, b.image->areas[0].bytes);
    EXPECT_EQ(select_area(3), 3);
    EXPECT_EQ(current_area, b.image->areas[1].bytes);
    select_area(5);
    EXPECT_EQ(current_area, b.image->areas[2].bytes);
    EXPECT_EQ(fetch(3, false), "b3");  // first line of an area is at offset 0
    EXPECT_EQ(fetch(5, false), "c5");
}

TEST(SelectArea, PastTheFifthThresholdIsAreaSixWhateverTheLaterWords) {
    HandBook b(false, {"a", "b"}, {1, 1, 1, 1, 1, 1, 1});
    b.image->header.area_last_line[5] = 1;      // smaller than the line
    b.image->header.area_last_line[6] = 60000;  // and a large seventh word
    std::memcpy(b.image->areas[5].bytes, "six\r", 4);
    b.image->header.line_offsets[1] = 0;
    select_area(2);
    EXPECT_EQ(current_area, b.image->areas[5].bytes);
    EXPECT_EQ(fetch(2, false), "six");
}

TEST(SectionHolding, LastStartNotAfterTheLine) {
    HandBook b(false, {"1", "2", "3", "4", "5", "6"});
    const BookHeader& h = b.image->header;
    EXPECT_EQ(section_holding(h, 3, 0), 0u);  // no sections
    b.image->header.section_starts[0] = 2;
    b.image->header.section_starts[1] = 4;
    b.image->header.section_starts[2] = 6;
    EXPECT_EQ(section_holding(h, 1, 2), 1u);  // before the first start
    EXPECT_EQ(section_holding(h, 3, 2), 1u);
    EXPECT_EQ(section_holding(h, 4, 2), 2u);
    EXPECT_EQ(section_holding(h, 6, 2), 2u);  // the last counted section runs to the end
    EXPECT_EQ(section_holding(h, 6, 3), 3u);
    EXPECT_EQ(section_holding(h, 6, 1), 1u);
}

TEST(LineFormat, HiddenPrefixOfEachKindOfLine) {
    struct Case {
        std::string_view text;
        std::size_t hidden;
    };
    // The hidden part is "-C-", or "[X:" through the first "]", or the whole rest when no bracket
    // follows; either form counts only at the very start.
    const Case cases[] = {
        {"-C-shown", 3}, {"[X:prog a b]text", 12},
        {"[X:  ]", 6},   {"[X:prog", 7},
        {"[X:", 3},      {"x-C-", 0},
        {"-C", 0},       {"[X]", 0},
        {"", 0},         {"-C-[X:a]", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(hidden_prefix_length(c.text), c.hidden) << c.text;
    EXPECT_TRUE(is_screen_only_line("-C-"));
    EXPECT_FALSE(is_screen_only_line(" -C-"));
    EXPECT_TRUE(is_program_text("[X:a]"));
    EXPECT_FALSE(is_program_text("[x:a]"));
}

TEST(LineFormat, ProgramReferenceRunsFromAfterTheBlanksToTheBracket) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"[X:  prog.exe /a]Run", "prog.exe /a"},
        {"[X:]text", ""},
        {"[X:   ]", ""},
        {"[X: prog", "prog"},
        {"[X:a]b]", "a"},
        {"text [X:a]", ""},
    };
    for (const auto& [text, reference] : cases) EXPECT_EQ(program_reference(text), reference) << text;
}

TEST(LinkedBook, DefaultImageIsOneEmptyLine) {
    image_init();
    // Unary plus promotes the 16-bit count so it compares and prints as a number.
    EXPECT_EQ(+book->header.line_count, 1);
    EXPECT_EQ(fetch(1, true), "");
    // The single empty line is one 0Dh, followed by the blank fill.
    EXPECT_EQ(book->areas[0].bytes[0], 0x0D);
    EXPECT_EQ(book->areas[0].bytes[1], 0x20);
    EXPECT_EQ(current_area, book->areas[0].bytes);
}

}  // namespace
