// The terminal back-end's display: the emulated text screen drawn in the
// terminal's colours and glyphs, only changed cells sent. Used by the
// terminal back-end's session code only.
#pragma once

#include "platform/video.h"

// Chooses glyphs and colours for the terminal just opened; returns the
// adapter the terminal suits (monochrome when it has no colours).
AdapterType terminal_screen_start();
// Gives back the colours it redefined.
void terminal_screen_stop();
// Sends what changed since the last call, or the size notice.
void terminal_screen_present();
// The terminal's contents are unknown (resize, back from a child program):
// the next present repaints everything.
void terminal_screen_invalidate();
