// The Markdown reader: the lines each element becomes, sections and the
// title, messages placed in the Markdown source, and real Markdown files
// from Debian packages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/prose_file.h"
#include "binder/binder.h"
#include "binder/markdown.h"
#include "image/line_format.h"
#include "platform/cp437.h"

namespace {

// A stored line as a reader of this test reads it: the highlight switches
// as their manuscript escapes, every other byte as its glyph.
std::string readable(const std::string& line) {
    // Turns a stored line back into readable text, so expected lines can be written with escapes
    // such as {b} and box-drawing characters like "─".
    std::string out;
    for (char ch : line) {
        const uint8_t b = static_cast<uint8_t>(ch);
        switch (b) {
            case kBoldOn: out += "{b}"; break;
            case kBoldOff: out += "{/b}"; break;
            case kItalicOn: out += "{i}"; break;
            case kItalicOff: out += "{/i}"; break;
            case kUnderlineOn: out += "{u}"; break;
            case kUnderlineOff: out += "{/u}"; break;
            // Every byte that is not a highlight switch, control-range bytes included, is turned
            // into its code-page glyph and written as UTF-8.
            default: append_utf8(out, cp437_to_unicode(b));
        }
    }
    return out;
}

// Headings up to section_level become sections (default 2: # and ##). Callers expecting errors
// pass ok = false.
Manuscript read_md(const std::string& text, std::vector<std::string>& messages, bool ok = true,
                   unsigned section_level = 2) {
    SourceOptions options;
    options.format = SourceFormat::markdown;
    options.section_level = section_level;
    Manuscript m;
    EXPECT_EQ(read_markdown(text, "f.md", options, m, messages), ok) << text;
    return m;
}

// Keeps only the readable text of each line; messages are discarded.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> messages;
    Manuscript m = read_md(text, messages);
    std::vector<std::string> out;
    for (const ManuscriptLine& l : m.lines) out.push_back(readable(l.text));
    return out;
}

struct LayoutCase {
    const char* what;
    std::string markdown;
    std::vector<std::string> lines;
};

// Sixteen four-letter words and fifteen blanks make 79 columns, so one copy fits a line of 80 and
// two force a wrap.
const std::string kLongWords = "word word word word word word word word word word word word word word word word";

const LayoutCase kCases[] = {
    {"a paragraph is reflowed to column 80; a hard break stays",
     "one\ntwo three " + kLongWords + " " + kLongWords + "  \nafter the break\n",
     {"one two three word word word word word word word word word word word word word",
      "word word word word word word word word word word word word word word word word",
      "word word word", "after the break"}},
    {"emphasis, strong and code spans are highlights; a nested one reopens the outer",
     "*e* **s *n* s** `c  d`\n",
     {"{i}e{/i} {b}s {i}n{/i}{b} s{/b} {u}c  d{/u}"}},
    {"a highlight wrapped onto the next line is closed and opened again",
     "**" + kLongWords + " " + kLongWords + "**\n",
     {"{b}word word word word word word word word word word word word word word word word{/b}",
      "{b}word word word word word word word word word word word word word word word word{/b}"}},
    {"a deeper heading is a highlighted line with a rule under it",
     "### Deep *one*\n\ntext\n",
     {"{b}Deep {i}one{/i}{b}{/b}", "────────", "", "text"}},
    {"a code block is kept line for line, tabs to stops of 8",
     "```sh\nab\tc\n\n  " + kLongWords + " " + kLongWords + "\n```\n",
     {"    ab      c", "    ", "      " + kLongWords + " " + kLongWords}},
    {"lists are nested by indent with a hanging indent; numbers line up",
     "- first item that is long enough to be wrapped onto a second line of the page here\n"
     "  - inner\n\n9. nine\n10. ten\n",
     {"  ∙ first item that is long enough to be wrapped onto a second line of the page",
      "    here", "      - inner", "", "   9. nine", "  10. ten"}},
    {"a loose list keeps a blank line between its items",
     "1) a\n\n2) b\n",
     {"  1) a", "", "  2) b"}},
    {"a block quote is indented with a bar",
     "> quoted\n> > deeper\n",
     {"│ quoted", "│", "│ │ deeper"}},
    {"a table is framed, each column as wide as its content, alignment honoured",
     "| L | C | R |\n|:--|:-:|--:|\n| a | bbb | c |\n| dddd | e | ff |\n",
     {"┌──────┬─────┬────┐", "│ {b}L{/b}    │  {b}C{/b}  │  {b}R{/b} │", "├──────┼─────┼────┤",
      "│ a    │ bbb │  c │", "│ dddd │  e  │ ff │", "└──────┴─────┴────┘"}},
    {"a thematic break is a rule", "a\n\n***\n",
     {"a", "", std::string() + [] {
          // The thematic break expands to 80 "─" characters, the full width of the line.
          std::string r;
          for (int i = 0; i < 80; ++i) r += "─";
          return r;
      }()}},
    {"links give their address unless the text is the address; images their alt text",
     "[site](http://x.org) <http://y.org> <me@z.org> ![a *b*](p.png)\n",
     {"site (http://x.org) http://y.org me@z.org [image: a b]"}},
    {"strikethrough is marked; HTML is dropped",
     "~~old~~ new<br>\n\n<div>\ngone\n</div>\n\nend\n",
     {"[-old-] new", "", "end"}},
    {"front matter is no text", "---\ntitle: x\n---\nbody\n", {"body"}},
};

