// Start-up and shutdown of the viewer: the display set-up for each adapter,
// the view state's start values and the screen given back at the end.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "search/find.h"
#include "tests/support/keys.h"
#include "tests/support/viewer_fixture.h"
#include "toolkit/region.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"

namespace {

// Options for a given adapter and row count, leaving every other option at its default.
SessionOptions on(AdapterType adapter, int rows = 25) {
    SessionOptions o;
    o.adapter = adapter;
    o.rows = rows;
    return o;
}

TEST(ViewerStart, ViewStateStartValues) {
    // The hook sets a search text before start-up so the test can see start-up clear it.
    ViewerRun run = start_viewer("@margin 4\n@colours 3\n" + numbered_lines(40, ""), {},
                                 [](BookImage&) { find_text.assign("old"); });
    ASSERT_EQ(run.code, kStartedUp);
    EXPECT_EQ(line_count, 40);
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(lines_above, 0);
    EXPECT_EQ(h_offset, 0);
    EXPECT_EQ(screen_rows, 25);
    // A margin of 4 becomes four spaces printed before each text line, as row 2 shows.
    EXPECT_EQ(margin_text.view(), "    ");
    EXPECT_EQ(adapter_kind, 3);
    EXPECT_EQ(console_attr, text_attr);
    EXPECT_TRUE(find_text.empty());
    EXPECT_TRUE(video_cursor_hidden());
    EXPECT_FALSE(video_blinking());
    EXPECT_EQ(screen_text(2, 1, 11), "    Line 1 ");
}

TEST(ViewerStart, AdapterKindAndBlinkControlPerAdapter) {
    struct Case {
        AdapterType adapter;
        uint8_t kind;
    } cases[] = {{AdapterType::monochrome, 1}, {AdapterType::cga, 2}, {AdapterType::ega, 3}, {AdapterType::vga, 3}};
    for (const Case& c : cases) {
        ViewerRun run = start_viewer("text\n", on(c.adapter));
        ASSERT_EQ(run.code, kStartedUp);
        EXPECT_EQ(adapter_kind, c.kind);
        if (c.adapter == AdapterType::cga) {
            EXPECT_EQ(cga_mode_register(), 0x09);
        }
        if (c.kind == 3) {
            EXPECT_FALSE(video_blinking());
        }
        EXPECT_TRUE(video_cursor_hidden());
        EXPECT_EQ(screen_text(2, 1, 5), "text ");
    }
}

TEST(ViewerStart, UsesEveryRowOfTallTextModes) {
    for (int rows : {43, 50}) {
        ViewerRun run = start_viewer(numbered_lines(100), on(AdapterType::vga, rows));
        ASSERT_EQ(run.code, kStartedUp);
        EXPECT_EQ(screen_rows, rows);
        // In tall modes the text ends on row rows - 1 with line rows - 2, and the status takes the
        // last row.
        EXPECT_EQ(screen_text(rows - 1, 1, 8), "Line " + std::to_string(rows - 2) + " ");
        EXPECT_EQ(screen_text(rows, 1, 4), " L: ");
    }
}

TEST(SetupScreen, GraphicsModeBecomesColourTextAndTextModesStay) {
    ViewerRun run = start_viewer("text\n");
    ASSERT_EQ(run.code, kStartedUp);
    // Mode 12h is replaced by mode 3, while mode 1 is left as it is, and the cursor is hidden
    // either way.
    video_set_mode(0x12);
    setup_screen();
    EXPECT_EQ(video_mode(), 3);
    video_set_mode(1);
    setup_screen();
    EXPECT_EQ(video_mode(), 1);
    EXPECT_TRUE(video_cursor_hidden());
}

TEST(ViewerShutdown, GivesTheScreenBackInTheStartingAttribute) {
    for (AdapterType adapter : {AdapterType::monochrome, AdapterType::cga, AdapterType::vga}) {
        // The hook sets the console attribute to 1Eh before start-up, and saved_attr records it.
        ViewerRun run = start_viewer("@colours 16\ntext\n", on(adapter), [](BookImage&) { console_attr = 0x1E; });
        ASSERT_EQ(run.code, kStartedUp);
        EXPECT_EQ(saved_attr, 0x1E);
        // Shutdown fills all 80 × 25 cells with spaces in the saved 1Eh, homes the cursor to 1,1,
        // shows it and turns blinking back on. On CGA the mode register becomes 29h.
        viewer_shutdown();
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x) {
                ASSERT_EQ(headless_char(x, y), ' ');
                ASSERT_EQ(headless_attr(x, y), 0x1E);
            }
        EXPECT_EQ(console_attr, 0x1E);
        EXPECT_EQ(console_where_column(), 1);
        EXPECT_EQ(console_where_row(), 1);
        EXPECT_FALSE(video_cursor_hidden());
        EXPECT_TRUE(video_blinking());
        if (adapter == AdapterType::cga) {
            EXPECT_EQ(cga_mode_register(), 0x29);
        }
    }
}

// The whole program on the headless machine: entry, start-up, first
// screen; the script runs out in the key loop with the screen as drawn.
TEST(Program, FirstScreenOfAThousandLineBook) {
    std::unique_ptr<BookImage> image = make_book("@title Thousand\n@colours 13\n" + numbered_lines(1000, ""));
    struct Case {
        std::vector<std::string> args;
        int rows;
        std::string figures;
        // The book's scheme 13 gives text 1Eh and status 70h, while the argument 7 gives 0Eh and
        // 1Fh. The percentage is rounded: 23 of 1000 lines is 2%, and 48 is 4.8%, shown as 5%.
        uint8_t text, status;
    } cases[] = {
        {{}, 25, "   23   2%", 0x1E, 0x70},
        {{"7"}, 25, "   23   2%", 0x0E, 0x1F},
        {{}, 50, "   48   5%", 0x1E, 0x70},
    };
    for (const Case& c : cases) {
        SessionOptions options;
        options.args = c.args;
        options.rows = c.rows;
        EXPECT_EQ(run_viewer(*image, {}, options), kScriptExhausted);
        EXPECT_EQ(screen_text(1, 1, 9), "Thousand ");
        EXPECT_EQ(screen_text(2, 1, 7), "Line 1 ");
        EXPECT_EQ(screen_text(c.rows - 1, 1, 8), "Line " + std::to_string(c.rows - 2) + " ");
        EXPECT_EQ(screen_text(c.rows, 4, 13), c.figures);
        EXPECT_EQ(headless_attr(1, 2), c.text);
        EXPECT_EQ(headless_attr(80, c.rows - 1), c.text);
        EXPECT_EQ(headless_attr(1, 1), c.status);
        EXPECT_EQ(headless_attr(80, c.rows), c.status);
    }
}

TEST(Program, QuitGivesTheScreenBack) {
    std::unique_ptr<BookImage> image = make_book(numbered_lines(5));
    // Q on a five-line book returns 0 and leaves row 2 blank, the cursor shown and blinking on.
    EXPECT_EQ(run_viewer(*image, {keys::ch('q')}), 0);
    EXPECT_EQ(headless_row(2), std::string(80, ' '));
    EXPECT_FALSE(video_cursor_hidden());
    EXPECT_TRUE(video_blinking());
}

}  // namespace
