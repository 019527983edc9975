// Regions and the cursor: copies to and from the screen, the window stack,
// filled rectangles, cells read back, cursor shapes and the blink control.
#include "toolkit/region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_memory.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "tests/support/machine.h"
#include "tests/support/screen_snapshot.h"
#include "toolkit/screen.h"

namespace {

// Boots the emulated machine with the given adapter and row count, then initialises the screen and
// the region module. Tests call it again to begin afresh, for example on another adapter.
void start(AdapterType adapter = AdapterType::vga, int rows = 25) {
    start_machine(adapter, rows);
    screen_init();
    region_init();
}

// A screen where every cell differs from its neighbours in character and attribute.
void fill_pattern() {
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            // Both bytes come from the position. The character is 'A' + (x + y) mod 26 and the
            // attribute is x*7 + y cut to a byte. So cell (1,1) holds 'C' with attribute 8, and
            // its right neighbour (2,1) holds 'D' with attribute 15.
            char c = static_cast<char>('A' + (x + y) % 26);
            put_text(static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x * 7 + y),
                     std::string(1, c));
        }
}

TEST(Regions, CopyOutAndInRoundTripRowByRow) {
    for (AdapterType adapter : {AdapterType::vga, AdapterType::cga}) {
        start(adapter);
        fill_pattern();
        // Three columns by two rows, at two bytes per cell.
        uint8_t buffer[3 * 2 * 2];
        // Cells are stored row by row, each as its character followed by its attribute. So index 0
        // is the character of (10,4), and index 11, the last byte, is the attribute of (12,5).
        copy_region_out(10, 4, 12, 5, buffer);
        EXPECT_EQ(buffer[0], headless_char(10, 4));
        EXPECT_EQ(buffer[1], headless_attr(10, 4));
        EXPECT_EQ(buffer[6], headless_char(10, 5));  // second row after three cells
        EXPECT_EQ(buffer[11], headless_attr(12, 5));
        ScreenSnapshot before = take_screen_snapshot();
        // Blanking first makes the restore observable: if copy_region_in stored nothing, the
        // snapshot comparison would fail.
        blank_rect(10, 4, 12, 5, 0, 0);
        copy_region_in(10, 4, 12, 5, buffer);
        expect_same_screen(take_screen_snapshot(), before);
        // On both adapters, interrupts must be enabled again after the copies.
        EXPECT_TRUE(cpu_interrupts_enabled());
    }
}

TEST(Regions, FillRectWholeScreen) {
    start();
    fill_pattern();
    fill_rect(1, 1, 80, 25, 7, 0, ' ');
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            ASSERT_EQ(headless_char(x, y), ' ') << x << "," << y;
            ASSERT_EQ(headless_attr(x, y), 0x07) << x << "," << y;
        }
}

TEST(Regions, ReadCellGivesWhatPutTextWrote) {
    start(AdapterType::cga);
    put_text(17, 9, 0x1F, "A");
    ScreenCell c = read_cell(17, 9);
    EXPECT_EQ(c.attr, 0x1F);
    EXPECT_EQ(c.ch, 0x41);
    EXPECT_EQ(char_at(17, 9), 0x41);
}

TEST(WindowStack, CloseRestoresCellsCursorAndShapeExactly) {
    start();
    fill_pattern();
    // Hidden on the VGA, the cursor reports top 14 and bottom 0. The window stack must bring back
    // this hidden shape, not a visible one.
    place_cursor(33, 7);
    hide_cursor();
    ScreenSnapshot before = take_screen_snapshot();
    EXPECT_EQ(before.cursor.top, 14);
    EXPECT_EQ(before.cursor.bottom, 0);

    open_window(8, 6, 72, 20, 15, 1, kFrameSingle);
    EXPECT_EQ(window_count(), 1);
    EXPECT_EQ(headless_char(9, 6), 0xDA);
    // The panel may move and show the cursor while it is open.
    place_cursor(10, 10);
    show_cursor();
    // A second window opens over the first while the cursor is shown at (10,10).
    open_window(20, 8, 40, 12, 0, 7, kFrameDouble);
    ScreenSnapshot middle_open = take_screen_snapshot();
    EXPECT_EQ(headless_char(21, 8), 0xC9);
    close_window();
    // Closing the inner window puts back what it covered, which is part of the first window. So
    // the screen no longer matches the snapshot taken with both windows open.
    EXPECT_NE(take_screen_snapshot().chars, middle_open.chars);
    // The cursor returns to its state when the inner window opened: column 10, with the shown VGA
    // shape whose top line is 6.
    EXPECT_EQ(query_cursor().col, 10);
    EXPECT_EQ(query_cursor().top, 6);
    close_window();
    EXPECT_EQ(window_count(), 0);
    // Closing the outer window restores every cell, the cursor position (33,7) and the hidden
    // shape.
    expect_same_screen(take_screen_snapshot(), before);
}

