// The manuscript reader: directives, escapes, code page 437, and one
// message per fault with its place in the file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "binder/binder.h"

namespace {

// A manuscript read without errors (warnings are left to the tests that
// look for them).
Manuscript parse_ok(const std::string& text) {
    Manuscript m;
    std::vector<std::string> messages;
    EXPECT_TRUE(parse_manuscript(text, "m.txt", m, messages));
    for (const std::string& e : messages)
        if (e.find(": error: ") != std::string::npos) ADD_FAILURE() << e;
    return m;
}

// The messages of a manuscript that reads without errors.
std::vector<std::string> warnings_of(const std::string& text) {
    Manuscript m;
    std::vector<std::string> messages;
    EXPECT_TRUE(parse_manuscript(text, "m.txt", m, messages));
    return messages;
}

TEST(Manuscript, SettingsAndTexts) {
    Manuscript m = parse_ok(
        "@title My Book\n"
        "@banner First\n@banner  Second\n"
        "@info About\n"
        "@colours 18\n@margin 4\n@menu-style 3\n@output print\n@encode off\n"
        "text\n");
    EXPECT_EQ(m.title, "My Book");
    ASSERT_EQ(m.banners.size(), 2u);
    EXPECT_EQ(m.banners[1], " Second");  // one blank separates, the rest is text
    EXPECT_EQ(m.infos, std::vector<std::string>{"About"});
    EXPECT_EQ(m.colour_scheme, 18);
    EXPECT_EQ(m.left_margin, 4);
    EXPECT_EQ(m.menu_style, 3);
    EXPECT_EQ(m.output_rights, 1);
    EXPECT_FALSE(m.encode);

    Manuscript d = parse_ok("x\n");
    EXPECT_EQ(d.colour_scheme, 0);
    EXPECT_EQ(d.left_margin, 0);
    EXPECT_EQ(d.menu_style, 1);
    EXPECT_EQ(d.output_rights, 3);
    EXPECT_TRUE(d.encode);
}

TEST(Manuscript, LinesSectionsAndLineEnds) {
    Manuscript m = parse_ok("intro\r\n@section One\r\nfirst\n\n@section Two\n@@home\nlast");
    ASSERT_EQ(m.lines.size(), 5u);
    EXPECT_EQ(m.lines[0].text, "intro");  // CR LF ends a line too
    EXPECT_EQ(m.lines[2].text, "");
    EXPECT_EQ(m.lines[3].text, "@home");
    EXPECT_EQ(m.lines[4].text, "last");  // no line end at the end of the file
    EXPECT_EQ(m.lines[3].source_line, 6u);
    ASSERT_EQ(m.sections.size(), 2u);
    EXPECT_EQ(m.sections[0].title, "One");
    EXPECT_EQ(m.sections[0].first_line, 2);
    EXPECT_EQ(m.sections[1].first_line, 4);
}

TEST(Manuscript, EscapesAndCodePage) {
    Manuscript m = parse_ok(
        "{b}B{/b}{i}I{/i}{u}U{/u}{ff}{x00}{xfF}{{}\t~\n"
        "-C-screen\n[X:prog a b]run it\n"
        "\xC2\xA7 \xE2\x86\x91 \xE2\x98\xBA \xE2\x94\x80\xE2\x95\x90 \xC3\xA9 \xE2\x8C\x82\n");
    EXPECT_EQ(m.lines[0].text, std::string("\x06"
                                           "B\x05\x10I\x11\x03U\x04\x0C",
                                           10) +
                                   std::string(1, '\0') + "\xFF{}\t~");
    EXPECT_EQ(m.lines[1].text, "-C-screen");
    EXPECT_EQ(m.lines[2].text, "[X:prog a b]run it");
    // section sign, up arrow, face, box lines, e acute, house
    EXPECT_EQ(m.lines[3].text, "\x15 \x18 \x01 \xC4\xCD \x82 \x7F");
}

struct ErrorCase {
    const char* manuscript;
    const char* place;    // "LINE:COLUMN"
    const char* message;  // part of the message
};

class ManuscriptErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ManuscriptErrors, ReportsFaultWithItsPlace) {
    const ErrorCase& c = GetParam();
    Manuscript m;
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_manuscript(c.manuscript, "m.txt", m, errors));
    ASSERT_FALSE(errors.empty());
    const std::string expected_start = std::string("m.txt:") + c.place + ": error: ";
    EXPECT_EQ(errors[0].substr(0, expected_start.size()), expected_start) << errors[0];
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
}

