// Screen regions and the cursor: copies of screen rectangles to and from
// memory, the stack of saved areas under pop-up windows, filled rectangles,
// reading cells back, the hardware cursor (position, shape, visible or
// hidden) and the switch between blinking and bright backgrounds.
#pragma once

#include <cstdint>

// One saved screen area: its cells (character, attribute, row by row), the
// rectangle, and the cursor position and shape when it was saved.
struct WindowRecord {
    uint8_t* cells = nullptr;
    uint8_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint8_t saved_col = 0, saved_row = 0;
    uint8_t saved_top = 0, saved_bottom = 0;
};

// One screen cell as read back.
struct ScreenCell {
    uint8_t attr = 0;
    uint8_t ch = 0;
};

// The BIOS cursor: 1-based position and scan lines (low four bits).
struct CursorState {
    uint8_t col = 1, row = 1;
    uint8_t top = 0, bottom = 0;
};

constexpr int kWindowSlots = 10;

// The module's start-up: empties the window stack.
void region_init();

// Copies the screen rectangle into buffer, cell by cell (character, attribute).
void copy_region_out(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t* buffer);
// Copies buffer back onto the screen rectangle.
void copy_region_in(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const uint8_t* buffer);
// Fills every cell of the rectangle with ch in make_attr(fore, back).
void fill_rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t ch);
// The attribute and character of one cell.
ScreenCell read_cell(uint8_t col, uint8_t row);
// The character of one cell.
uint8_t char_at(uint8_t col, uint8_t row);

// Places the cursor through the console (relative to its window).
void move_cursor(uint8_t col, uint8_t row);
// The console's cursor column and row.
uint8_t cursor_column();
uint8_t cursor_row();
// The BIOS cursor position and shape of the active page.
CursorState query_cursor();
// Places the cursor through the BIOS (screen coordinates).
void place_cursor(uint8_t col, uint8_t row);
// Sets the cursor's start and end scan lines.
void set_cursor_shape(uint8_t top, uint8_t bottom);
// Gives the cursor the underline shape of the monochrome or another adapter.
void set_underline_cursor(bool monochrome);
// The visible cursor shape of the display in use.
void show_cursor();
// The hidden cursor shape (start 14, end 0).
void hide_cursor();

// Saves the rectangle and the cursor, then draws a panel over it.
void open_window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t style);
// Restores the last saved area and cursor and discards it; nothing when
// no window is open.
void close_window();
// Number of windows open.
uint8_t window_count();

// Attribute bit 7 gives a bright background (kind: 1 mono, 2 CGA, 3 EGA/VGA).
void set_bright_background(uint8_t kind);
// Attribute bit 7 makes the character blink.
void set_blinking(uint8_t kind);
