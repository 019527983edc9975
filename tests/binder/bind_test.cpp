// Binding: the image a manuscript becomes, read back through the line
// decoder; the encoder's choices; packing into areas; unbinding.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "binder/encode.h"
#include "image/book.h"
#include "tests/support/book_builder.h"

namespace {

// Binds under the name "t.txt" and expects success. Only messages containing ": error: " fail the
// test, so warnings pass. The image is returned even after a failed bind, so the calling test
// keeps running.
std::unique_ptr<BookImage> bind_or_fail(const std::string& text, BindStats* stats = nullptr) {
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> errors;
    EXPECT_TRUE(bind_manuscript(text, "t.txt", *image, errors, stats));
    for (const std::string& e : errors)
        if (e.find(": error: ") != std::string::npos) ADD_FAILURE() << e;
    return image;
}

// image_use makes this image the one fetch_line reads, and it stays selected after the call; later
// bare fetch_line calls rely on that. With raw set, the style bytes are kept (bold reads as
// 06h…05h); without it they are dropped.
std::vector<std::string> all_lines(BookImage& image, bool raw) {
    image_use(&image);
    std::vector<std::string> out;
    for (LineNumber n = 1; n <= image.header.line_count; ++n) out.push_back(fetch_line(n, raw).str());
    return out;
}

// A manuscript with every kind of line the binder knows.
const char kFeatureBook[] =
    "@title Feature {{book}\n"
    "@banner \xE2\x95\x94\xE2\x95\x90 banner\n"
    "@info info line\n"
    "@colours 5\n@margin 2\n@menu-style 2\n@output file\n"
    "@section First\n"
    "Plain words, the words of the book, the words again.\n"
    "{b}bold{/b} {i}italic{/i} {u}under{/u} and ~tilde~\n"
    "\tTabbed\tline\n"
    "-C-screen only\n"
    "[X:prog -a b]run the program\n"
    "@@at sign\n"
    "\xE2\x98\xBA smile at the start, \xC3\xA9t\xC3\xA9 \xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n"
    "{ff}\n"
    "@section Second\n"
    "{x00}{xFF}{xC8} {{brace}\n"
    "\n"
    "[X:\xC3\xA9 x]accented program\n";

// Both encode settings must give the same lines. The expected list shows what binding does: @@
// becomes @, {{ becomes {, each tab becomes eight spaces, {ff} becomes 0Ch, {xNN} becomes that
// byte, and UTF-8 is mapped to code page 437 (é to 82h, ─ to C4h). The @section lines are not book
// lines, so the book has 11 lines.
TEST(Bind, LinesReadBackThroughTheDecoder) {
    for (const char* encode : {"@encode on\n", "@encode off\n"}) {
        auto image = bind_or_fail(std::string(encode) + kFeatureBook);
        const std::vector<std::string> raw = all_lines(*image, true);
        const std::vector<std::string> expected = {
            "Plain words, the words of the book, the words again.",
            "\x06"
            "bold\x05 \x10italic\x11 \x03under\x04 and ~tilde~",
            "        Tabbed        line",
            "-C-screen only",
            "[X:prog -a b]run the program",
            "@at sign",
            "\x01 smile at the start, \x82t\x82 \xC4\xC4\xC4",
            "\x0C",
            std::string(1, '\0') + "\xFF\xC8 {brace}",
            "",
            "[X:\x82 x]accented program",
        };
        EXPECT_EQ(raw, expected) << encode;
        EXPECT_EQ(all_lines(*image, false)[1], "bold italic under and ~tilde~");
        EXPECT_EQ(fetch_line(12, true).str(), "");
    }
}

TEST(Bind, HeaderFields) {
    auto image = bind_or_fail(kFeatureBook);
    const BookHeader& h = image->header;
    EXPECT_EQ(h.title.str(), "Feature {book}");
    EXPECT_EQ(h.title.chars[20], 0x49);  // filler after the text
    EXPECT_EQ(h.banner_count, 1);
    EXPECT_EQ(h.banner_lines[0].str(), "\xC9\xCD banner");
    EXPECT_EQ(h.info_count, 1);
    EXPECT_EQ(h.info_lines[0].str(), "info line");
    EXPECT_EQ(h.colour_scheme, 5);
    EXPECT_EQ(h.left_margin, 2);
    EXPECT_EQ(h.menu_style, 2);
    EXPECT_EQ(h.output_rights, 2);
    EXPECT_EQ(h.encoded, 1);
    EXPECT_EQ(+h.line_count, 11);
    EXPECT_EQ(h.section_count, 2);
    EXPECT_EQ(h.section_start_count, 2);
    EXPECT_EQ(h.section_titles[1].str(), "Second");
    EXPECT_EQ(+h.section_starts[0], 1);
    EXPECT_EQ(+h.section_starts[1], 9);
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(+h.area_last_line[k], 11);
    EXPECT_EQ(+h.area_last_line[6], 0);
}

// The stored bytes of line n.
std::string stored(const BookImage& image, LineNumber n) {
    // Selects the area holding line n, starts at the line's offset within that area, and reads up
    // to the CR that ends each stored line.
    image_use(const_cast<BookImage*>(&image));
    select_area(n);
    const uint8_t* p = current_area + image.header.line_offsets[n - 1];
    return std::string(reinterpret_cast<const char*>(p),
                       std::strchr(reinterpret_cast<const char*>(p), '\r') - reinterpret_cast<const char*>(p));
}

TEST(Bind, PrefixesAndMarkersAreStoredAsThemselves) {
    auto image = bind_or_fail(kFeatureBook);
    EXPECT_EQ(stored(*image, 4).substr(0, 3), "-C-");
    EXPECT_EQ(stored(*image, 5).substr(0, 13), "[X:prog -a b]");
    // A program name the encoded line cannot hold literally: plain marker.
    EXPECT_EQ(stored(*image, 11), "\x01[X:\x82 x]accented program");
    // Text starting with byte 01h: never a bare 01h at the start.
    const std::string smile = stored(*image, 7);
    EXPECT_TRUE(smile[0] != '\x01' || smile[1] == '\x01');

    auto plain = bind_or_fail(std::string("@encode off\n") + kFeatureBook);
    EXPECT_EQ(stored(*plain, 7)[0], '\x01');  // an ordinary character there
    EXPECT_EQ(stored(*plain, 11), "[X:\x82 x]accented program");
}

// 200 similar lines give the encoder repeats to build entries from. Every entry is 1 to 6 bytes
// long and holds only bytes fragment_byte_ok accepts, and more than ten entries span several
// bytes.
TEST(Bind, FragmentsHoldOnlyBytesThatMeanTheSameInside) {
    std::string text = "@title t\n";
    for (int i = 0; i < 200; ++i)
        text += "{b}the{/b} \t~quick~ {ff}brown {u}fox{/u}\xE2\x94\x80\xE2\x94\x80 jumps {i}over{/i} " +
                std::to_string(i) + "\n";
    auto image = bind_or_fail(text);
    int used = 0;
    for (const FragmentEntry& e : image->fragments) {
        ASSERT_GE(e.length, 1);
        ASSERT_LE(e.length, 6);
        for (int i = 0; i < e.length; ++i) EXPECT_TRUE(fragment_byte_ok(e.chars[i])) << int(e.chars[i]);
        used += e.length > 1;
    }
    EXPECT_GT(used, 10);
    // Box-drawing characters reach an encoded line through a fragment.
    EXPECT_NE(stored(*image, 1)[0], '\x01');
    EXPECT_EQ(fetch_line(200, false).str(),
              "the         ~quick~ \x0C"
              "brown fox\xC4\xC4 jumps over 199");
}

// Entry 0 is written as 7Fh and entry 1 as 80h. For "abcd", "a" plus "bcd" costs two bytes.
TEST(Encoder, ParseIsOptimalNotGreedy) {
    // Longest match first would take "ab", then "c" and "d": three bytes.
    EXPECT_EQ(encode_line("abcd", {"ab", "bcd"}), std::string("a\x80"));
    // A line that cannot be stored encoded at all, and one that is shorter plain.
    EXPECT_EQ(encode_line("\xC8", {}), "\x01\xC8");
    // With the table {"\xC8"}, "x\xC8" is stored as two bytes, "x" and code 7Fh, with no plain
    // marker.
    EXPECT_EQ(encode_line("x\xC8", {"\xC8"}), "x\x7F");
    EXPECT_EQ(encode_line("\x01"
                          "a",
                          {}),
              "\x01\x01"
              "a");
    EXPECT_EQ(encode_line("\x01"
                          "a",
                          {"\x01"}),
              "\x7F"
              "a");
}

// Leaving one entry out, the cost restarted from its first place in the
// line equals the cost parsed from the start, for every entry of a table
// and every place it may first occur (a fragment reaching across the
// restart point included).
TEST(Encoder, CostWithoutAnEntryRestartsAtItsFirstPlace) {
    // The entries overlap ("ab", "abcdef", "fab"), so the cheapest parse can change when one is
    // removed.
    const std::vector<std::string> table = {"ab", "bcd", "abcdef", "ef", "e", "cd", "\xC8", "fab"};
    FragmentTrie trie;
    trie_build(trie, table);
    std::vector<uint32_t> all, scratch, direct;
    for (const std::string line : {"abcdefabcdef", "xxabcdxefab", "[X:p]abcd ef",
                                   "fabcd\xC8"
                                   "ef",
                                   "-C-efab"}) {
        line_cost(line, trie, kNoFragment, all);
        for (std::size_t e = 0; e < table.size(); ++e) {
            // Before an entry's first occurrence the parse cannot use it, so the costs in `all`
            // still hold there. An entry absent from the line gives npos, which is clamped to the
            // line length, so the restart point is the end of the line.
            const std::size_t first = std::min(line.find(table[e]), line.size());
            EXPECT_EQ(line_cost_from(line, trie, static_cast<int>(e), all.data(), first, scratch),
                      line_cost(line, trie, static_cast<int>(e), direct))
                << line << " without " << table[e];
        }
    }
}

TEST(Bind, EncodedBookIsSmallerThanPlain) {
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "It was the best of times, it was the worst of times, line " + std::to_string(i) + "\n";
    BindStats stats;
    bind_or_fail(text, &stats);
    EXPECT_EQ(stats.lines, 300u);
    // The 300 lines repeat most of their words, so encoding must store them in under half their
    // plain bytes. All of them fit in one area, so area 0 holds every stored byte.
    EXPECT_LT(stats.stored_bytes * 2, stats.plain_bytes);
    EXPECT_EQ(stats.area_bytes[0], stats.stored_bytes);
    BindStats off;
    bind_or_fail("@encode off\n" + text, &off);
    EXPECT_EQ(off.stored_bytes, off.plain_bytes);
}

// Lines of 120 distinct characters each, stored plain: 121 bytes a line,
// 533 lines to an area.
std::string wide_lines(int count, int width) {
    std::string text = "@encode off\n";
    for (int i = 0; i < count; ++i) {
        std::string line = std::to_string(i) + ":";
        line.resize(static_cast<std::size_t>(width), static_cast<char>('a' + i % 26));
        text += line + "\n";
    }
    return text;
}

TEST(Bind, LinesArePackedIntoAreasInOrder) {
    auto image = bind_or_fail(wide_lines(600, 120));
    const BookHeader& h = image->header;
    EXPECT_EQ(+h.area_last_line[0], 533);
    for (std::size_t k = 1; k < 6; ++k) EXPECT_EQ(+h.area_last_line[k], 600);
    EXPECT_EQ(+h.area_last_line[6], 0);
    EXPECT_EQ(+h.line_offsets[533], 0);  // line 534 opens area 2
    EXPECT_EQ(image->areas[0].bytes[533 * 121 - 1], '\r');
    // The 533rd line ends with its CR at byte 64492. Every byte after it, up to kAreaSize, is a
    // space.
    for (std::size_t i = 533 * 121; i < kAreaSize; ++i) ASSERT_EQ(image->areas[0].bytes[i], ' ');
    image_use(image.get());
    EXPECT_EQ(fetch_line(533, false).str().substr(0, 4), "532:");
    EXPECT_EQ(fetch_line(534, false).str().substr(0, 4), "533:");
}

TEST(Bind, SixAreasAndNoMore) {
    // 255 characters and a CR: 252 lines to an area, 1512 in the book.
    auto image = bind_or_fail(wide_lines(1512, 255));
    const BookHeader& h = image->header;
    EXPECT_EQ(+h.area_last_line[4], 1260);
    EXPECT_EQ(+h.area_last_line[5], 1512);
    EXPECT_EQ(+h.area_last_line[6], 0);
    image_use(image.get());
    EXPECT_EQ(fetch_line(1512, false).str().substr(0, 5), "1511:");

    auto too_big = std::make_unique<BookImage>();
    std::vector<std::string> errors;
    EXPECT_FALSE(bind_manuscript(wide_lines(1514, 255), "big.txt", *too_big, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 15), "big.txt:1514:1:");
    EXPECT_NE(errors[0].find("512 bytes"), std::string::npos) << errors[0];
}

TEST(Bind, SameManuscriptSameBytes) {
    auto a = bind_or_fail(kFeatureBook);
    auto b = bind_or_fail(kFeatureBook);
    // Comparing the whole image byte for byte covers filler and unused areas as well as the lines.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), sizeof(BookImage)), 0);
}

TEST(Unbind, BindUnbindBindGivesTheSameImage) {
    for (const char* encode : {"@encode on\n", "@encode off\n"}) {
        auto first = bind_or_fail(std::string(encode) + kFeatureBook);
        const std::string manuscript = unbind_book(*first);
        auto second = bind_or_fail(manuscript);
        // Unbinding must write back every choice, the encode setting included, so that rebinding
        // gives the same bytes. Unbinding the second image must then give the same manuscript text
        // again.
        EXPECT_EQ(std::memcmp(first.get(), second.get(), sizeof(BookImage)), 0) << manuscript;
        EXPECT_EQ(unbind_book(*second), manuscript);
    }
}

TEST(Unbind, ForeignTableKeepsEveryLineText) {
    // A book whose table the binder did not choose (but one that keeps to
    // the bytes a fragment may hold): a code in a line, and header texts
    // with bytes that need escapes.
    auto image = bind_or_fail("@encode off\n@title a{{b\nwords here\nsecond\n@section S\nthird\n");
    BookHeader& h = image->header;
    // The book is marked encoded although it was bound plain. The title gets bytes 00h, 0Dh and
    // FFh, which need escapes in a manuscript.
    h.encoded = 1;
    h.title.assign(std::string("t\x00\x0D\xFF", 4));
    FragmentEntry& e = image->fragments[0xC8 - kFirstFragmentCode];
    e.length = 3;
    std::memcpy(e.chars, "\x01\xC8\xFF", 3);
    // The first stored byte of area 0 becomes code C8h, which now expands to 01h C8h FFh.
    image->areas[0].bytes[0] = 0xC8;

    // Both readings are taken from the altered image before rebinding, because all_lines then
    // selects the new image.
    const std::vector<std::string> raw = all_lines(*image, true);
    const std::vector<std::string> plain = all_lines(*image, false);
    auto again = bind_or_fail(unbind_book(*image));
    EXPECT_EQ(all_lines(*again, true), raw);
    EXPECT_EQ(all_lines(*again, false), plain);
    EXPECT_EQ(again->header.title.str(), h.title.str());
    EXPECT_EQ(+again->header.section_starts[0], 3);
}

TEST(MakeBook, BindsSmallBooksQuickly) {
    auto image = make_book("@section A\none\n@section B\ntwo\n");
    EXPECT_EQ(image->header.section_count, 2);
    image_use(image.get());
    EXPECT_EQ(fetch_line(2, false).str(), "two");
}

}  // namespace