const std::string k31(31, 'T');
const std::string k41(41, 'B');
const std::string k59(59, 'I');
const std::string k256(256, 'x');
const std::string kTabs = std::string(32, '\t');  // 256 columns
const std::string kTitle31 = "@title " + k31 + "\nx\n";
const std::string kBanner41 = "@banner " + k41 + "\nx\n";
const std::string kInfo59 = "@info " + k59 + "\nx\n";
const std::string kSection41 = "@section " + k41 + "\nx\n";
const std::string kLong = "ok\n" + k256 + "\n";
const std::string kTabbed = kTabs + "\n";
const std::string kFourBanners = "@banner a\n@banner b\n@banner c\n@banner d\nx\n";
const std::string kElevenInfos = [] {
    std::string s;
    for (int i = 0; i < 11; ++i) s += "@info i\n";
    return s + "x\n";
}();
const std::string kSections57 = [] {
    std::string s;
    for (int i = 0; i < 57; ++i) s += "@section s\nline\n";
    return s;
}();
const std::string kLines16801 = [] {
    std::string s;
    for (int i = 0; i < 16801; ++i) s += "l\n";
    return s;
}();

INSTANTIATE_TEST_SUITE_P(
    Table, ManuscriptErrors,
    ::testing::Values(
        ErrorCase{kTitle31.c_str(), "1:8", "at most 30"}, ErrorCase{kBanner41.c_str(), "1:9", "at most 40"},
        ErrorCase{kInfo59.c_str(), "1:7", "at most 58"}, ErrorCase{kSection41.c_str(), "1:10", "at most 40"},
        ErrorCase{kFourBanners.c_str(), "4:1", "at most 3"}, ErrorCase{kElevenInfos.c_str(), "11:1", "at most 10"},
        ErrorCase{kSections57.c_str(), "113:1", "at most 56"},
        ErrorCase{kLines16801.c_str(), "16801:1", "at most 16800"}, ErrorCase{kLong.c_str(), "2:1", "expands to 256"},
        ErrorCase{kTabbed.c_str(), "1:1", "expands to 256"},
        ErrorCase{"x\n@title late\n", "2:1", "before the first text line"},
        ErrorCase{"@title a\n@title b\nx\n", "2:1", "given twice"},
        ErrorCase{"@colour 3\nx\n", "1:2", "unknown directive @colour"},
        ErrorCase{"@colours 19\nx\n", "1:10", "0 to 18"}, ErrorCase{"@colours x\nx\n", "1:10", "0 to 18"},
        ErrorCase{"@margin 81\nx\n", "1:9", "0 to 80"}, ErrorCase{"@menu-style 0\nx\n", "1:13", "1 to 3"},
        ErrorCase{"@output printer\nx\n", "1:9", "none, print, file or both"},
        ErrorCase{"@encode yes\nx\n", "1:9", "on or off"}, ErrorCase{"ab{bold}c\n", "1:3", "unknown escape {bold}"},
        ErrorCase{"ab{x0D}\n", "1:3", "0Dh"}, ErrorCase{"a { b\n", "1:3", "write {{"},
        ErrorCase{"caf\xC3\n", "1:4", "invalid UTF-8"},
        ErrorCase{"x\xE2\x9C\x88y\n", "1:2", "U+2708 is not in code page 437 and has no stand-in"},
        ErrorCase{"\xE2\x99\xA5 heart\n", "1:1", "byte 03h"}, ErrorCase{"\xE2\x99\xAA note\n", "1:1", "byte 0Dh"},
        ErrorCase{"\xE2\x97\x8B circle\n", "1:1", "byte 09h"},
        ErrorCase{"bell\x07\n", "1:5", "control character U+0007"},
        ErrorCase{"cr\rx\n", "1:3", "carriage return alone"}, ErrorCase{"[X:prog no close\n", "1:1", "no ']'"},
        ErrorCase{"[X:]run\n", "1:4", "names no program"}, ErrorCase{"@@x\n[X:   ]run\n", "2:4", "names no program"},
        ErrorCase{"@titel T\nx\n", "1:2", "unknown directive @titel; did you mean @title?"},
        ErrorCase{"@Section A\nx\n", "1:2", "did you mean @section?"},
        ErrorCase{"@menustyle 2\nx\n", "1:2", "did you mean @menu-style?"},
        ErrorCase{"@infx a\nx\n", "1:2", "unknown directive @infx; did you mean @info?"},
        ErrorCase{"@inxx a\nx\n", "1:2", "unknown directive @inxx (write @@"},  // two edits: too far for four letters
        ErrorCase{"@section a\n@section b\nx\n", "1:1", "section has no lines"},
        ErrorCase{"x\n@section end\n", "2:1", "has no lines"}, ErrorCase{"@title only\n", "1:1", "no text lines"},
        ErrorCase{"", "1:1", "no text lines"}));

