// The book follows its terminal's size: every size of at least 80 x 25 is
// used to its last row with the same line on top; below it the notice
// shows and keys are not taken until the terminal is large enough again.
// A prompt or the section menu open meanwhile stays usable.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

class Resize : public e2e::BookTest {
protected:
    void bind(int sections) {
        std::ostringstream out;
        out << "@title Sizes\n@colours 5\n";
        if (sections > 1) out << "@section First\n";
        for (int i = 1; i <= 100; ++i) {
            if (sections > 1 && i == 50) out << "@section Second\n";
            out << "Line " << i << "\n";
        }
        bind_book("sizes", out.str());
    }

    void start(const std::string& ready = "<Q>uit") {
        std::string error;
        ASSERT_TRUE(e2e::start_book(session, book, Options(), error, ready)) << error;
    }

    bool wait_row(int row, const std::string& text) {
        bool shown = session.wait_until([&] { return session.row_text(row) == text; });
        session.wait_settled(50);
        return shown && session.row_text(row) == text;
    }

    bool wait_row_holds(int row, const std::string& text) {
        return session.wait_until([&] { return session.row_text(row).find(text) != std::string::npos; });
    }
};

TEST_F(Resize, PageUsesEveryRowAndKeysWaitWhileTooSmall) {
    bind(1);
    start();
    session.send_key(VTERM_KEY_PAGEDOWN);
    ASSERT_TRUE(wait_row(2, "Line 23")) << session.screen_text();

    session.resize(40, 100);
    EXPECT_TRUE(wait_row(39, "Line 60")) << session.screen_text();
    EXPECT_EQ(session.row_text(2), "Line 23");
    EXPECT_EQ(session.row_text(40).substr(0, 13), " L:   60  60%");
    EXPECT_NE(session.row_text(40).find("<Q>uit"), std::string::npos);
    EXPECT_NE(session.row_text(1).find("Sizes"), std::string::npos);
    session.send_key(VTERM_KEY_PAGEDOWN);  // a page step of 37 lines now
    EXPECT_TRUE(wait_row(2, "Line 60")) << session.screen_text();

    session.resize(24, 79);
    ASSERT_TRUE(session.wait_for_text("at least 80 x 25")) << session.screen_text();
    for (VTermKey key : {VTERM_KEY_DOWN, VTERM_KEY_DOWN, VTERM_KEY_ENTER, VTERM_KEY_PAGEDOWN}) session.send_key(key);
    session.send_text("x");
    session.wait_settled(300);

    session.resize(25, 80);
    EXPECT_TRUE(wait_row(24, "Line 82")) << session.screen_text();
    EXPECT_EQ(session.row_text(2), "Line 60");
    EXPECT_EQ(session.row_text(25).substr(0, 13), " L:   82  82%");
    EXPECT_EQ(session.screen_text().find("at least"), std::string::npos);
    quit();
}

// A text entry open while the terminal changes size moves to the new last
// row over the page drawn at the new size, and is edited on there.
TEST_F(Resize, TextEntryMovesToTheNewLastRow) {
    bind(1);
    start();
    session.send_text("f");
    ASSERT_TRUE(session.wait_for_text("Text to find:")) << session.screen_text();
    session.send_text("li");
    session.resize(30, 80);
    EXPECT_TRUE(wait_row_holds(30, "Text to find: li")) << session.screen_text();
    EXPECT_TRUE(wait_row(29, "Line 28")) << session.screen_text();
    EXPECT_EQ(session.cursor_row(), 30);
    EXPECT_EQ(session.cursor_col(), 18);
    session.resize(25, 80);
    EXPECT_TRUE(wait_row_holds(25, "Text to find: li")) << session.screen_text();
    session.send_text("n");
    EXPECT_TRUE(wait_row_holds(25, "Text to find: lin")) << session.screen_text();
    session.resize(32, 80);
    EXPECT_TRUE(wait_row_holds(32, "Text to find: lin")) << session.screen_text();
    session.send_key(VTERM_KEY_ESCAPE);
    EXPECT_TRUE(wait_row(31, "Line 30")) << session.screen_text();
    EXPECT_EQ(session.row_text(32).substr(0, 13), " L:   30  30%");
    quit();
}

TEST_F(Resize, SectionMenuIsLaidOutAfresh) {
    bind(2);
    start("Second");
    session.resize(35, 80);
    EXPECT_TRUE(session.wait_until([&] { return session.row_text(35).find("\u2518") != std::string::npos; }))
        << session.screen_text();
    EXPECT_EQ(session.row_text(25).find("\u2518"), std::string::npos) << session.screen_text();
    session.send_key(VTERM_KEY_DOWN);
    session.send_key(VTERM_KEY_ENTER);
    EXPECT_TRUE(wait_row(2, "Line 50")) << session.screen_text();
    EXPECT_EQ(session.row_text(34), "Line 82");
    quit();
}

}  // namespace
