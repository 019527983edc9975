// Page display: the book's lines on the text rows 2..R-1, with fragments
// and tabs expanded, the screen-only and program prefixes hidden, the
// highlight switches, the sideways shift and the edge markers; the one-row
// scroll of the line keys; and the section titles padded to one width.
#pragma once

#include <cstdint>

#include "image/book.h"

constexpr uint8_t kMarkLeft = 0xAE;   // the line is shifted: more to the left
constexpr uint8_t kMarkRight = 0xAF;  // the line goes on past column 80

// Draws line on screen row row, all 80 columns.
void draw_line(LineNumber line, uint8_t row);
// Draws the text rows from top_line on.
void draw_page();
// Moves the text rows one row down (row 2 comes out blank) or up (row R-1).
void scroll_text_rows(bool down);
// Shows one more line at the bottom, if the book has one.
void line_down();
// Cuts the section titles' trailing blanks and pads them to one width.
void pad_section_titles();
