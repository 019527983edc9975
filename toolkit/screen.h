// Screen output: which display adapter is present and where its text memory
// lies, attribute bytes, and the direct writes into video memory that every
// screen of the viewer is drawn with (runs of text, attribute runs,
// rectangles, frames, panels, plain and centred strings). The cursor is not
// touched here; regions and the cursor are toolkit/region.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

// Where text memory lies and whether every access must wait for a retrace.
struct DisplayInfo {
    uint16_t screen_base = 0xB800;  // B000h monochrome, B800h otherwise
    bool snow_check = false;        // a colour adapter with neither EGA nor VGA
};

// The one instance, filled by detect_display.
extern DisplayInfo display_info;

// Frame styles of draw_frame and draw_panel; any other value draws the
// whole frame in the character with that code.
constexpr uint8_t kFrameBlank = 0;
constexpr uint8_t kFrameSingle = 1;
constexpr uint8_t kFrameDouble = 2;
constexpr uint8_t kFrameSingleDouble = 3;  // single horizontal, double vertical
constexpr uint8_t kFrameDoubleSingle = 4;  // double horizontal, single vertical

// The module's start-up: detects the display.
void screen_init();

// Fills display_info from the video mode and the adapter probes.
void detect_display();
// The current BIOS video mode.
uint8_t query_video_mode();
// The display page the BIOS shows.
uint8_t query_active_page();
// True when an EGA or VGA adapter answers the BIOS probes.
bool has_ega_or_vga();
// True when text memory lies at B800h.
bool is_colour_display();

// The attribute byte back * 16 + fore, truncated to eight bits, unclamped.
uint8_t make_attr(uint8_t fore, uint8_t back);

// Writes text with attribute attr from (col, row) on; runs on into the next
// row past column 80.
void put_text(uint8_t col, uint8_t row, uint8_t attr, std::string_view text);
// Writes only the character bytes of text, leaving the attributes.
void put_chars(uint8_t col, uint8_t row, std::string_view text);
// Sets count attribute bytes from (col, row) on, leaving the characters.
void put_attrs(uint8_t col, uint8_t row, uint8_t attr, uint16_t count);
// Sets the attribute of every cell of the rectangle.
void paint_rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back);
// count copies of ch; at most 80.
String80 repeat_char(uint8_t count, uint8_t ch);
// Fills the rectangle with blanks; x2 is cut to 80.
void blank_rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back);
// Draws the frame with corners (x1, y1) and (x2, y2); the inside is untouched.
void draw_frame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t style);
// Blanks the rectangle and draws a frame one column inside its sides.
void draw_panel(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t style);
// put_text of the first 80 characters of text in make_attr(fore, back).
void show_text(uint8_t col, uint8_t row, uint8_t fore, uint8_t back, std::string_view text);
// Writes the first 80 characters of text centred between left and right.
void show_centred(uint8_t left, uint8_t right, uint8_t row, uint8_t fore, uint8_t back, std::string_view text);

// Cell addressing and the retrace wait, shared with the region module.
// The address of the cell (col, row) in text memory.
uint8_t* screen_cell(uint8_t col, uint8_t row);
// With snow_check on: disables interrupts and waits for a retrace; the
// caller makes its one access and then calls retrace_done.
void retrace_wait();
// Enables interrupts again after the access that followed retrace_wait.
void retrace_done();