TEST(Manuscript, EveryFaultIsReported) {
    Manuscript m;
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_manuscript("{q}\nok\n\xE2\x9C\x88\n@zzz\n", "f", m, errors));
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].substr(0, 6), "f:1:1:");
    EXPECT_EQ(errors[1].substr(0, 6), "f:3:1:");
    EXPECT_EQ(errors[2].substr(0, 6), "f:4:2:");
}

TEST(Manuscript, MessagesComeInLineOrderOnePerEmptySection) {
    Manuscript m;
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_manuscript("@section A\n@section B\n{q}\n@zzz\n@section C\n", "f", m, errors));
    const std::vector<std::string> expected = {
        "f:1:1: error: section has no lines",
        "f:3:1: error: unknown escape {q}",
        "f:4:2: error: unknown directive @zzz (write @@ for a literal '@')",  // nothing near it
        "f:5:1: error: section has no lines",
    };
    EXPECT_EQ(errors, expected);
}

TEST(Manuscript, HighlightOpenAtLineEndIsAWarning) {
    Manuscript m;
    std::vector<std::string> messages;
    EXPECT_TRUE(parse_manuscript("{b}bold{/b} and {i}on\n{u}closed by any off{/i}\nx{x06}y\n", "f", m, messages));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].substr(0, 16), "f:1:17: warning:") << messages[0];
    EXPECT_NE(messages[0].find("{i}"), std::string::npos) << messages[0];
    EXPECT_EQ(messages[1].substr(0, 15), "f:3:2: warning:") << messages[1];
    EXPECT_EQ(m.lines.size(), 3u);  // the lines are kept

    // One warning for a highlight left open, where it was opened; the next
    // line starts plain.
    messages.clear();
    EXPECT_TRUE(parse_manuscript("plain\nab{b}left open\nplain again\n", "f", m, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 15), "f:2:3: warning:") << messages[0];
}

// A section with no title binds with an empty one (never the directive's
// own name), and the author is told where.
TEST(Manuscript, UntitledSectionIsAWarningAtItsLine) {
    for (const char* text : {"x\n@section\ny\n", "x\n@section   \ny\n"}) {
        Manuscript m;
        std::vector<std::string> messages;
        EXPECT_TRUE(parse_manuscript(text, "f", m, messages)) << text;
        ASSERT_EQ(messages.size(), 1u) << text;
        EXPECT_EQ(messages[0], "f:2:1: warning: section has no title; its row in the section menu is blank");
        ASSERT_EQ(m.sections.size(), 1u);
        EXPECT_EQ(m.sections[0].title.find_first_not_of(' '), std::string::npos) << m.sections[0].title;
        EXPECT_EQ(m.sections[0].first_line, 2);
    }
    // A bare @title binds an empty title, without a word.
    Manuscript m;
    std::vector<std::string> messages;
    EXPECT_TRUE(parse_manuscript("@title\nx\n", "f", m, messages));
    EXPECT_TRUE(messages.empty()) << messages[0];
    EXPECT_EQ(m.title.find_first_not_of(' '), std::string::npos) << m.title;
}

