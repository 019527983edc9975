// The terminal back-end's display: the emulated text screen drawn in the
// terminal's colours and glyphs, only changed cells sent, straight to the
// terminal with the control strings of its description. Used by the
// terminal back-end's session code only.
#pragma once

#include <string_view>

#include "platform/video.h"

// The smallest terminal the emulated screen is shown on: 80 columns and
// this many rows. Below it a notice shows instead.
constexpr int kTerminalMinRows = 25;

// Chooses glyphs, colours and control strings for the terminal whose
// description was just loaded, `lines` x `columns` in size, showing UTF-8
// when `utf8`; returns the adapter the terminal suits (monochrome when it
// has no colours). The
// bytes `before` (the session's mode strings) go out with the first
// present, so that the first screen leaves in one write.
AdapterType terminal_screen_start(int lines, int columns, bool utf8, std::string_view before);
// Gives back the colours it redefined and shows the cursor again (written
// at once).
void terminal_screen_stop();
// After a stop: the colours set again, and the next present repaints.
void terminal_screen_restart();
// Sends what changed since the last call, or the size notice.
void terminal_screen_present();
// The terminal's contents are unknown (back from a child program): the
// next present repaints everything.
void terminal_screen_invalidate();
// The terminal has this size now (at start or after a resize): the display
// offers its rows to the program, and the next present repaints.
void terminal_screen_resized(int lines, int columns);
// The terminal's rows.
int terminal_screen_lines();
// True while the terminal is too small and the notice shows.
bool terminal_screen_too_small();

// A child program gets the terminal: the alternate screen is left (the
// session has given back the terminal's modes) and the emulated screen's
// text, as DOS shows it, is written on the terminal's own screen with the
// cursor where the emulated one stands. Until terminal_screen_take_back,
// presents draw only the cells that change from then on, over what the
// child left.
void terminal_screen_hand_over();
// True from the hand-over until the screen is taken back.
bool terminal_screen_over_program();
// Back to the viewer's own screen: the terminal's own screen is cleared,
// and the next present repaints all of it.
void terminal_screen_take_back();
