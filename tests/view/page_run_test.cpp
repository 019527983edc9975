// The page display against the emulated screen: the first page, the edge
// markers, tabs, highlights, hidden prefixes, the sideways shift, rows past
// the last line, the one-line scroll and the padded section titles.
#include "view/page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/console.h"
#include "tests/support/viewer_fixture.h"
#include "view/colours.h"

namespace {

// Seventy-eight characters, so whatever follows starts in column 79, next to the marker column.
const std::string k78(78, 'a');

// A book of the given text lines, stored without fragment codes.
std::string plain_book(const std::string& lines, const std::string& settings = "") {
    // "@encode off" stores the lines without fragment codes, and "@colours 10" fixes the
    // attributes. Any settings come before the text lines.
    return "@title Page\n@encode off\n@colours 10\n" + settings + lines;
}

// Redraws one line on row 2 with the given sideways shift.
void redraw(LineNumber line, uint8_t shift) {
    // Sets the global shift that draw_line reads; it stays set for any later draw.
    h_offset = shift;
    draw_line(line, 2);
}

TEST(DrawPage, FirstPageSitsBetweenTheStatusLines) {
    ViewerRun run = start_viewer("@title First\n@colours 10\n" + numbered_lines(30, ""));
    ASSERT_EQ(run.code, kStartedUp);
    for (int r = 2; r <= 24; ++r) {
        EXPECT_EQ(headless_row(r),
                  "Line " + std::to_string(r - 1) + std::string(80 - 5 - std::to_string(r - 1).size(), ' '))
            << headless_dump();
        EXPECT_EQ(headless_attr(1, r), 0x1F);
        EXPECT_EQ(headless_attr(80, r), 0x1F);
    }
    EXPECT_EQ(screen_text(1, 1, 5), "First");
    EXPECT_EQ(screen_text(25, 1, 4), " L: ");
}

TEST(DrawPage, FiftyRowScreenShowsFortyEightLines) {
    SessionOptions fifty;
    fifty.rows = 50;
    ViewerRun run = start_viewer(numbered_lines(100), fifty);
    ASSERT_EQ(run.code, kStartedUp);
    EXPECT_EQ(screen_rows, 50);
    EXPECT_EQ(screen_text(2, 1, 7), "Line 1 ");
    // On 50 rows the text runs from row 2 to row 49, which is 48 lines. The status shows 48 of the
    // 100 lines as 48%.
    EXPECT_EQ(screen_text(49, 1, 7), "Line 48");
    EXPECT_EQ(screen_text(50, 1, 13), " L:   48  48%");
}

TEST(DrawLine, RightMarkerWheneverSomethingVisibleLiesBeyond) {
    ViewerRun run = start_viewer(plain_book(std::string(80, 'x') + "\n" + std::string(81, 'y') + "\n" +
                                            std::string(82, 'z') + "\n" + std::string(80, 't') + "\t\n"));
    ASSERT_EQ(run.code, kStartedUp);
    // Exactly 80 characters fill the row without a marker. Lines of 81 or 82 characters show 79
    // characters and the marker in column 80, drawn in the text attribute.
    EXPECT_EQ(headless_row(2), std::string(80, 'x'));
    EXPECT_EQ(headless_row(3), std::string(79, 'y') + "\xAF");
    EXPECT_EQ(headless_row(4), std::string(79, 'z') + "\xAF");
    EXPECT_EQ(headless_attr(80, 4), text_attr);
    EXPECT_EQ(headless_row(5), std::string(79, 't') + "\xAF");  // a tab, as a blank would, lies beyond
}

TEST(DrawLine, ShiftHidesColumnsAndMarksTheLeftEdge) {
    ViewerRun run = start_viewer(plain_book("abcdefghijklmnop\nshort\n\n"));
    ASSERT_EQ(run.code, kStartedUp);
    redraw(1, 8);
    // Shift 8 hides a to h, and column 1 shows the marker, so the first visible character is j.
    EXPECT_EQ(screen_text(2, 1, 8), "\xAEjklmnop");  // the ninth character, i, is under the marker
    EXPECT_EQ(screen_text(2, 9, 80), std::string(72, ' '));
    redraw(2, 8);
    // A line shorter than the shift, and an empty line at shift 1, still show the marker in column
    // 1 of an otherwise blank row.
    EXPECT_EQ(headless_row(2), "\xAE" + std::string(79, ' '));
    redraw(3, 1);  // an empty line
    EXPECT_EQ(headless_row(2), "\xAE" + std::string(79, ' '));
    EXPECT_EQ(headless_attr(1, 2), text_attr);
}

TEST(DrawLine, ShiftWithMarginAndAWideByteAtTheLeftEdge) {
    ViewerRun run = start_viewer(plain_book("ab\tcdef\n", "@margin 3\n"));
    ASSERT_EQ(run.code, kStartedUp);
    // Unshifted, the margin puts three blanks before ab, and the tab fills columns 6 to 13.
    EXPECT_EQ(screen_text(2, 1, 18), "   ab        cdef ");
    redraw(1, 2);  // margin 3 with 2 hidden: the text starts one column further left
    EXPECT_EQ(screen_text(2, 1, 16),
              "\xAE"
              "ab        cdef ");
    // With shift 7, column 8 of the tab lies under the marker. Columns 9 to 13 give five blanks,
    // so cdef appears from screen column 7.
    redraw(1, 7);  // the tab straddles the edge: its visible part is blank
    EXPECT_EQ(screen_text(2, 1, 11), "\xAE     cdef ");
}

TEST(DrawLine, TabAtColumn76FillsToTheEdge) {
    std::string head(75, 'a');
    ViewerRun run = start_viewer(plain_book(head + "\tX\n" + head + "\tXY\n" + head + "\t\n"));
    ASSERT_EQ(run.code, kStartedUp);
    // A tab at column 76 blanks columns 76 onward. The marker takes column 80 only when X or XY
    // follows; a final tab leaves nothing beyond, so no marker appears.
    EXPECT_EQ(headless_row(2), head + "    \xAF");
    EXPECT_EQ(headless_row(3), head + "    \xAF");
    EXPECT_EQ(headless_row(4), head + "     ");
}

TEST(DrawLine, HighlightRunsToTheRowsEndAndIntoTheMarker) {
    ViewerRun run = start_viewer(plain_book("abc{b}def\nab{i}c{/i}d\n" + k78 + "{u}bcde\nfollowing\n"));
    ASSERT_EQ(run.code, kStartedUp);
    ASSERT_NE(highlight_attr, text_attr);
    EXPECT_EQ(screen_text(2, 1, 7), "abcdef ");
    EXPECT_EQ(headless_attr(3, 2), text_attr);
    // An unclosed {b} keeps the highlight up to column 80, while {i}...{/i} covers only the c.
    EXPECT_EQ(headless_attr(4, 2), highlight_attr);
    EXPECT_EQ(headless_attr(80, 2), highlight_attr);
    EXPECT_EQ(headless_attr(3, 3), highlight_attr);
    EXPECT_EQ(headless_attr(4, 3), text_attr);
    EXPECT_EQ(headless_attr(80, 3), text_attr);
    // {u} at column 79 highlights both the b and the marker in column 80.
    EXPECT_EQ(headless_row(4), k78 + "b\xAF");
    EXPECT_EQ(headless_attr(79, 4), highlight_attr);
    EXPECT_EQ(headless_attr(80, 4), highlight_attr);
    EXPECT_EQ(headless_attr(1, 5), text_attr);  // no carry into the next line
}

TEST(DrawLine, HighlightSwitchedOnInHiddenColumnsIsNotApplied) {
    ViewerRun run = start_viewer(plain_book("ab{b}cdefgh\n"));
    ASSERT_EQ(run.code, kStartedUp);
    // With shift 4, the {b} before c lies in hidden columns, so f, g and h keep the text
    // attribute.
    redraw(1, 4);
    EXPECT_EQ(screen_text(2, 1, 5),
              "\xAE"
              "fgh ");
    EXPECT_EQ(headless_attr(2, 2), text_attr);
    redraw(1, 2);  // the switch right at the edge: hidden too
    EXPECT_EQ(screen_text(2, 1, 5),
              "\xAE"
              "defg");
    EXPECT_EQ(headless_attr(2, 2), text_attr);
}

TEST(DrawLine, FormFeedTildeAndPrefixes) {
    ViewerRun run = start_viewer(plain_book("a{ff}b~c\n-C-Screen only\n[X:  prog.exe /p]Run the program\n-C\n[X:x]\n"));
    ASSERT_EQ(run.code, kStartedUp);
    // {ff} shows as one blank and the tilde shows nothing, giving "a bc".
    EXPECT_EQ(screen_text(2, 1, 5), "a bc ");
    // The -C- prefix and a closed [X:...] prefix are not shown. A bare -C is ordinary text, and
    // [X:x] with nothing after it leaves a blank row.
    EXPECT_EQ(screen_text(3, 1, 12), "Screen only ");
    EXPECT_EQ(screen_text(4, 1, 16), "Run the program ");
    EXPECT_EQ(screen_text(5, 1, 3), "-C ");
    EXPECT_EQ(headless_row(6), std::string(80, ' '));
}

TEST(DrawLine, ProgramLineWithoutBracketShowsNothingOfIt) {
    ViewerRun run = start_viewer(plain_book("[X:prog]after\nnext line\n"), {}, [](BookImage& image) {
        // The hook overwrites the first ']' among the first 32 stored bytes, leaving the [X:
        // prefix unclosed.
        char* bracket = static_cast<char*>(std::memchr(image.areas[0].bytes, ']', 32));
        ASSERT_NE(bracket, nullptr);
        *bracket = 'Z';
    });
    ASSERT_EQ(run.code, kStartedUp);
    // With its bracket gone, none of the line is shown, while the next line is drawn as usual.
    EXPECT_EQ(headless_row(2), std::string(80, ' '));
    EXPECT_EQ(screen_text(3, 1, 10), "next line ");
}

TEST(DrawLine, FragmentsAndTheOnesCutByTheEdges) {
    // Codes 80h and 81h stored as plain bytes, then read as fragment codes.
    ViewerRun run = start_viewer(plain_book("{x80}-{x81}\n" + std::string(77, 'a') + "{x80}b\n{x01}{x80}\n"), {},
                                 [](BookImage& image) {
                                     // Setting encoded after binding makes the stored bytes 80h
                                     // and 81h read as fragment entries 1 (WXYZ, four characters)
                                     // and 2 (hi).
                                     image.header.encoded = 1;
                                     image.fragments[1] = FragmentEntry{4, {'W', 'X', 'Y', 'Z', 0, 0}};
                                     image.fragments[2] = FragmentEntry{2, {'h', 'i', 0, 0, 0, 0}};
                                 });
    ASSERT_EQ(run.code, kStartedUp);
    EXPECT_EQ(screen_text(2, 1, 8), "WXYZ-hi ");
    // At column 78 the four-column fragment is cut at the edge, where the
    // marker says that the line goes on.
    EXPECT_EQ(headless_row(3), std::string(77, 'a') + "WX\xAF");
    // A plain-marked line shows byte 80h itself.
    EXPECT_EQ(screen_text(4, 1, 2), "\x80 ");
    // Shifted by 2, W and X are hidden and Y is under the marker: the
    // fragment's last character shows in column 2.
    h_offset = 2;
    draw_line(1, 2);
    EXPECT_EQ(screen_text(2, 1, 6), "\xAEZ-hi ");
}

TEST(DrawLine, RowsPastTheLastLineAreBlankWithoutMarker) {
    ViewerRun run = start_viewer(plain_book("one\ntwo\n"));
    ASSERT_EQ(run.code, kStartedUp);
    EXPECT_EQ(headless_row(4), std::string(80, ' '));
    // Rows past the last line are filled in the text attribute.
    EXPECT_EQ(headless_attr(40, 24), text_attr);
    put_text(1, 5, 0x4E, "junk");
    redraw(3, 8);
    draw_line(3, 5);
    EXPECT_EQ(headless_row(5), std::string(80, ' '));
    EXPECT_EQ(headless_attr(1, 5), text_attr);
}

TEST(LineDown, ScrollsOneLineUntilTheLastIsOnTheBottomRow) {
    ViewerRun run = start_viewer(numbered_lines(25));
    ASSERT_EQ(run.code, kStartedUp);
    std::string top = headless_row(1);
    std::string bottom = headless_row(25);
    line_down();
    EXPECT_EQ(top_line, 2);
    EXPECT_EQ(lines_above, 1);
    EXPECT_EQ(screen_text(2, 1, 7), "Line 2 ");
    EXPECT_EQ(screen_text(24, 1, 7), "Line 24");
    line_down();
    EXPECT_EQ(screen_text(24, 1, 7), "Line 25");
    std::string before = headless_dump();
    line_down();
    EXPECT_EQ(top_line, 3);
    EXPECT_EQ(headless_dump(), before);
    // Status rows 1 and 25 are left exactly as they were at start-up.
    EXPECT_EQ(headless_row(1), top);
    EXPECT_EQ(headless_row(25), bottom);
}

TEST(ScrollTextRows, DownBlanksRowTwoAndLeavesTheStatusLines) {
    ViewerRun run = start_viewer("@colours 12\n" + numbered_lines(40));
    ASSERT_EQ(run.code, kStartedUp);
    std::string top = headless_row(1);
    std::string bottom = headless_row(25);
    // Scrolling down moves rows 2 to 23 onto rows 3 to 24 and blanks row 2 in the text attribute.
    // The status rows keep their contents.
    scroll_text_rows(true);
    EXPECT_EQ(headless_row(2), std::string(80, ' '));
    EXPECT_EQ(headless_attr(1, 2), text_attr);
    EXPECT_EQ(screen_text(3, 1, 7), "Line 1 ");
    EXPECT_EQ(screen_text(24, 1, 7), "Line 22");
    EXPECT_EQ(headless_row(1), top);
    EXPECT_EQ(headless_row(25), bottom);
    // Afterwards the console window covers the whole screen, so the cursor can be placed on row
    // 25.
    EXPECT_EQ(console_where_row(), 1);  // the window is the whole screen again
    console_goto(1, 25);
    EXPECT_EQ(console_where_row(), 25);
}

TEST(PadSectionTitles, TrimsThenPadsToTheLongest) {
    ViewerRun run = start_viewer("@section Intro\nA\n", {}, [](BookImage& image) {
        BookHeader& h = image.header;
        h.section_count = 3;
        h.section_titles[0].assign("Intro    ");
        h.section_titles[1].assign("Seventeen letters   ");
        h.section_titles[2].assign("");
    });
    // Either start-up result is accepted; only the section titles are checked.
    EXPECT_TRUE(run.code == kStartedUp || run.code == kScriptExhausted);
    // Trailing blanks are trimmed first, so the longest title is "Seventeen letters" at 17
    // characters. Every title, the empty one included, is padded with blanks to that width.
    EXPECT_EQ(section_title_width, 17);
    const BookHeader& h = run.image->header;
    EXPECT_EQ(h.section_titles[0].view(), "Intro            ");
    EXPECT_EQ(h.section_titles[1].view(), "Seventeen letters");
    EXPECT_EQ(h.section_titles[2].view(), std::string(17, ' '));
}

}  // namespace
