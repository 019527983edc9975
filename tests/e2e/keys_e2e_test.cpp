// The key loop in a real terminal: the page, line and sideways keys move the
// view as the key tables say, Alt+C steps through the colour schemes, q
// quits at once, Esc asks first, keys sent faster than the screen is drawn
// are all taken in order, and the terminal is given back as it was.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

const std::string kLeftMark = "\u00ab";  // the shifted-line marker in column 1

class KeyLoopE2e : public e2e::BookTest {
protected:
    // Binds a book: an alphabet line, then "Line 2" up to "Line <count>".
    void bind(int count, const std::string& head = "@title Keys\n@colours 5\n") {
        std::ostringstream out;
        out << head;
        out << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789\n";
        for (int i = 2; i <= count; ++i) out << "Line " << i << "\n";
        bind_book("keys", out.str());
    }

    void start() {
        std::string error;
        ASSERT_TRUE(e2e::start_book(session, book, Options(), error)) << error;
    }

    // Sends a key and waits until row `row` reads `text`.
    void expect_row_after(VTermKey key, VTermModifier mods, int row, const std::string& text) {
        session.send_key(key, mods);
        EXPECT_TRUE(wait_row(row, text)) << "row " << row << " is \"" << session.row_text(row) << "\"";
    }

    bool wait_row(int row, const std::string& text) {
        for (int i = 0; i < 100; ++i) {
            if (session.row_text(row) == text) return true;
            session.pump(30);
        }
        return session.row_text(row) == text;
    }

    // The program ends with code 0 and the terminal is as it was.
    void expect_end() {
        int code = -1;
        ASSERT_TRUE(session.wait_exit(code)) << session.screen_text();
        EXPECT_EQ(code, 0) << session.error_output();
        EXPECT_TRUE(e2e::same_modes(session.initial_modes(), session.current_modes()));
        EXPECT_TRUE(session.cursor_visible());
        EXPECT_FALSE(session.alt_screen());
        session.write_output("\r\nZ");
        e2e::Cell after = session.cell(1, session.cursor_row());
        EXPECT_EQ(after.ch, U'Z');
        EXPECT_TRUE(after.fg_default && after.bg_default);
        EXPECT_EQ(session.error_output().find("Sanitizer"), std::string::npos) << session.error_output();
    }
};

