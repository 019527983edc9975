/*
 * Tests the section menu in two ways. First, table cases go through its pure functions:
 * compute_menu_layout, layout_position, menu_move and choose_menu_colours. Then
 * section_menu_command runs with scripted keys on books from sections_book, and the headless
 * screen is read back. The session cases reuse layouts from the pure tables, so what is drawn must
 * agree with layout_position. Globals carry over from one run_menu to the next in the same view:
 * menu_choice decides where the bar opens, and the menu may rewrite section_title_width and the
 * book header's titles and menu_style.
 */
#include "navigation/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "search/dialogs.h"
#include "tests/navigation/menu_books.h"
#include "tests/support/book_builder.h"
#include "tests/support/command_view.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"
#include "toolkit/keys.h"
#include "view/page.h"
#include "view/view_state.h"

// The section menu: its geometry, the moves of the highlight bar, its
// colours, and the menu opened as the key loop opens it: choose, cancel
// and quit.

namespace {

// Entry k and the 1-based screen column and row where its title begins.
struct Placement {
    uint8_t k, col, row;
};

struct GeometryCase {
    const char* name;
    uint8_t count, width;
    uint8_t columns;
    std::vector<Placement> places;  // first and last entry of every column
};

// Entry positions for the layouts the menu knows, at their column edges.
TEST(MenuLayout, EntriesLieWhereTheLayoutPutsThem) {
    // In these cases two columns stand 40 apart and three 24 apart, and the first columns take the
    // larger share: 31 entries split 16 and 15, and 56 split 19, 19 and 18.
    const GeometryCase cases[] = {
        {"five entries, width 11", 5, 11, 1, {{1, 36, 12}, {5, 36, 16}}},
        {"sixteen entries", 16, 10, 1, {{1, 36, 8}, {16, 36, 23}}},
        {"nine entries", 9, 10, 1, {{1, 36, 11}, {9, 36, 19}}},
        {"twenty entries, width 30", 20, 30, 2, {{1, 6, 10}, {10, 6, 19}, {11, 46, 10}, {20, 46, 19}}},
        {"thirty-one entries, width 20", 31, 20, 2, {{1, 11, 8}, {16, 11, 23}, {17, 51, 8}, {31, 51, 22}}},
        {"forty entries, width 22",
         40,
         22,
         3,
         {{1, 6, 8}, {14, 6, 21}, {15, 30, 8}, {27, 30, 20}, {28, 54, 8}, {40, 54, 20}}},
        {"fifty-six entries, width 22",
         56,
         22,
         3,
         {{1, 6, 6}, {19, 6, 24}, {20, 30, 6}, {38, 30, 24}, {39, 54, 6}, {56, 54, 23}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuLayout l = compute_menu_layout(c.count, c.width);
        EXPECT_EQ(l.columns, c.columns);
        for (const Placement& p : c.places) {
            MenuPosition pos = layout_position(l, p.k);
            EXPECT_EQ(pos.col, p.col) << "entry " << int(p.k);
            EXPECT_EQ(pos.row, p.row) << "entry " << int(p.k);
        }
    }
}

TEST(MenuLayout, ThreeColumnsSplitTheEntries) {
    // count_1 is N / 3 rounded up, and count_12 adds half the rest, rounded up: for 40 that is 14,
    // then 14 + 13 = 27.
    MenuLayout l = compute_menu_layout(40, 22);
    EXPECT_EQ(l.count_1, 14);
    EXPECT_EQ(l.count_12, 27);
    l = compute_menu_layout(33, 22);
    EXPECT_EQ(l.count_1, 11);
    EXPECT_EQ(l.count_12, 22);
    l = compute_menu_layout(34, 22);  // 12, then 22 left: 11 and 11
    EXPECT_EQ(l.count_1, 12);
    EXPECT_EQ(l.count_12, 23);
}

struct MoveCase {
    uint8_t count, width, from, scan, to;
};

TEST(MenuMove, ArrowsHomeEndAndColumns) {
    // Right adds the length of the bar's column, and Left subtracts the length of the column to
    // its left. From the last column Right, and from the first column Left, jump by the count of
    // entries before the last column. A result past N is held to N. For forty entries split 14, 13
    // and 13: 15 Right gives 28, 40 Right gives 40 - 27 = 13, and 14 Left gives 41, held to 40.
    const MoveCase cases[] = {
        // wrap-around, Home and End
        {5, 11, 1, kScanUp, 5},
        {5, 11, 5, kScanDown, 1},
        {5, 11, 3, kScanUp, 2},
        {5, 11, 3, kScanDown, 4},
        {20, 30, 7, kScanHome, 1},
        {20, 30, 7, kScanEnd, 20},
        // one column: Left and Right do nothing
        {5, 11, 3, kScanLeft, 3},
        {5, 11, 3, kScanRight, 3},
        // other keys do nothing
        {5, 11, 3, kScanPgUp, 3},
        {5, 11, 3, kScanPgDn, 3},
        // two columns
        {20, 30, 3, kScanRight, 13},
        {20, 30, 13, kScanLeft, 3},
        {20, 30, 3, kScanLeft, 13},
        {20, 30, 13, kScanRight, 3},
        {31, 20, 16, kScanRight, 31},  // 32, held to 31
        {31, 20, 31, kScanLeft, 15},
        // three columns, forty entries: 14, 13 and 13
        {40, 22, 14, kScanRight, 28},
        {40, 22, 1, kScanLeft, 28},
        {40, 22, 28, kScanLeft, 15},
        {40, 22, 27, kScanRight, 40},
        {40, 22, 40, kScanRight, 13},
        {40, 22, 1, kScanRight, 15},
        {40, 22, 15, kScanRight, 28},
        {40, 22, 15, kScanLeft, 1},
        {40, 22, 14, kScanLeft, 40},  // 41, held to 40
        {40, 22, 28, kScanRight, 1},
    };
    for (const MoveCase& c : cases) {
        MenuLayout l = compute_menu_layout(c.count, c.width);
        EXPECT_EQ(menu_move(l, c.count, c.from, c.scan), c.to)
            << "N=" << int(c.count) << " from " << int(c.from) << " scan " << std::hex << int(c.scan);
    }
}

// A style above 3 is rewritten to 1 through the reference, while 0 keeps its value but gets style
// 1's colours. In every monochrome case the style is left as it is and the colours are 15 on 0,
// bar 0x70, shade 7.
TEST(MenuColours, StylesAndMonochrome) {
    struct Case {
        bool colour;
        uint8_t style, fore, back, bar, shade, style_after;
    };
    const Case cases[] = {
        {true, 1, 15, 1, 0x30, 15, 1}, {true, 2, 7, 0, 0x30, 7, 2},     {true, 3, 15, 4, 0x70, 15, 3},
        {true, 4, 15, 1, 0x30, 15, 1}, {true, 200, 15, 1, 0x30, 15, 1}, {true, 0, 15, 1, 0x30, 15, 0},
        {false, 1, 15, 0, 0x70, 7, 1}, {false, 3, 15, 0, 0x70, 7, 3},   {false, 9, 15, 0, 0x70, 7, 9},
    };
    for (const Case& c : cases) {
        uint8_t style = c.style;
        MenuColours m = choose_menu_colours(c.colour, style);
        SCOPED_TRACE(testing::Message() << "colour " << c.colour << " style " << int(c.style));
        EXPECT_EQ(m.fore, c.fore);
        EXPECT_EQ(m.back, c.back);
        EXPECT_EQ(m.bar_attr, c.bar);
        EXPECT_EQ(m.shade_fore, c.shade);
        EXPECT_EQ(style, c.style_after);
    }
}

}  // namespace

// Sessions: the menu opened on a book as the key loop opens it.
namespace {

constexpr int R = 25;

// Opens the menu through the command as the key loop would; false means the keys ran out with the
// menu still waiting.
bool run_menu(const std::vector<uint16_t>& keys) {
    return run_with_keys(keys, [] { section_menu_command(); });
}

// The menu as drawn, before any key: where the entries lie on screen.
TEST(MenuSession, EntriesOnScreenForTheLayouts) {
    struct Case {
        int count, width;
        std::vector<Placement> places;
    };
    const Case cases[] = {
        {5, 11, {{1, 36, 12}, {5, 36, 16}}},
        {20, 30, {{1, 6, 10}, {10, 6, 19}, {11, 46, 10}, {20, 46, 19}}},
        {31, 20, {{1, 11, 8}, {16, 11, 23}, {17, 51, 8}, {31, 51, 22}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " sections of width " << c.width);
        CommandView view = open_command_view(sections_book(c.count, c.width));
        EXPECT_FALSE(run_menu({}));  // waits for a key with the menu drawn
        for (const Placement& p : c.places) {
            EXPECT_EQ(cells(p.col, p.row, c.width), title_of(p.k, c.width)) << "entry " << int(p.k);
            // A title drawn one column too far left would put its S in this cell.
            EXPECT_NE(headless_char(p.col - 1, p.row), 'S');
        }
        // entry 1 carries the bar, the others the menu's colours (style 1)
        EXPECT_EQ(headless_attr(c.places[0].col, c.places[0].row), 0x30);
        // Style 1 is 15 on 1, which gives 1 * 16 + 15 = 0x1F for the entries off the bar.
        EXPECT_EQ(headless_attr(c.places[1].col, c.places[1].row), 0x1F);
    }
}

TEST(MenuSession, ThreeColumnsCutTheTitlesForTheRestOfTheRun) {
    // Thirty-character titles in three columns are cut to 22 for good: the width global and each
    // title's length in the book header change, not only what is drawn.
    CommandView view = open_command_view(sections_book(40, 30));
    EXPECT_FALSE(run_menu({}));
    EXPECT_EQ(section_title_width, 22);
    for (int k = 1; k <= 40; ++k) EXPECT_EQ(book->header.section_titles[k - 1].length, 22) << k;
    const Placement places[] = {{1, 6, 8}, {14, 6, 21}, {15, 30, 8}, {27, 30, 20}, {28, 54, 8}, {40, 54, 20}};
    for (const Placement& p : places) {
        EXPECT_EQ(cells(p.col, p.row, 22), title_of(p.k, 30).substr(0, 22)) << "entry " << int(p.k);
        EXPECT_EQ(headless_char(p.col + 22, p.row), ' ') << "entry " << int(p.k);
    }
    EXPECT_EQ(cells(6, 22, 22), std::string(22, ' '));  // column 1 ends on row 21
}

TEST(MenuSession, EnterMovesTheViewToTheChosenSection) {
    CommandView view = open_command_view(sections_book(20, 30));
    ASSERT_TRUE(run_menu({keys::Down, keys::Right, keys::Enter}));  // 2, then 12
    EXPECT_EQ(menu_choice, 12);
    EXPECT_EQ(prompt_exit_key, 0);
    EXPECT_EQ(top_line, 34);
    EXPECT_EQ(lines_above, 33);
    EXPECT_EQ(cells(1, 2, 9), "Text 12.1");
    EXPECT_NE(headless_row(R).find("<Q>uit"), std::string::npos);  // the key help is back
    EXPECT_TRUE(video_cursor_hidden());
}

TEST(MenuSession, EscKeepsTheViewButTheNextMenuOpensOnTheMovedBar) {
    CommandView view = open_command_view(sections_book(5, 11));
    top_line = 4;
    lines_above = 3;
    draw_page();
    ASSERT_TRUE(run_menu({keys::Down, keys::Down, keys::Esc}));
    EXPECT_EQ(prompt_exit_key, 27);
    EXPECT_EQ(menu_choice, 3);
    EXPECT_EQ(top_line, 4);
    EXPECT_EQ(lines_above, 3);
    EXPECT_EQ(cells(1, 2, 8), "Text 2.1");

    EXPECT_FALSE(run_menu({}));
    EXPECT_EQ(headless_attr(36, 14), 0x30);  // entry 3 highlighted
    EXPECT_EQ(headless_attr(36, 12), 0x1F);
}

TEST(MenuSession, WrapAroundAndKeysThatOnlyRedrawTheBar) {
    CommandView view = open_command_view(sections_book(5, 11));
    // menu_choice carries over: Up wraps from 1 to 5, so the next run starts on 5 and Down wraps
    // to 1. The third run's keys move nothing, Left included, since there is one column.
    ASSERT_TRUE(run_menu({keys::Up, keys::Enter}));
    EXPECT_EQ(menu_choice, 5);
    ASSERT_TRUE(run_menu({keys::Down, keys::Enter}));
    EXPECT_EQ(menu_choice, 1);
    ASSERT_TRUE(run_menu({keys::PgDn, keys::PgUp, keys::ch('x'), keys::Space, keys::Left, keys::F1, keys::Enter}));
    EXPECT_EQ(menu_choice, 1);
    EXPECT_EQ(top_line, 1);
}

TEST(MenuSession, QEndsTheProgramWithTheScreenGivenBack) {
    for (char q : {'q', 'Q'}) {
        CommandView view = open_command_view(sections_book(3, 8));
        headless_keys({keys::Down, keys::ch(q)});
        // 1000 marks a return from the command; q ends the program with 0 instead, with the cursor
        // shown and row 12 cleared.
        int code = run_program_part([] { section_menu_command(); }, 1000);
        EXPECT_EQ(code, 0);
        EXPECT_FALSE(video_cursor_hidden());
        EXPECT_EQ(headless_row(12), std::string(80, ' '));
    }
}

TEST(MenuSession, MonochromeEntriesWhiteOnBlackWithA70Bar) {
    for (uint8_t style : {1, 2, 3}) {
        // chosen is static so that the captureless lambda can read it; for each style, a
        // monochrome menu uses 0x0F and a 0x70 bar, and the screen behind gets 0x0F too.
        static uint8_t chosen;
        chosen = style;
        CommandView view = open_command_view(sections_book(5, 11), AdapterType::monochrome, 25,
                                             [](BookImage& b) { b.header.menu_style = chosen; });
        EXPECT_FALSE(run_menu({keys::Down}));
        EXPECT_EQ(headless_attr(36, 12), 0x0F) << int(style);
        EXPECT_EQ(headless_attr(36, 13), 0x70) << int(style);
        EXPECT_EQ(headless_attr(40, 5), 0x0F) << int(style);  // the screen behind
    }
}

TEST(MenuSession, AStyleAboveThreeBecomesOneInTheHeader) {
    CommandView view =
        open_command_view(sections_book(3, 8), AdapterType::vga, 25, [](BookImage& b) { b.header.menu_style = 7; });
    // The header's style 7 is rewritten to 1 when the menu opens, and the screen behind takes
    // style 1's 0x1F.
    EXPECT_FALSE(run_menu({}));
    EXPECT_EQ(book->header.menu_style, 1);
    EXPECT_EQ(headless_attr(40, 5), 0x1F);
}

// One banner row of 80 cells: 20 shading cells at the left, 41 copies of middle and 19 at the
// right.
std::string bar(char middle) {
    std::string left = std::string(11, '\xB0') + std::string(5, '\xB1') + std::string(3, '\xB2') + "\xDB";
    std::string right = "\xDB" + std::string(3, '\xB2') + std::string(5, '\xB1') + std::string(10, '\xB0');
    return left + std::string(41, middle) + right;
}

TEST(MenuSession, FrameAndPromptWithoutBanner) {
    CommandView view = open_command_view(sections_book(3, 8));
    EXPECT_FALSE(run_menu({}));
    // Without a banner the frame's top takes row 1 and no shading cell appears anywhere; the
    // prompt starts at column 7 of the bottom row, in 0x1F.
    std::string top = headless_row(1);
    EXPECT_EQ(top, "\xDA" + std::string(78, '\xC4') + "\xBF");
    for (int row = 1; row <= R; ++row)
        for (int col = 1; col <= 80; ++col) {
            uint8_t c = headless_char(col, row);
            ASSERT_TRUE(c != 0xB0 && c != 0xB1 && c != 0xB2 && c != 0xDB) << col << "," << row;
        }
    const std::string prompt = " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";
    EXPECT_EQ(cells(7, R, 67), prompt);
    EXPECT_EQ(headless_char(1, R), 0xC0);
    EXPECT_EQ(headless_attr(7, R), 0x1F);
    EXPECT_EQ(console_attr, 0x1F);
}

TEST(MenuSession, BannerBarsAndLines) {
    CommandView view = open_command_view(sections_book(3, 8, "@banner First banner\n@banner Second\n@menu-style 3\n"));
    EXPECT_FALSE(run_menu({}));
    // Two banner lines take four rows: a bar above, one row per line and a bar below, with each
    // line centred in a middle bar.
    std::string top_bar = bar('\xDF'), mid_bar = bar(' '), bottom_bar = bar('\xDC');
    EXPECT_EQ(headless_row(1), top_bar);
    std::string row2 = mid_bar;
    row2.replace(34, 12, "First banner");  // column 1 + (80 - 12) / 2 = 35
    EXPECT_EQ(headless_row(2), row2);
    std::string row3 = mid_bar;
    row3.replace(37, 6, "Second");  // column 38
    EXPECT_EQ(headless_row(3), row3);
    EXPECT_EQ(headless_row(4), bottom_bar);
    EXPECT_EQ(headless_char(1, 5), 0xB3);   // the frame's side goes on below
    EXPECT_EQ(headless_attr(1, 1), 0x4F);   // style 3: white on red
    EXPECT_EQ(headless_attr(36, 2), 0x4E);  // banner text yellow
    EXPECT_EQ(headless_attr(20, 4), 0x4F);
}

}  // namespace