TEST(Manuscript, MessagesAreCappedOnHugeBrokenInput) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "\x01{?}\n";
    Manuscript m;
    std::vector<std::string> errors;
    EXPECT_FALSE(parse_manuscript(text, "f", m, errors));
    // Two errors a line: the first hundred are shown, the rest counted.
    ASSERT_EQ(errors.size(), 101u);
    EXPECT_EQ(errors[99].substr(0, 7), "f:50:2:") << errors[99];
    EXPECT_EQ(errors.back(), "f: error: too many errors; 9900 more are not shown");
}

// A "~" in a text line is the page-break mark: kept, and counted in one
// warning at its first place that says what it does. In a header text it
// is shown as it is and not counted.
TEST(Manuscript, TildeInTextIsKeptWithOneWarning) {
    const std::string text = "@title a~b\xE2\x99\xA5\nfirst\nhome ~/.profile\n~ and ~\n";
    const Manuscript m = parse_ok(text);
    EXPECT_EQ(m.lines[1].text, "home ~/.profile");
    EXPECT_EQ(m.title, "a~b\x03");  // a header text holds any glyph as it is
    const std::vector<std::string> messages = warnings_of(text);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 20), "m.txt:3:6: warning: ") << messages[0];
    EXPECT_NE(messages[0].find("3 times"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("printing starts a new page"), std::string::npos) << messages[0];
}

// With a left margin a line whose end lies past column 273 (the largest
// shift, 193, and the 80 columns of the screen) cannot be read to its end.
TEST(Manuscript, LineEndBeyondTheSidewaysKeysIsAWarning) {
    struct Case {
        int margin;
        std::string line;
        bool warned;
    };
    const Case cases[] = {
        {20, std::string(254, 'x'), true},
        {20, std::string(253, 'x'), false},
        {0, std::string(255, 'x'), false},
        {80, std::string(24, '\t') + "xx", true},  // 80 + 194 > 273
        {80, "-C-" + std::string(193, 'x'), false},  // the marker takes no column
        {80, "{b}" + std::string(193, 'x') + "{/b}~", false},  // nor do switches and "~"
    };
    for (const Case& c : cases) {
        const std::vector<std::string> messages =
            warnings_of("@margin " + std::to_string(c.margin) + "\nintro\n" + c.line + "\n");
        bool warned = false;
        for (const std::string& m : messages)
            if (m.starts_with("m.txt:3:1: warning: the end of this line can't be reached")) warned = true;
        EXPECT_EQ(warned, c.warned) << "margin " << c.margin << ", line of " << c.line.size();
    }
}

// The sample manual is printed as any book is, every byte raw: a line that
// reaches paper may hold no code below 20h but those the print run turns
// into commands or page breaks (the highlight switches, the form feed) and
// the tab it expands. Glyphs of the control range belong on -C- lines.
TEST(Manuscript, SampleManualSendsNoControlCodesToPaper) {
    std::ifstream in(OCTAVO_MANUAL, std::ios::binary);
    ASSERT_TRUE(in) << OCTAVO_MANUAL;
    std::stringstream text;
    text << in.rdbuf();
    Manuscript m = parse_ok(text.str());
    ASSERT_GT(m.lines.size(), 100u);
    auto paper_safe = [](uint8_t c) {
        return c >= 0x20 || c == '\t' || c == 0x0C || is_highlight_on(c) || is_highlight_off(c);
    };
    for (const ManuscriptLine& line : m.lines) {
        if (line.text.rfind("-C-", 0) == 0) continue;
        for (char ch : line.text)
            EXPECT_TRUE(paper_safe(static_cast<uint8_t>(ch)))
                << "manual line " << line.source_line << " holds code " << int(static_cast<uint8_t>(ch));
    }
}

}  // namespace
