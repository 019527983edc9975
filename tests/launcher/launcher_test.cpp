// The launcher menu: which lines are program lines, X with none, one or
// several on the page, the prompt and the bar in their colours, the arrows
// with their wrap-around, Enter, X and Esc, and the page drawn again.
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/launcher/launch_fixture.h"
#include "tests/support/keys.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

namespace {

constexpr const char* kPrompt = " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";

// Lines 2 and 6 are program lines (rows 3 and 7); lines 4 and 5 carry the
// marker behind a control code and behind a blank.
std::string two_program_book() {
    std::string m = "@title Menu\n";
    m += "Plain line 1\n";
    m += "[X:tool one]First program\n";
    m += "Plain line 3\n";
    m += "{b}[X:tool bold]not a program\n";
    m += " [X:tool blank]not a program either\n";
    m += "[X:tool two]Second program with a long text that goes on and on past the edge of the screen\n";
    for (int i = 7; i <= 40; ++i) m += "Plain line " + std::to_string(i) + "\n";
    return m;
}

class Menu : public LaunchTest {
protected:
    void open_book(const std::string& manuscript, AdapterType adapter = AdapterType::vga) {
        open(manuscript, adapter);
        make_program(p1 + "/tool");
    }

    // Runs X; false when it was still waiting for a key.
    static bool press_x(const std::vector<uint16_t>& keys) {
        return run_with_keys(keys, [] { select_program(); });
    }

    static std::vector<uint8_t> row_attrs(int row) {
        std::vector<uint8_t> attrs;
        for (int col = 1; col <= 80; ++col) attrs.push_back(headless_attr(col, row));
        return attrs;
    }

