// The view state that every command reads (which line is on top, how far
// the lines are shifted, the screen's rows and adapter), the start-up up to
// the first screen, the screen set-up that a launched program makes us
// repeat, and shutdown, which gives the screen back. The view floor: it
// stands on the toolkit and the image, and the features stand on it.
#pragma once

#include <cstdint>

#include "image/book.h"
#include "platform/pstring.h"

// The view state. The book header is book->header (image/book.h), the
// current area current_area.
extern uint16_t line_count;          // lines of the book
extern LineNumber top_line;          // the line on row 2; never below 1
extern uint16_t lines_above;         // always top_line - 1
extern uint8_t h_offset;             // columns hidden at the left, 0..193
extern uint8_t screen_rows;          // R: row 1 title, 2..R-1 text, R key help
extern String80 margin_text;         // left_margin blanks, put before every line
extern uint8_t section_title_width;  // common length of the section titles
extern uint8_t adapter_kind;         // 1 monochrome, 2 CGA, 3 EGA or VGA
extern uint8_t saved_attr;           // the console attribute given back at the end
extern uint8_t last_key;             // the key the key loop is dispatching

constexpr uint8_t kAdapterMono = 1;
constexpr uint8_t kAdapterCga = 2;
constexpr uint8_t kAdapterEgaVga = 3;

// The module's start-up: the view state at its start values.
void viewer_init();

// Start-up up to the first screen: the screen set up, the colours chosen,
// the view state at the book's start, the section titles padded.
void viewer_prepare();
// Puts the display into the state the viewer needs (text mode, rows,
// adapter kind, bright backgrounds, hidden cursor).
void setup_screen();
// Takes up the rows a resized display offers (screen_rows follows); true
// when they changed, and the caller draws its screen afresh.
bool take_screen_size();
// take_screen_size, then the title, page and key-help lines drawn afresh
// (console_attr kept); true when the size changed (a caller with a question
// or panel over the page then puts it back). The line editor reaches it
// through its size-follower slot.
bool follow_screen_size();
// Gives the screen back: blinking on, cursor shown, cleared in saved_attr.
void viewer_shutdown();
