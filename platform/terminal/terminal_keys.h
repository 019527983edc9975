// The terminal back-end's keyboard: key sequences of the terminal to BIOS
// key words in the keyboard buffer. Used by the terminal back-end's session
// code only.
#pragma once

// Starts taking keys, resizes and stops asked from outside (it takes
// SIGWINCH and SIGTSTP); the key sequences are looked up when the first
// bytes come.
// `utf8`: the locale is UTF-8, so a character from 80h up is a character
// the reader typed, not a key with the eighth bit set for Alt.
void terminal_keys_start(bool utf8);
// Gives SIGWINCH and SIGTSTP back to what handled them before.
void terminal_keys_stop();
// Moves the keys the terminal has into the keyboard buffer, waiting up to
// timeout_ms for the first (-1: until a key, a resize or a signal).
void terminal_keys_pump(int timeout_ms);
// True once after the reader pressed Ctrl+Z, which asks to stop the
// program as a shell's job; the session does the stopping.
bool terminal_keys_take_stop();