TEST(WindowStack, CloseWithNoWindowChangesNothing) {
    start();
    fill_pattern();
    place_cursor(5, 5);
    ScreenSnapshot before = take_screen_snapshot();
    close_window();
    expect_same_screen(take_screen_snapshot(), before);
}

TEST(WindowStack, WindowsLiveOnTheProgramHeap) {
    start();
    // Far pointers are compared by linear address, since different segment and offset pairs can
    // name one address.
    FarPtr empty_top = dos_heap_top();
    open_window(8, 6, 72, 20, 15, 1, kFrameSingle);
    EXPECT_GT(linear_address(dos_heap_top()), linear_address(empty_top));
    close_window();
    // The heap top drops back to exactly where it was, so the window's saved block has been freed.
    EXPECT_EQ(linear_address(dos_heap_top()), linear_address(empty_top));
}

TEST(WindowStack, FullHeapEndsTheProgramWithARunTimeError) {
    start();
    std::vector<void*> taken;
    while (void* block = dos_heap_alloc(1024)) taken.push_back(block);
    // The heap is used up in 1024-byte blocks beforehand. Saving the covered cells therefore
    // cannot get memory, and the run ends with code 203.
    int code = run_program_part([] { open_window(8, 6, 72, 20, 15, 1, kFrameSingle); }, 0);
    EXPECT_EQ(code, 203);
    for (void* block : taken) dos_heap_free(block);
}

TEST(WindowStack, StartUpEmptiesAStackLeftOpen) {
    start();
    open_window(1, 1, 10, 5, 7, 0, kFrameSingle);
    open_window(2, 2, 12, 6, 7, 0, kFrameSingle);
    // Calling region_init again with two windows still open leaves the stack empty.
    region_init();
    EXPECT_EQ(window_count(), 0);
}

TEST(Cursor, ShapesFollowTheDisplay) {
    start(AdapterType::monochrome);
    hide_cursor();
    show_cursor();
    EXPECT_EQ(query_cursor().top, 12);
    EXPECT_EQ(query_cursor().bottom, 13);
    start(AdapterType::vga);
    show_cursor();
    EXPECT_EQ(query_cursor().top, 6);
    EXPECT_EQ(query_cursor().bottom, 7);
    hide_cursor();
    EXPECT_TRUE(video_cursor_hidden());
}

TEST(Cursor, ConsoleAndBiosPositionsAgreeOnTheWholeScreen) {
    start();
    move_cursor(12, 7);
    EXPECT_EQ(cursor_column(), 12);
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(query_cursor().col, 12);
    EXPECT_EQ(query_cursor().row, 7);
    // The bottom-right corner (80,25) is reported back unchanged by the console.
    place_cursor(80, 25);
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(cursor_row(), 25);
}

TEST(BlinkControl, EachAdapterKindReachesItsHardware) {
    start(AdapterType::cga);
    set_bright_background(2);
    // From mode register 0x09, set_blinking sets bit 5 (0x20), giving 0x29.
    EXPECT_EQ(cga_mode_register(), 0x09);
    set_blinking(2);
    EXPECT_EQ(cga_mode_register(), 0x29);

    start(AdapterType::vga);
    set_bright_background(3);
    EXPECT_FALSE(video_blinking());
    set_blinking(3);
    EXPECT_TRUE(video_blinking());

    start(AdapterType::monochrome);
    // On the monochrome adapter, the call leaves both the CGA mode register and the blink state as
    // they were.
    uint8_t mode = cga_mode_register();
    set_bright_background(1);
    EXPECT_TRUE(video_blinking());
    EXPECT_EQ(cga_mode_register(), mode);
}

}  // namespace
