// The terminal back-end's display: the emulated text screen drawn in the
// terminal's colours and glyphs, only changed cells sent. Used by the
// terminal back-end's session code only.
#pragma once

#include "platform/video.h"

// The smallest terminal the emulated screen is shown on: 80 columns and
// this many rows. Below it a notice shows instead.
constexpr int kTerminalMinRows = 25;

// Chooses glyphs and colours for the terminal just opened; returns the
// adapter the terminal suits (monochrome when it has no colours).
AdapterType terminal_screen_start();
// Gives back the colours it redefined.
void terminal_screen_stop();
// After a stop: the colours set again, and the next present repaints.
void terminal_screen_restart();
// Sends what changed since the last call, or the size notice.
void terminal_screen_present();
// The terminal's contents are unknown (resize, back from a child program):
// the next present repaints everything.
void terminal_screen_invalidate();
// The terminal has its size now (at start or after a resize): the display
// offers its rows to the program, and the next present repaints.
void terminal_screen_resized();
// True while the terminal is too small and the notice shows.
bool terminal_screen_too_small();

// A child program gets the terminal: the alternate screen is left (the
// caller has ended curses mode) and the emulated screen's text, as DOS
// shows it, is written on the terminal's own screen with the cursor where
// the emulated one stands. Until terminal_screen_take_back, presents draw
// only the cells that change from then on, over what the child left.
void terminal_screen_hand_over();
// True from the hand-over until the screen is taken back.
bool terminal_screen_over_program();
// Back to the viewer's own screen: the next present repaints all of it.
void terminal_screen_take_back();
