// The plain-text reader: a file bound exactly as it reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "binder/binder.h"
#include "image/line_format.h"

namespace {

// Reads as plain text under the name "dir/notes.txt"; title overrides the name-derived title when
// set.
Manuscript read_text(const std::string& text, std::vector<std::string>& messages, bool ok = true,
                     const std::string& title = "") {
    SourceOptions options;
    options.format = SourceFormat::text;
    options.title = title;
    Manuscript m;
    EXPECT_EQ(read_plain_text(text, "dir/notes.txt", options, m, messages), ok);
    return m;
}

TEST(PlainText, EveryLineAsItReads) {
    std::vector<std::string> messages;
    // Directives and escapes are not interpreted. "\t" at column 1 moves to column 9 (8 blanks),
    // and "ab\t" fills to column 9 with 6 blanks. A last line with no line end is kept.
    Manuscript m = read_text("@title not a directive {b}\n\tcol 9\nab\tcd\n\fnext page\n\nend", messages);
    // The folder part of the path is dropped.
    EXPECT_EQ(m.title, "notes.txt");  // the file name
    ASSERT_EQ(m.lines.size(), 6u);
    EXPECT_EQ(m.lines[0].text, "@title not a directive {b}");
    EXPECT_EQ(m.lines[1].text, "        col 9");  // tabs to stops of 8
    EXPECT_EQ(m.lines[2].text, "ab      cd");
    EXPECT_EQ(m.lines[3].text, std::string(1, static_cast<char>(kFormFeed)) + "next page");
    EXPECT_EQ(m.lines[4].text, "");
    EXPECT_EQ(m.lines[5].text, "end");
    EXPECT_TRUE(m.sections.empty());
    EXPECT_TRUE(messages.empty());
}

// A tilde is text: it is shown as the wave and warned about once.
TEST(PlainText, TildeIsShownNotDropped) {
    std::vector<std::string> messages;
    Manuscript m = read_text("x\nhome ~/.profile, ~user\n", messages);
    // Both tildes are replaced, and one warning at the first (column 6) counts both.
    EXPECT_EQ(m.lines[1].text, "home \xF7/.profile, \xF7user");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 26), "dir/notes.txt:2:6: warning") << messages[0];
    EXPECT_NE(messages[0].find("2 times"), std::string::npos) << messages[0];
}

TEST(PlainText, TitleAndFaults) {
    std::vector<std::string> messages;
    Manuscript m = read_text("x\n", messages, true, "A title with more than thirty characters");
    // The given title is cut to its first 30 characters, with a warning saying so.
    EXPECT_EQ(m.title, "A title with more than thirty ");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("cut"), std::string::npos);

    messages.clear();
    // All three faults are reported from one read: a bell, 256 columns against 255, and a
    // character whose byte is reserved in a line.
    read_text("fine\nbell\x07\n" + std::string(256, 'x') + "\nok \xE2\x99\xA5\n", messages, false);
    const std::vector<std::string> expected = {
        "dir/notes.txt:2:5: error: control character U+0007",
        "dir/notes.txt:3:1: error: line is 256 characters wide; at most 255 fit",
        "dir/notes.txt:4:4: error: character U+2665 is the byte 03h, which has a meaning of its own in a line and "
        "cannot be written",
    };
    EXPECT_EQ(messages, expected);
}

// --from text and then --unbind give the text back, tabs expanded: every
// line of the unbound manuscript reads as the line of the text.
TEST(PlainText, RoundTripThroughABook) {
    // The first line looks like a directive and an escape, so the unbound manuscript must write it
    // so that parse_manuscript reads it back as text.
    const std::string text = "@home {x}\n\tindented\nna\xC3\xAFve caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\n\f\n";
    SourceOptions options;
    options.format = SourceFormat::text;
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> messages;
    ASSERT_TRUE(bind_source(text, "t.txt", options, *image, messages));
    Manuscript back;
    ASSERT_TRUE(parse_manuscript(unbind_book(*image), "u.txt", back, messages));
    Manuscript direct;
    ASSERT_TRUE(read_plain_text(text, "t.txt", options, direct, messages));
    // The trailing "\f\n" makes the fourth line.
    ASSERT_EQ(back.lines.size(), 4u);
    for (std::size_t i = 0; i < back.lines.size(); ++i) EXPECT_EQ(back.lines[i].text, direct.lines[i].text);
    EXPECT_EQ(back.lines[1].text, "        indented");
    // The title survives the round trip as the file name.
    EXPECT_EQ(back.title, "t.txt");
}

}  // namespace
