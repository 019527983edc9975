// The section menu, the information panel and find in a real terminal: the
// manual opens on its menu; the bar follows the arrows, Home and End; Enter
// shows the section and Esc brings the menu back; I shows the panel and any
// key takes it away; F finds a word whatever its case and paints it, Enter
// and R repeat, and a failed search shows its notice for a second and a half.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;
using e2e::Session;

const std::string kMenuPrompt = " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";

TEST(ManualE2e, OpensOnItsSectionMenu) {
    std::string program = e2e::program_path();
    if (program.empty()) GTEST_SKIP() << "no octavo in the build folder yet";
    Session session;
    ASSERT_TRUE(session.start(program, Options())) << session.failure();
    ASSERT_TRUE(session.wait_for_text(kMenuPrompt)) << session.screen_text();
    int code = -1;
    ASSERT_TRUE(e2e::quit(session, code)) << session.screen_text();
    EXPECT_EQ(code, 0);
}

// A book of three sections, Alpha (lines 1-30), Beta (31-60) and Gamma
// (61-90), with "needle" in lines 5, 20 and 40 in three cases.
class NavigationE2e : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::ostringstream out;
        out << "@title Navigation\n@banner Test Banner\n@info First information line\n@info Second\n";
        const char* names[] = {"Alpha", "Beta", "Gamma"};
        for (int s = 0; s < 3; ++s) {
            out << "@section " << names[s] << "\n";
            for (int i = 1; i <= 30; ++i) {
                int line = s * 30 + i;
                if (line == 5)
                    out << "a needle here\n";
                else if (line == 20)
                    out << "NEEDLE again\n";
                else if (line == 40)
                    out << "the Needle\n";
                else
                    out << names[s] << " line " << line << "\n";
            }
        }
        bind_book("nav", out.str());
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(e2e::start_book(session, book, Options(), error, kMenuPrompt)) << error;
    }

    // The entries "Alpha", "Beta", "Gamma" stand at column 39, rows 13-15.
    bool bar_on(int row) {
        return session.wait_until([&] {
            e2e::Cell c = session.cell(39, row);
            return c.bg_index == e2e::palette_256(3) &&
                   session.cell(39, row == 13 ? 14 : 13).bg_index == e2e::palette_256(1);
        });
    }

    bool row_is(int row, const std::string& text) {
        return session.wait_until([&] { return session.row_text(row) == text; });
    }

    // Cells from..to of `row` in the find colours (black on cyan), and the
    // cells just outside them not.
    bool painted(int row, int from, int to) {
        return session.wait_until([&] {
            for (int col = from; col <= to; ++col)
                if (session.cell(col, row).bg_index != e2e::palette_256(3)) return false;
            bool left_clear = from == 1 || session.cell(from - 1, row).bg_index != e2e::palette_256(3);
            return left_clear && session.cell(to + 1, row).bg_index != e2e::palette_256(3);
        });
    }

    // Q ends the program with code 0 and the cursor shown.
    void quit() {
        BookTest::quit();
        if (!HasFatalFailure()) {
            EXPECT_TRUE(session.cursor_visible());
        }
    }
};

