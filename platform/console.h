// Console services: a text window with a cursor relative to it, the current
// attribute, writes at the cursor, line breaks, clearing, inserted and deleted
// lines, the keyboard test and read, delays, the bell, the retrace switch
// and Ctrl+Break through the exit path. Writes go to emulated video memory.
#pragma once

#include <cstdint>
#include <string_view>

// The attribute every console write, clear, insert and delete uses.
extern uint8_t console_attr;

// When true, console writes wait for the retrace before each store.
extern bool console_check_snow;

// Start-up: fixes a video mode other than 0-3 and 7 to mode 3, takes the row
// count from the BIOS, makes the window the whole screen and takes the
// attribute of the cell under the cursor (bit 7 cleared). Opens the host.
void console_start();

// Window, 1-based screen coordinates; an invalid rectangle is ignored.
void console_window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
// Rows of the screen (the number of rows of the whole-screen window).
uint8_t console_screen_rows();
// True when the host's display offers another number of rows than the
// screen has (the terminal was resized).
bool console_size_changed();
// Takes up the rows the display offers: the screen gets that many rows and
// the window becomes the whole screen, the cursor at its top left.
void console_take_size();

// Cursor relative to the window; a position outside it is ignored.
void console_goto(uint8_t column, uint8_t row);
uint8_t console_where_column();
uint8_t console_where_row();

// Writes at the cursor in console_attr, advancing it and wrapping at the
// window's right edge; at the bottom the window scrolls. Byte 7 sounds the
// bell, 13 returns to the window's first column, 10 moves down a row, 8
// moves back a column; every other byte is shown as its glyph.
void console_write(std::string_view text);
void console_write_char(uint8_t c);
void console_newline();

void console_clear();
void console_insert_line();
void console_delete_line();

// True when a key is waiting; reads nothing.
bool console_key_pressed();
// Waits for a key: its character code, or 0 and then on the next call the
// scan code for an extended key.
uint8_t console_read_key();
// The DOS idle call while waiting for a key: sleeps until host input comes.
void dos_idle();

void console_delay(uint32_t ms);

// What was written through the console since the last clear (at most the
// last 4 KB): the terminal back-end leaves it on the host's screen when the
// program ends, as a DOS program's last words stay on the display.
std::string_view console_transcript();