    static bool row_is(int row, uint8_t attr) { return row_attrs(row) == std::vector<uint8_t>(80, attr); }
};

TEST_F(Menu, ProgramLineBeginsWithTheMarker) {
    open_book(two_program_book());
    EXPECT_FALSE(is_program_line(1));
    EXPECT_TRUE(is_program_line(2));
    EXPECT_FALSE(is_program_line(4));  // a control code first
    EXPECT_FALSE(is_program_line(5));  // a blank first
    EXPECT_TRUE(is_program_line(6));
    EXPECT_FALSE(is_program_line(41));  // past the end of the book
}

TEST_F(Menu, PageWithoutProgramLinesOnlyRedraws) {
    open_book(two_program_book());
    top_line = 10;
    lines_above = 9;
    draw_status_lines();
    draw_page();
    std::string before = headless_dump();
    EXPECT_TRUE(press_x({}));
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(fake_swap.prepares, 0);
}

TEST_F(Menu, OneProgramLineRunsAtOnce) {
    open_book("@title One\nText\n[X:tool  only One]The program\nMore text\n");
    EXPECT_TRUE(press_x({keys::ch('k')}));  // the key after the run, nothing else
    EXPECT_EQ(fake_swap.runs, 1);
    EXPECT_EQ(fake_swap.parameters, "only One");
    EXPECT_EQ(headless_row(3).substr(0, 11), "The program");  // the page is back
    EXPECT_EQ(headless_attr(1, 3), text_attr);
}

TEST_F(Menu, SeveralShowThePromptAndTheBarOnTheFirst) {
    open_book(two_program_book());
    std::string row3 = headless_row(3);
    std::vector<uint8_t> row7 = row_attrs(7);
    EXPECT_FALSE(press_x({}));
    EXPECT_EQ(headless_row(25), kPrompt);
    EXPECT_TRUE(row_is(25, 0x4E));
    EXPECT_TRUE(row_is(3, 0x30)) << "the whole row, not only the text";
    EXPECT_EQ(headless_row(3), row3);
    EXPECT_EQ(row_attrs(7), row7);
    EXPECT_EQ(fake_swap.prepares, 0);
}

TEST_F(Menu, ArrowsStepAndWrapAndEnterOrXRuns) {
    struct Case {
        std::vector<uint16_t> keys;
        std::string runs;
    };
    const uint16_t alt_f1 = key_extended(0x68);  // folds onto Up
    const std::vector<Case> cases = {
        {{keys::Enter}, "one"},
        {{keys::Down, keys::Enter}, "two"},
        {{keys::Down, keys::Down, keys::Enter}, "one"},  // past the last: the first
        {{keys::Up, keys::ch('X')}, "two"},              // before the first: the last
        {{keys::Right, keys::Left, keys::Left, keys::ch('x')}, "two"},
        {{alt_f1, keys::Enter}, "two"},
        {{keys::ch('a'), keys::PgDn, keys::F1, keys::Enter}, "one"},  // other keys do nothing
    };
    open_book(two_program_book());
    for (const Case& c : cases) {
        use_fake_swap();
        std::vector<uint16_t> script = c.keys;
        script.push_back(keys::Space);  // the key after the run
        EXPECT_TRUE(press_x(script)) << c.runs;
        EXPECT_EQ(fake_swap.parameters, c.runs);
        EXPECT_EQ(headless_keys_left(), 0u);
    }
}

// The terminal changes size while the bar waits: the prompt moves to the
// new last row, the bar stays on its line; if that line left the page, the
// bar goes to the first program line of the page.
TEST_F(Menu, PromptAndBarFollowTheTerminalsSize) {
    open_book(two_program_book());
    headless_keys({keys::Down});
    headless_resize(30);
    EXPECT_FALSE(press_x({}));
    EXPECT_EQ(headless_row(30), kPrompt);
    EXPECT_TRUE(row_is(30, 0x4E));
    EXPECT_TRUE(row_is(7, 0x30));
    EXPECT_FALSE(row_is(3, 0x30));
    EXPECT_EQ(headless_row(29).substr(0, 13), "Plain line 28");

    // Line 26 is a third program line, on the page only while it has 30 rows.
    std::string book = two_program_book();
    book.replace(book.find("Plain line 26\n"), 14, "[X:tool three]Third\n");
    open_book(book);
    headless_resize(30);
    headless_keys({keys::Down, keys::Down});
    headless_resize(25);
    EXPECT_FALSE(press_x({}));
    EXPECT_EQ(headless_row(25), kPrompt);
    EXPECT_TRUE(row_is(3, 0x30));
    EXPECT_FALSE(row_is(7, 0x30));
}

TEST_F(Menu, MovingPutsTheOldLineBackInItsColours) {
    open_book(two_program_book());
    std::vector<uint8_t> row3 = row_attrs(3);
    EXPECT_FALSE(press_x({keys::Down}));
    EXPECT_EQ(row_attrs(3), row3);
    EXPECT_TRUE(row_is(7, 0x30));
}

TEST_F(Menu, EscRunsNothingAndRedraws) {
    open_book(two_program_book());
    std::string before = headless_dump();
    std::vector<uint8_t> row3 = row_attrs(3), row25 = row_attrs(25);
    EXPECT_TRUE(press_x({keys::Down, keys::Esc}));
    EXPECT_EQ(fake_swap.prepares, 0);
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(row_attrs(3), row3);
    EXPECT_EQ(row_attrs(25), row25);
}

TEST_F(Menu, MonochromeColours) {
    open_book(two_program_book(), AdapterType::monochrome);
    EXPECT_FALSE(press_x({}));
    EXPECT_EQ(headless_row(25), kPrompt);
    EXPECT_TRUE(row_is(25, 0x70));
    EXPECT_TRUE(row_is(3, 0x70));
}

TEST_F(Menu, LineShiftedOutOfViewIsStillACandidate) {
    open_book(two_program_book());
    h_offset = 120;  // the program lines' text lies wholly at the left
    draw_page();
    std::string row7 = headless_row(7);
    EXPECT_FALSE(press_x({keys::Down}));
    EXPECT_TRUE(row_is(7, 0x30));
    EXPECT_EQ(headless_row(7), row7);
    EXPECT_EQ(h_offset, 120);
}

TEST_F(Menu, OnlyTheLinesOfThePageAreCandidates) {
    open_book(two_program_book());
    top_line = 3;  // line 2 is above the page: line 6 alone remains
    lines_above = 2;
    draw_page();
    EXPECT_TRUE(press_x({keys::Enter}));
    EXPECT_EQ(fake_swap.parameters, "two");
    EXPECT_EQ(top_line, 3);
}

// The page shows lines top_line to top_line + R - 3; the line after it,
// just below the last text row, is no candidate.
TEST_F(Menu, CandidatesStopAtTheLastTextRow) {
    std::string m = "@title Edge\n";
    for (int i = 1; i <= 40; ++i)
        m += i == 24 ? "[X:tool edge]The one program line\n" : "Plain line " + std::to_string(i) + "\n";
    open_book(m);
    EXPECT_TRUE(press_x({}));  // line 24 just below the page
    EXPECT_EQ(fake_swap.runs, 0);

    top_line = 2;  // line 24 on the last text row
    lines_above = 1;
    draw_page();
    EXPECT_TRUE(press_x({keys::Enter}));
    EXPECT_EQ(fake_swap.runs, 1);
    EXPECT_EQ(fake_swap.parameters, "edge");
}

}  // namespace