TEST_F(NavigationE2e, TheBarFollowsTheKeysAndEnterShowsTheSection) {
    EXPECT_EQ(session.cell(38, 13).ch, U' ');
    EXPECT_EQ(session.cell(39, 13).ch, U'A');
    EXPECT_EQ(session.cell(43, 13).ch, U'a');
    EXPECT_EQ(session.cell(39, 15).ch, U'G');
    EXPECT_TRUE(session.row_text(2).find("Test Banner") != std::string::npos);
    EXPECT_TRUE(bar_on(13));
    session.send_key(VTERM_KEY_DOWN);
    EXPECT_TRUE(bar_on(14));
    session.send_key(VTERM_KEY_END);
    EXPECT_TRUE(bar_on(15));
    session.send_key(VTERM_KEY_DOWN);  // round to the first
    EXPECT_TRUE(bar_on(13));
    session.send_key(VTERM_KEY_UP);  // and back to the last
    EXPECT_TRUE(bar_on(15));
    session.send_key(VTERM_KEY_HOME);
    EXPECT_TRUE(bar_on(13));
    session.send_key(VTERM_KEY_RIGHT);  // one column: nothing
    session.send_key(VTERM_KEY_LEFT);
    session.send_key(VTERM_KEY_DOWN);
    EXPECT_TRUE(bar_on(14));
    session.send_key(VTERM_KEY_ENTER);
    EXPECT_TRUE(row_is(2, "Beta line 31"));
    EXPECT_TRUE(session.wait_for_text("<Q>uit"));

    session.send_key(VTERM_KEY_ESCAPE);  // the menu again, on Beta
    ASSERT_TRUE(session.wait_for_text(kMenuPrompt));
    EXPECT_TRUE(bar_on(14));
    session.send_key(VTERM_KEY_DOWN);
    session.send_key(VTERM_KEY_ESCAPE);  // back to the text where it was
    EXPECT_TRUE(row_is(2, "Beta line 31"));
    session.send_text("m");  // M opens on the moved bar
    ASSERT_TRUE(session.wait_for_text(kMenuPrompt));
    EXPECT_TRUE(bar_on(15));
    session.send_key(VTERM_KEY_ENTER);
    EXPECT_TRUE(row_is(2, "Gamma line 61"));
    session.send_key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(10)));
    ASSERT_TRUE(session.wait_for_text(kMenuPrompt));
    quit();  // Q in the menu ends the program
}

TEST_F(NavigationE2e, TheInformationPanelGoesWithAnyKey) {
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(row_is(2, "Alpha line 1"));
    ASSERT_TRUE(session.wait_settled(200));
    const std::string before = session.screen_text();
    const e2e::Cell title_cell = session.cell(40, 1);
    session.send_text("i");
    ASSERT_TRUE(session.wait_for_text("First information line"));
    // 22 characters centred between columns 10 and 70: column 29.
    EXPECT_EQ(session.cell(29, 8).ch, U'F');
    EXPECT_EQ(session.cell(28, 8).ch, U' ');
    EXPECT_EQ(session.cell(9, 6).ch, U'\u250c');  // the frame's corner
    EXPECT_EQ(session.cell(20, 12).bg_index, e2e::palette_256(1));
    session.send_key(static_cast<VTermKey>(VTERM_KEY_FUNCTION(1)));
    EXPECT_TRUE(session.wait_until([&] { return session.screen_text() == before; })) << session.screen_text();
    EXPECT_EQ(session.cell(40, 1).bg_index, title_cell.bg_index);
    EXPECT_EQ(session.cell(20, 12).bg_index, session.cell(20, 2).bg_index);
    quit();
}

TEST_F(NavigationE2e, FindPaintsTheWordAndEnterAndRRepeat) {
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(row_is(2, "Alpha line 1"));
    session.send_text("f");
    ASSERT_TRUE(session.wait_for_text("Text to find:"));
    session.send_text("NEEDLE");
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_text("<G>lobal or <L>ocal search?"));
    session.send_key(VTERM_KEY_ENTER);  // global, the default
    EXPECT_TRUE(painted(6, 3, 8));      // line 5 in its own row
    EXPECT_TRUE(row_is(2, "Alpha line 1"));
    session.send_key(VTERM_KEY_ENTER);  // repeat: line 20 in the eleventh text row
    EXPECT_TRUE(row_is(2, "Alpha line 10"));
    EXPECT_TRUE(painted(12, 1, 6));
    session.send_text("r");  // repeat: line 40
    EXPECT_TRUE(row_is(2, "Alpha line 30"));
    EXPECT_TRUE(painted(12, 5, 10));
    session.send_key(VTERM_KEY_ENTER);  // after R, Enter no longer repeats
    ASSERT_TRUE(session.wait_settled(300));
    EXPECT_EQ(session.row_text(2), "Alpha line 30");

    // A text that is not there: the notice for 1.5 s, then the key help.
    session.send_text("f");
    ASSERT_TRUE(session.wait_for_text("Text to find:"));
    session.send_text("zzz");
    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_text("<G>lobal or <L>ocal search?"));
    session.send_text("l");  // the section of line 30: Alpha
    ASSERT_TRUE(session.wait_for_text("- Local search unsuccessful -"));
    auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(session.wait_for_text("<Q>uit", 5000));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    EXPECT_GT(seconds, 1.2);
    EXPECT_LT(seconds, 2.5);
    EXPECT_EQ(session.row_text(2), "Alpha line 30");
    quit();
}

}  // namespace
