// The program launcher in a real terminal: X with one program line runs it
// at once, with two the bar moves with the arrows and wraps, what the
// program printed stays until a key, the viewer comes back to the same page
// in the same colours, a missing program is named, and Ctrl+C ends a
// long-running program and not the viewer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

// Page 1 (lines 1-23) holds two program lines, on rows 3 and 5; page 2
// (lines 23-45) two, a file that is no program and a long sleep; page 3
// (lines 45-67) one, on row 17.
std::string manuscript() {
    std::string m = "@title Launcher Book\n@colours 1\n";
    for (int line = 1; line <= 80; ++line) {
        if (line == 2)
            m += "[X:echo Hello from a book]Say hello\n";
        else if (line == 4)
            m += "[X:nosuchprogram]Run a program that is not there\n";
        else if (line == 30)
            m += "[X:/etc/passwd]Run a file that is no program\n";
        else if (line == 40)
            m += "[X:sleep 30]Sleep for half a minute\n";
        else if (line == 60)
            m += "[X:echo One program   on this page]The only program here\n";
        else
            m += "Line " + std::to_string(line) + "\n";
    }
    return m;
}

class Launcher : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bind_book("book", manuscript());
    }

    void start() {
        Options options;
        options.env = {"XDG_RUNTIME_DIR=" + dir.path};  // C:'s root, where a swap file would go
        ASSERT_TRUE(session.start(book, options)) << session.failure();
        wait_key_help();
    }

    void wait_key_help() {
        ASSERT_TRUE(session.wait_until([&] { return session.row_text(25).substr(0, 4) == " L: "; }))
            << session.screen_text();
        ASSERT_TRUE(session.wait_settled(200));
    }

    // Every cell of `row` has the background `back`.
    bool row_background(int row, int back) {
        for (int col = 1; col <= 80; ++col)
            if (session.cell(col, row).bg_index != e2e::palette_256(back)) return false;
        return true;
    }

    struct Screen {
        std::string text;
        std::vector<int> colours;
        bool operator==(const Screen&) const = default;
    };

    Screen screen() {
        Screen s{session.screen_text(), {}};
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) {
                e2e::Cell c = session.cell(col, row);
                s.colours.push_back(c.fg_index * 256 + c.bg_index);
            }
        return s;
    }
};

TEST_F(Launcher, TwoProgramLinesTheBarMovesAndWraps) {
    start();
    Screen page = screen();
    session.send_text("x");
    ASSERT_TRUE(session.wait_for_text("Select program to execute with arrow keys")) << session.screen_text();
    session.wait_settled();
    EXPECT_TRUE(row_background(25, 4));  // yellow on red
    EXPECT_TRUE(row_background(3, 3));   // black on cyan, the whole row
    EXPECT_FALSE(row_background(5, 3));
    session.send_key(VTERM_KEY_DOWN);
    ASSERT_TRUE(session.wait_until([&] { return row_background(5, 3); })) << session.screen_text();
    EXPECT_FALSE(row_background(3, 3));
    session.send_key(VTERM_KEY_DOWN);  // past the last: the first again
    ASSERT_TRUE(session.wait_until([&] { return row_background(3, 3); }));
    session.send_key(VTERM_KEY_UP);  // before the first: the last
    ASSERT_TRUE(session.wait_until([&] { return row_background(5, 3); }));
    session.send_key(VTERM_KEY_ESCAPE);
    wait_key_help();
    EXPECT_TRUE(screen() == page) << session.screen_text();
    quit();
}

TEST_F(Launcher, OutputStaysUntilAKeyThenTheSamePageComesBack) {
    start();
    session.send_key(VTERM_KEY_PAGEDOWN);
    session.send_key(VTERM_KEY_PAGEDOWN);
    wait_key_help();
    Screen page = screen();
    session.send_text("x");  // one program line: it runs at once
    ASSERT_TRUE(session.wait_for_text("Press any key to return to text viewer")) << session.screen_text();
    session.wait_settled();
    std::string shown = session.screen_text();
    EXPECT_NE(shown.find("Executing ECHO"), std::string::npos) << shown;
    EXPECT_NE(shown.find("One program on this page"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Select program"), std::string::npos) << shown;
    session.pump(300);
    EXPECT_EQ(session.screen_text(), shown);  // nothing until a key
    session.send_text(" ");
    wait_key_help();
    EXPECT_TRUE(screen() == page) << session.screen_text();
    quit();
}

TEST_F(Launcher, ChosenProgramRunsAndAMissingOneIsNamed) {
    start();
    session.send_text("x");
    ASSERT_TRUE(session.wait_for_text("Select program")) << session.screen_text();
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_text("Press any key to return to text viewer")) << session.screen_text();
    EXPECT_NE(session.screen_text().find("Hello from a book"), std::string::npos) << session.screen_text();
    session.send_text("k");
    wait_key_help();

    session.send_text("x");
    ASSERT_TRUE(session.wait_for_text("Select program")) << session.screen_text();
    session.send_key(VTERM_KEY_DOWN);
    session.send_text("X");
    ASSERT_TRUE(session.wait_for_text("NOSUCHPROGRAM not found.  Press any key.")) << session.screen_text();
    session.send_key(VTERM_KEY_ESCAPE);
    wait_key_help();
    EXPECT_NE(session.screen_text().find("Say hello"), std::string::npos);
    quit();
}

TEST_F(Launcher, CtrlCEndsTheProgramNotTheViewer) {
    start();
    session.send_key(VTERM_KEY_PAGEDOWN);
    wait_key_help();
    session.send_text("x");
    ASSERT_TRUE(session.wait_for_text("Select program")) << session.screen_text();
    session.send_key(VTERM_KEY_DOWN);
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_text("Executing SLEEP")) << session.screen_text();
    session.pump(300);
    session.send_bytes("\x03");
    ASSERT_TRUE(session.wait_for_text("Press any key to return to text viewer", 5000)) << session.screen_text();
    session.send_text(" ");
    wait_key_help();
    EXPECT_NE(session.screen_text().find("Sleep for half a minute"), std::string::npos);
    quit();
}

TEST_F(Launcher, FileThatIsNoProgramCannotExecuteOnABlankScreen) {
    start();
    session.send_key(VTERM_KEY_PAGEDOWN);
    wait_key_help();
    Screen page = screen();
    session.send_text("x");
    ASSERT_TRUE(session.wait_for_text("Select program")) << session.screen_text();
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_text("Cannot execute /ETC/PASSWD   Press any key.")) << session.screen_text();
    session.wait_settled();
    for (int row = 1; row <= 25; ++row) {
        if (row == 10) continue;
        EXPECT_EQ(session.row_text(row), "") << row << "\n" << session.screen_text();
    }
    EXPECT_EQ(session.cell(22, 10).fg_index, e2e::palette_256(14));  // yellow
    session.send_text(" ");
    wait_key_help();
    EXPECT_TRUE(screen() == page) << session.screen_text();
    quit();
}

}  // namespace
