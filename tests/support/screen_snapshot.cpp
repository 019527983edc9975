/*
 * Captures every cell of the emulated screen with the cursor position, shape and visibility, and
 * compares two captures field by field so a failure names the part that differs.
 */
#include "tests/support/screen_snapshot.h"

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/video.h"

ScreenSnapshot take_screen_snapshot() {
    ScreenSnapshot s;
    // Cells are stored row by row, so cell (col, row) sits at index (row - 1) * kScreenColumns +
    // col - 1.
    for (int row = 1; row <= video_rows(); ++row)
        for (int col = 1; col <= kScreenColumns; ++col) {
            s.chars.push_back(headless_char(col, row));
            s.attrs.push_back(headless_attr(col, row));
        }
    s.cursor = query_cursor();
    s.hidden = video_cursor_hidden();
    return s;
}

void expect_same_screen(const ScreenSnapshot& a, const ScreenSnapshot& b) {
    EXPECT_EQ(a.chars, b.chars);
    EXPECT_EQ(a.attrs, b.attrs);
    EXPECT_EQ(a.cursor.col, b.cursor.col);
    EXPECT_EQ(a.cursor.row, b.cursor.row);
    EXPECT_EQ(a.cursor.top, b.cursor.top);
    EXPECT_EQ(a.cursor.bottom, b.cursor.bottom);
    EXPECT_EQ(a.hidden, b.hidden);
}
