// The terminal put back from a crash: the modes the terminal had before the
// session took it, and the control strings that undo what the session set
// (alternate screen, attributes, hidden cursor, keypad mode), kept ready so
// that a signal handler can restore them with tcsetattr and write alone.
// Used by the terminal back-end's session code only.
#pragma once

#include <termios.h>

// Keeps the terminal's modes as the session found them, to put back.
void terminal_rescue_save_modes(const termios& modes);
// Once the terminal's description is loaded: prepares the control
// strings and registers the rescue with the run-time's crash handlers.
void terminal_rescue_arm();
// The session gave the terminal back itself: no rescue is needed.
void terminal_rescue_disarm();