TEST(Markdown, EachElementBecomesItsLines) {
    for (const LayoutCase& c : kCases) EXPECT_EQ(lines_of(c.markdown), c.lines) << c.what;
}

TEST(Markdown, TitleAndSections) {
    std::vector<std::string> messages;
    Manuscript m = read_md("intro\n\n# The Book\n\ntext\n\n## Part A\n\nmore\n\n### Deep\n\n## Part B\n\nend\n",
                           messages);
    EXPECT_EQ(m.title, "The Book");
    ASSERT_EQ(m.sections.size(), 3u);
    EXPECT_EQ(m.sections[0].title, "The Book");
    // Counted from 1: "intro" and a blank come before the heading, which is stored at index 2.
    EXPECT_EQ(m.sections[0].first_line, 3);  // the heading's own line
    EXPECT_EQ(readable(m.lines[2].text), "{b}The Book{/b}");
    // A level-1 heading is underlined with "═", as long as the 8 characters of "The Book".
    EXPECT_EQ(readable(m.lines[3].text), "════════");
    EXPECT_EQ(m.sections[1].title, "Part A");
    EXPECT_EQ(m.sections[2].title, "Part B");
    EXPECT_TRUE(messages.empty());

    // With section_level 3 the ### heading also becomes a section, giving three.
    Manuscript deeper = read_md("# T\n\n## A\n\n### B\n", messages, true, 3);
    EXPECT_EQ(deeper.sections.size(), 3u);

    // A title too long for the menu is cut, with a warning at the heading.
    Manuscript cut = read_md("x\n\n## " + std::string(45, 'H') + "\n\ny\n", messages);
    EXPECT_EQ(cut.sections[0].title, std::string(40, 'H'));
    // With no level-1 heading, the title falls back to the file name.
    EXPECT_EQ(cut.title, "f.md");  // no level-1 heading: the file name
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 20), "f.md:3:1: warning: s") << messages[0];
}

// Past the menu's 56 sections the deepest level is folded into the text.
TEST(Markdown, TooManySectionsFoldTheDeepestLevel) {
    std::string text = "# One\n\n";
    for (int i = 0; i < 60; ++i) text += "## Part " + std::to_string(i) + "\n\nx\n\n";
    text += "# Two\n\nend\n";
    std::vector<std::string> messages;
    Manuscript m = read_md(text, messages);
    ASSERT_EQ(m.sections.size(), 2u);
    EXPECT_EQ(m.sections[1].title, "Two");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].substr(0, 18), "f.md:3:1: warning:") << messages[0];
    EXPECT_NE(messages[0].find("level 2"), std::string::npos) << messages[0];
}

TEST(Markdown, MessagesPointIntoTheSource) {
    std::vector<std::string> messages;
    read_md("# T\n\nsome text\nand \xE2\x9C\x88 here <b>x</b> ~/.x\n\n```\n" + std::string(256, 'c') + "\n```\n",
            messages, false);
    const std::vector<std::string> expected = {
        "f.md:4:5: error: character U+2708 is not in code page 437 and has no stand-in (octavo-bind --charset lists "
        "them)",
        "f.md:4:12: warning: HTML is dropped (2 blocks and tags, the first here)",
        "f.md:4:21: warning: \"~\" written as \"\xE2\x89\x88\": in a book \"~\" is a page-break mark, which is not "
        "shown (1 time, the first here)",
        "f.md:7:1: error: line is 260 characters wide in the book; at most 255 fit",
    };
    EXPECT_EQ(messages, expected);
}

// Real Markdown from the packages the project installs binds without an
// error: these are the documents an author brings.
TEST(Markdown, DebianDocumentsBind) {
    const char* const kFiles[] = {
        "/usr/share/doc/libbenchmark-dev/README.md.gz",
        "/usr/share/doc/libbenchmark-dev/benchmark/user_guide.md.gz",
        "/usr/share/doc/libbenchmark-dev/benchmark/tools.md.gz",
        "/usr/share/doc/libbenchmark-dev/benchmark/perf_counters.md",
    };
    int bound = 0;
    for (const char* path : kFiles) {
        std::string text;
        // A document that is not installed is passed over.
        if (!read_gz(path, text)) continue;
        std::vector<std::string> messages;
        Manuscript m = read_md(text, messages);
        for (const std::string& s : messages)
            EXPECT_EQ(s.find(": error: "), std::string::npos) << path << ": " << s;
        EXPECT_GT(m.lines.size(), 20u) << path;
        ++bound;
    }
    // When any document is installed, all four are expected.
    if (bound == 0) GTEST_SKIP() << "libbenchmark-dev's documentation is not installed";
    EXPECT_EQ(bound, 4);
}

}  // namespace
