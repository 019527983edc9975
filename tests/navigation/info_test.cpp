// The information screen: the panel, where its lines stand, its colours,
// and the screen and cursor exactly as before once a key removed it.
#include "navigation/info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "tests/support/command_view.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"
#include "tests/support/screen_snapshot.h"
#include "toolkit/region.h"
#include "view/colours.h"
#include "view/view_state.h"

namespace {

constexpr int R = 25;

// A book whose page fills every text row, so that a restore shows.
std::string book_with_info(const std::string& info_lines) {
    std::string m = "@title Info\n" + info_lines;
    for (int i = 1; i <= 40; ++i) m += "Page line " + std::to_string(i) + " with some words on it\n";
    return m;
}

bool run_info(const std::vector<uint16_t>& keys) {
    return run_with_keys(keys, [] { show_info_screen(); });
}

TEST(InfoScreen, LinesCentredInTheFramedPanel) {
    const std::string long_line(58, 'L');
    CommandView view = open_command_view(book_with_info("@info " + long_line + "\n@info X\n@info Third line\n"));
    EXPECT_FALSE(run_info({}));  // the panel waits for its key
    EXPECT_EQ(headless_char(9, 6), 0xDA);
    EXPECT_EQ(headless_char(71, 6), 0xBF);
    EXPECT_EQ(headless_char(9, 20), 0xC0);
    EXPECT_EQ(headless_char(71, 20), 0xD9);
    EXPECT_EQ(headless_char(9, 12), 0xB3);
    EXPECT_EQ(headless_char(8, 12), ' ');  // the blank column outside each side
    EXPECT_EQ(headless_char(72, 12), ' ');
    EXPECT_EQ(headless_row(8).substr(10, 58), long_line);  // column 11
    EXPECT_EQ(headless_char(10, 8), ' ');
    EXPECT_EQ(headless_char(40, 9), 'X');
    EXPECT_EQ(headless_char(39, 9), ' ');
    EXPECT_EQ(headless_row(10).substr(34, 10), "Third line");  // 10 + (61 - 10) div 2 = 35
    for (int col = 8; col <= 72; ++col) EXPECT_EQ(headless_attr(col, 13), 0x1F) << col;
    EXPECT_EQ(headless_attr(40, 9), 0x1F);
    EXPECT_EQ(console_attr, 0x1F);
    EXPECT_NE(headless_attr(7, 13), 0x1F);  // the page around it stays
}

TEST(InfoScreen, NoLinesStillShowsThePanelAndWaits) {
    CommandView view = open_command_view(book_with_info(""));
    EXPECT_FALSE(run_info({}));
    EXPECT_EQ(headless_char(9, 6), 0xDA);
    EXPECT_EQ(headless_char(71, 20), 0xD9);
    for (int row = 7; row <= 19; ++row) EXPECT_EQ(headless_row(row).substr(9, 61), std::string(61, ' ')) << row;
}

TEST(InfoScreen, AnyKeyPutsBackScreenAndCursor) {
    for (uint16_t key : {keys::F1, keys::Esc, keys::ch('q'), keys::Enter}) {
        CommandView view = open_command_view(book_with_info("@info About this book\n"));
        move_cursor(17, 9);  // a cursor somewhere under the panel, then shown
        show_cursor();
        ScreenSnapshot before = take_screen_snapshot();
        ASSERT_TRUE(run_info({key}));
        expect_same_screen(before, take_screen_snapshot());
        EXPECT_EQ(console_attr, text_attr);
        EXPECT_EQ(window_count(), 0);
        EXPECT_EQ(headless_keys_left(), 0u);  // one key read, no more
    }
}

// The terminal grows while the panel shows: the page is drawn on the new
// rows and the panel put back over it; a key then removes it as before.
TEST(InfoScreen, PanelIsPutBackOverThePageAtANewSize) {
    {
        CommandView view = open_command_view(book_with_info("@info About this book\n"));
        headless_resize(30);
        EXPECT_FALSE(run_info({}));
        EXPECT_EQ(screen_rows, 30);
        EXPECT_EQ(window_count(), 1);
        EXPECT_EQ(headless_row(29).substr(0, 25), "Page line 28 with some wo");
        EXPECT_EQ(headless_attr(1, 30), status_attr);
        EXPECT_EQ(headless_char(9, 6), 0xDA);
        EXPECT_EQ(headless_char(71, 20), 0xD9);
        EXPECT_NE(headless_row(8).find("About this book"), std::string::npos) << headless_dump();
    }
    CommandView view = open_command_view(book_with_info("@info About this book\n"));
    headless_resize(30);
    EXPECT_TRUE(run_info({keys::Esc}));
    EXPECT_EQ(window_count(), 0);
    EXPECT_EQ(headless_row(12).substr(0, 25), "Page line 11 with some wo");
    EXPECT_EQ(headless_row(29).substr(0, 25), "Page line 28 with some wo");
    EXPECT_EQ(console_attr, text_attr);
}

TEST(InfoScreen, MonochromePanelIsLightGreyOnBlack) {
    CommandView view = open_command_view(book_with_info("@info Mono\n"), AdapterType::monochrome);
    EXPECT_FALSE(run_info({}));
    EXPECT_EQ(headless_attr(9, 6), 0x07);
    EXPECT_EQ(headless_attr(39, 8), 0x07);
    EXPECT_EQ(headless_attr(20, 15), 0x07);
}

}  // namespace
