// The title line (row 1) and the key-help line (row R): the book and
// section titles, the key reminders, the line position and percentage; and
// the two small writers the bottom-row dialogs use.
#pragma once

#include <cstdint>
#include <string_view>

// Draws row 1 and row R completely, then the position.
void draw_status_lines();
// Writes the line position and percentage on row R and the current
// section title on row 1.
void draw_position();
// Writes text centred between columns x1 and x2 of row; never cut.
void write_centred(uint8_t x1, uint8_t x2, uint8_t row, uint8_t attr, std::string_view text);
// Writes text at the cursor in console_attr and moves the cursor after it.
void write_prompt(std::string_view text);
// console_attr := text_attr.
void use_text_attr();
