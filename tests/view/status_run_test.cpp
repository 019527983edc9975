// The title and key-help lines: their exact texts, the position and
// percentage figures, the current section title, and the two writers the
// dialogs use.
#include "view/status.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "tests/support/viewer_fixture.h"
#include "toolkit/region.h"
#include "view/colours.h"

namespace {

// Every expected bottom row is these 34 characters of key names between a 19-character block of
// figures and arrows and a 19-character output reminder, with " <Q>uit " closing it at column 80.
const std::string kKeys = "PgUp/Dn,Hm,End, <F>ind, <R>epeat, ";

// The position figures, columns 4 to 13 of the bottom row.
std::string position() { return screen_text(screen_rows, 4, 13); }

// The title is followed by 34 blanks and a 16-character right end, so the row is exactly 80
// characters.
TEST(StatusLines, TitleLineIsEightyCharactersInStatusColours) {
    std::string title(30, 'T');
    ViewerRun run = start_viewer("@title " + title + "\n@colours 5\nx\n");
    ASSERT_EQ(run.code, kStartedUp);
    EXPECT_EQ(headless_row(1), title + std::string(34, ' ') + "         <I>nfo ");
    // ASSERT stops at the first column in the wrong attribute, and the streamed x names that
    // column.
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(headless_attr(x, 1), 0x4F) << x;
}

// The output setting changes only the reminder; each of the four reminders is padded to 19
// characters, so the row stays 80 wide.
TEST(StatusLines, KeyHelpLineForEachOutputRight) {
    struct Case {
        const char* output;
        std::string reminder;
    } cases[] = {
        {"none", std::string(19, ' ')},
        {"print", "<P>rint, " + std::string(10, ' ')},
        {"file", "<T>o file," + std::string(9, ' ')},
        {"both", "<P>rint, <T>o file,"},
    };
    for (const Case& c : cases) {
        ViewerRun run = start_viewer(std::string("@output ") + c.output + "\nx\n");
        ASSERT_EQ(run.code, kStartedUp);
        std::string expected = " L:    1 100% \x18/\x19, " + kKeys + c.reminder + " <Q>uit ";
        EXPECT_EQ(headless_row(25), expected) << c.output;
        // Both ends of the row are checked, so the attribute must run the whole 80 columns.
        EXPECT_EQ(headless_attr(1, 25), status_attr);
        EXPECT_EQ(headless_attr(80, 25), status_attr);
    }
}

// The figures depend only on the line count, the lines above and the rows,
// so one small book serves every case with its line count set.
TEST(DrawPosition, LineAndRoundedPercentage) {
    // The expected figures show the line at the page's foot, which is lines_above + 23 capped at
    // the line count, as a percentage of the count rounded half up: 23 of 1000 is 2.3%, so 2%;
    // 1013 is capped to 1000, so 100%; 12323 of 12400 is 99.38%, so 99%.
    struct Case {
        int lines;
        int lines_above;
        std::string figures;
    } cases[] = {
        {1000, 0, "   23   2%"},   {1000, 977, " 1000 100%"},
        {1000, 990, " 1000 100%"},                                // the last text row lies past the end
        {184, 0, "   23  13%"},                                   // 12.5 rounds up
        {3000, 0, "   23   1%"},                                  // 0.77 rounds up
        {3000, 11, "   34   1%"},                                 // 1.13 rounds down
        {200, 0, "   23  12%"},                                   // 11.5 rounds up
        {10, 0, "   10 100%"},     {12400, 12300, "12323  99%"},  // five digits start right after "L:"
    };
    // Three lines are enough because each case overwrites the globals draw_position reads.
    ViewerRun run = start_viewer(numbered_lines(3));
    ASSERT_EQ(run.code, kStartedUp);
    for (const Case& c : cases) {
        line_count = static_cast<uint16_t>(c.lines);
        lines_above = static_cast<uint16_t>(c.lines_above);
        // top_line is kept one past lines_above, as the viewer keeps them.
        top_line = static_cast<LineNumber>(c.lines_above + 1);
        draw_position();
        EXPECT_EQ(position(), c.figures) << c.lines << " lines, " << c.lines_above << " above";
    }
    // After the five-digit case, the "L:" label must still stand in columns 1 to 3.
    EXPECT_EQ(screen_text(25, 1, 3), " L:");
}

TEST(DrawPosition, FirstPageOfARealBook) {
    // 184 lines give 23 / 184 = 12.5%, which shows as 13%, the same figure as the set case, here
    // reached by a real start-up.
    ViewerRun run = start_viewer("@encode off\n" + numbered_lines(184, ""));
    ASSERT_EQ(run.code, kStartedUp);
    EXPECT_EQ(position(), "   23  13%");
}

TEST(DrawPosition, SectionTitleOfTheTopLine) {
    ViewerRun run = start_viewer("@title Book\nbefore\n@section Only one\nfirst\n");
    ASSERT_EQ(run.code, kStartedUp);
    ASSERT_EQ(top_line, 1);  // before the start of section 1
    std::string title = "\x15-Only one";
    // The title is centred in the 42 columns from 23: a 10-character title leaves 32 spare, so it
    // starts at column 23 + 16 = 39.
    int column = 23 + (42 - static_cast<int>(title.size())) / 2;
    EXPECT_EQ(screen_text(1, column, column + static_cast<int>(title.size()) - 1), title);
    // With sections, the right end reads " <I>nfo, <M>enu " rather than the " <I>nfo " a book
    // without them shows.
    EXPECT_EQ(screen_text(1, 65, 80), " <I>nfo, <M>enu ");
}

TEST(DrawPosition, SectionFollowsTheTopLineAndTitlesCoverEachOther) {
    std::string m = "@title Book\n@section A\n";
    for (int i = 0; i < 30; ++i) m += "a\n";
    m += "@section Bbbbbbbb\n";
    for (int i = 0; i < 30; ++i) m += "b\n";
    m += "@section Cc\nc\n";
    ViewerRun run = start_viewer(m);
    // Either start-up code is accepted, since the checks below set the globals and draw the
    // figures directly.
    EXPECT_TRUE(run.code == kStartedUp || run.code == kScriptExhausted);
    struct Case {
        LineNumber top;
        std::string title;
    } cases[] = {{1, "A       "}, {30, "A       "}, {31, "Bbbbbbbb"}, {60, "Bbbbbbbb"}, {61, "Cc      "}};
    for (const Case& c : cases) {
        top_line = c.top;
        // lines_above is kept one below top_line for each case.
        lines_above = static_cast<uint16_t>(c.top - 1);
        draw_position();
        std::string text = "\x15-" + c.title;
        EXPECT_EQ(screen_text(1, 39, 48), text) << c.top;
    }
}

TEST(DrawPosition, NoSectionsNoTitle) {
    ViewerRun run = start_viewer("@title Book\nline\n");
    ASSERT_EQ(run.code, kStartedUp);
    // With no section, the middle stays blank: 4 title characters, 60 blanks and the 16-character
    // end make 80.
    EXPECT_EQ(headless_row(1), "Book" + std::string(60, ' ') + "         <I>nfo ");
}

TEST(WriteCentred, SpanAndOverlongText) {
    start_machine();
    screen_init();
    // 79 characters in 80 columns leave one spare, and half of one rounds down to zero, so the
    // text starts at column 1.
    write_centred(1, 80, 3, 0x1F, std::string(79, 'a'));
    EXPECT_EQ(headless_char(1, 3), 'a');
    // Two spare columns put one blank on each side, so the text starts at column 2 and column 1
    // stays blank.
    write_centred(1, 80, 4, 0x1F, std::string(78, 'b'));
    EXPECT_EQ(headless_char(1, 4), ' ');
    EXPECT_EQ(headless_char(2, 4), 'b');
    EXPECT_EQ(headless_attr(2, 4), 0x1F);
    write_centred(23, 64, 5, 0x1F, std::string(50, 'c'));  // not cut at the span's end
    // Longer than its 42-column span, the text starts at the span's first column and runs on to
    // column 72.
    EXPECT_EQ(screen_text(5, 23, 72), std::string(50, 'c'));
}

TEST(WritePrompt, WritesAtTheCursorAndMovesPastTheText) {
    start_machine();
    screen_init();
    console_attr = 0x4E;
    move_cursor(5, 25);
    write_prompt("Find: ");
    EXPECT_EQ(screen_text(25, 5, 10), "Find: ");
    EXPECT_EQ(headless_attr(10, 25), 0x4E);
    // Six characters written from column 5 leave the cursor at column 11, on the same row.
    EXPECT_EQ(cursor_column(), 11);
    EXPECT_EQ(cursor_row(), 25);
}

}  // namespace
