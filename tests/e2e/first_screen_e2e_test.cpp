// The first screen of a small bound book in a real terminal: the title
// line, the text rows with a highlight, the key-help line with the position,
// all in the colours of the book's scheme or of the command line's; and a
// wrong colour number refused with exit code 0 and the terminal left usable;
// an unknown adapter setting refused before the terminal is touched.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

class FirstScreen : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::ostringstream out;
        out << "@title Small Book\n@colours 10\n@output file\n";
        out << "First line of the book\n";
        out << "A {b}bright{/b} word\n";
        for (int i = 3; i <= 40; ++i) out << "Line " << i << "\n";
        bind_book("small", out.str());
    }

    void start(std::vector<std::string> args = {}) {
        Options options;
        options.args = std::move(args);
        std::string error;
        ASSERT_TRUE(e2e::start_book(session, book, options, error)) << error;
    }

    // The cell shows PC colours fore on back.
    void expect_colours(int col, int row, int fore, int back) {
        e2e::Cell c = session.cell(col, row);
        EXPECT_EQ(c.fg_index, e2e::palette_256(fore)) << "foreground at " << col << "," << row;
        EXPECT_EQ(c.bg_index, e2e::palette_256(back)) << "background at " << col << "," << row;
    }
};

TEST_F(FirstScreen, BookSchemeTitleTextAndKeyHelp) {
    start();
    EXPECT_EQ(session.row_text(1), "Small Book" + std::string(63, ' ') + "<I>nfo");
    EXPECT_EQ(session.row_text(2), "First line of the book");
    EXPECT_EQ(session.row_text(3), "A bright word");
    EXPECT_EQ(session.row_text(24), "Line 23");
    EXPECT_EQ(session.row_text(25),
              " L:   23  58% \u2191/\u2193, PgUp/Dn,Hm,End, <F>ind, <R>epeat, <T>o file,          <Q>uit");
    // Scheme 10: text white on blue, highlight yellow on blue, status black on light blue.
    expect_colours(1, 1, 0, 9);
    expect_colours(80, 25, 0, 9);
    expect_colours(1, 2, 15, 1);
    expect_colours(80, 24, 15, 1);
    expect_colours(3, 3, 14, 1);
    expect_colours(8, 3, 14, 1);
    expect_colours(9, 3, 15, 1);
    quit();
}

TEST_F(FirstScreen, CommandLineSchemeSeven) {
    start({"7"});
    EXPECT_EQ(session.row_text(2), "First line of the book");
    // Scheme 7: text yellow on black, highlight white on black, status white on blue.
    expect_colours(1, 1, 15, 1);
    expect_colours(1, 2, 14, 0);
    expect_colours(3, 3, 15, 0);
    quit();
}

// Scheme 1 titles in black on dark grey. Eight colours show that as black
// on light grey; a terminal without colours as reverse video.
TEST_F(FirstScreen, DarkGreyTitleReadsOnTerminalsWithFewColours) {
    const struct {
        const char* term;
        bool reverse;
    } terminals[] = {{"xterm", false}, {"vt100", true}};
    for (const auto& t : terminals) {
        SCOPED_TRACE(t.term);
        Options options;
        options.term = t.term;
        options.args = {"1"};
        e2e::Session session;  // one terminal each
        std::string error;
        ASSERT_TRUE(e2e::start_book(session, book, options, error)) << error;
        EXPECT_EQ(session.row_text(1), "Small Book" + std::string(63, ' ') + "<I>nfo");
        EXPECT_NE(session.row_text(25).find("<Q>uit"), std::string::npos) << session.row_text(25);
        for (int row : {1, 25}) {
            e2e::Cell c = session.cell(1, row);
            if (t.reverse) {
                EXPECT_TRUE(c.reverse) << "row " << row;
            } else {
                EXPECT_EQ(c.fg_index, 0) << "row " << row;
                EXPECT_EQ(c.bg_index, 7) << "row " << row;
            }
        }
        int code = -1;
        ASSERT_TRUE(e2e::quit(session, code)) << session.screen_text();
        EXPECT_EQ(code, 0);
    }
}

TEST_F(FirstScreen, WrongColourNumberGivesTheTerminalBack) {
    Options options;
    options.args = {"19"};
    ASSERT_TRUE(session.start(book, options)) << session.failure();
    int code = -1;
    ASSERT_TRUE(session.wait_exit(code)) << session.screen_text();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(e2e::same_modes(session.initial_modes(), session.current_modes()));
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_FALSE(session.alt_screen());
    EXPECT_NE(session.screen_text().find("Valid colours 0..18"), std::string::npos) << session.screen_text();
}

// A setting that names no adapter or text form is refused before the
// screen is taken: the message, exit code 1, the terminal never switched.
TEST_F(FirstScreen, UnknownSettingIsRefusedBeforeTheScreenIsTaken) {
    const struct {
        const char* setting;
        const char* message;
    } cases[] = {
        {"OCTAVO_ADAPTER=hercules", "OCTAVO_ADAPTER must be mono, cga, ega or vga, not \"hercules\""},
        {"OCTAVO_TEXT=latin1", "OCTAVO_TEXT must be pc or utf-8, not \"latin1\""},
    };
    for (const auto& c : cases) {
        e2e::Session own;
        Options options;
        options.env = {c.setting};
        ASSERT_TRUE(own.start(book, options)) << own.failure();
        int code = -1;
        ASSERT_TRUE(own.wait_exit(code)) << own.screen_text();
        EXPECT_EQ(code, 1) << c.setting;
        EXPECT_NE(own.screen_text().find(c.message), std::string::npos) << own.screen_text();
        EXPECT_EQ(own.output().find("\x1B[?1049h"), std::string::npos)
            << c.setting << ": the alternate screen was taken";
        EXPECT_TRUE(e2e::same_modes(own.initial_modes(), own.current_modes())) << c.setting;
    }
}

}  // namespace