TEST_F(KeyLoopE2e, PageAndLineKeysMoveTheView) {
    bind(100);
    start();
    const VTermModifier none = VTERM_MOD_NONE;
    expect_row_after(VTERM_KEY_PAGEDOWN, none, 2, "Line 23");
    expect_row_after(VTERM_KEY_PAGEDOWN, none, 2, "Line 45");
    expect_row_after(VTERM_KEY_PAGEUP, none, 2, "Line 23");
    expect_row_after(VTERM_KEY_DOWN, none, 2, "Line 24");
    expect_row_after(VTERM_KEY_UP, none, 2, "Line 23");
    EXPECT_EQ(session.row_text(25).substr(0, 13), " L:   45  45%");
    expect_row_after(VTERM_KEY_END, none, 2, "Line 78");
    EXPECT_EQ(session.row_text(24), "Line 100");
    EXPECT_EQ(session.row_text(25).substr(0, 13), " L:  100 100%");
    expect_row_after(VTERM_KEY_HOME, none, 2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    // Ctrl+PgDn goes to the end, Ctrl+PgUp to the start.
    expect_row_after(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL, 2, "Line 78");
    expect_row_after(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL, 2,
                     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    session.send_text(" ");
    EXPECT_TRUE(wait_row(2, "Line 2"));
    session.send_text("q");
    expect_end();
}

// A line up or down moves the page's rows on the terminal itself: what is
// sent is the row that comes in and the status row, not every row of the
// page again, and every row then reads as it should.
TEST_F(KeyLoopE2e, ALineScrolledSendsOnlyWhatCameIn) {
    // Each line unlike its neighbours, so that a row rewritten in place
    // would cost all its characters.
    auto line = [](int n) {
        return "Line " + std::to_string(n) + " " + std::string(60, static_cast<char>('a' + n % 26));
    };
    std::ostringstream out;
    out << "@title Scroll\n";
    for (int n = 1; n <= 100; ++n) out << line(n) << "\n";
    bind_book("scroll", out.str());
    start();
    ASSERT_TRUE(session.wait_settled());
    constexpr std::size_t kFewRows = 3 * 80;  // the row that came in, the status row, the moves
    for (const auto& [key, top] :
         {std::pair{VTERM_KEY_DOWN, 2}, std::pair{VTERM_KEY_DOWN, 3}, std::pair{VTERM_KEY_UP, 2}}) {
        const std::size_t before = session.output().size();
        session.send_key(key, VTERM_MOD_NONE);
        ASSERT_TRUE(wait_row(2, line(top)));
        ASSERT_TRUE(session.wait_settled());
        EXPECT_LT(session.output().size() - before, kFewRows) << "a line moved, a page sent";
        for (int row = 2; row <= 24; ++row) EXPECT_EQ(session.row_text(row), line(top + row - 2)) << "row " << row;
    }
    session.send_text("q");
    expect_end();
}

TEST_F(KeyLoopE2e, SidewaysKeysShiftTheLines) {
    // Unencoded, so that no fragment straddles the left edge.
    bind(30, "@title Keys\n@encode off\n");
    start();
    const std::string all = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    expect_row_after(VTERM_KEY_TAB, VTERM_MOD_NONE, 2, kLeftMark + all.substr(9));
    expect_row_after(VTERM_KEY_RIGHT, VTERM_MOD_CTRL, 2, kLeftMark + all.substr(17));
    expect_row_after(VTERM_KEY_RIGHT, VTERM_MOD_NONE, 2, kLeftMark + all.substr(18));
    expect_row_after(VTERM_KEY_LEFT, VTERM_MOD_NONE, 2, kLeftMark + all.substr(17));
    expect_row_after(VTERM_KEY_LEFT, VTERM_MOD_CTRL, 2, kLeftMark + all.substr(9));
    expect_row_after(VTERM_KEY_TAB, VTERM_MOD_SHIFT, 2, all);
    session.send_text("Q");
    expect_end();
}

TEST_F(KeyLoopE2e, AltCStepsThroughTheNineteenSchemes) {
    bind(30);
    start();
    const e2e::Cell first = session.cell(1, 1);
    session.send_char('c', VTERM_MOD_ALT);
    session.pump(300);
    ASSERT_TRUE(session.wait_settled(200));
    const e2e::Cell second = session.cell(1, 1);
    EXPECT_TRUE(second.fg_index != first.fg_index || second.bg_index != first.bg_index)
        << "the title line kept its colours";
    for (int i = 1; i < 19; ++i) {
        session.send_char('c', VTERM_MOD_ALT);
        session.pump(50);
    }
    ASSERT_TRUE(session.wait_settled(300));
    const e2e::Cell back = session.cell(1, 1);
    EXPECT_EQ(back.fg_index, first.fg_index);
    EXPECT_EQ(back.bg_index, first.bg_index);
    session.send_text("q");
    expect_end();
}

TEST_F(KeyLoopE2e, EscAsksAndEnterQuits) {
    bind(30);
    start();
    session.send_key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(session.wait_for_text("Quit? (Y/N) Y")) << session.screen_text();
    ASSERT_TRUE(session.wait_settled(200));
    EXPECT_EQ(session.row_text(25).substr(0, 15), "  Quit? (Y/N) Y");
    EXPECT_EQ(session.cursor_row(), 25);
    EXPECT_EQ(session.cursor_col(), 15);
    EXPECT_TRUE(session.cursor_visible());
    session.send_key(VTERM_KEY_ENTER);
    expect_end();
}

TEST_F(KeyLoopE2e, NAtTheQuitPromptGoesBackToThePage) {
    bind(30);
    start();
    session.send_key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(session.wait_for_text("Quit? (Y/N) Y")) << session.screen_text();
    session.send_text("n");
    ASSERT_TRUE(session.wait_for_text("<Q>uit")) << session.screen_text();
    EXPECT_TRUE(wait_row(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    session.send_text("q");
    expect_end();
}

// Keys arriving faster than the screen is drawn, as when a key is held down.
TEST_F(KeyLoopE2e, HeldKeysAreAllTakenInOrder) {
    bind(1000);
    start();
    for (int i = 0; i < 40; ++i) session.send_key(VTERM_KEY_PAGEDOWN);
    for (int i = 0; i < 30; ++i) session.send_key(VTERM_KEY_UP);
    for (int i = 0; i < 5; ++i) session.send_text(" ");
    // 1 + 40 * 22 - 30 + 5
    EXPECT_TRUE(wait_row(2, "Line 856")) << session.screen_text();
    EXPECT_EQ(session.row_text(24), "Line 878");
    EXPECT_EQ(session.row_text(25).substr(0, 13), " L:  878  88%");
    session.send_text("q");
    expect_end();
}

}  // namespace
