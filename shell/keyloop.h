// The viewer's main loop: one key at a time, turned into a move of the view
// or a call into the command that handles it, then the position refreshed.
#pragma once

// Runs until the reader presses the ordinary key Q; the quit prompt and the
// section menu's quit key end the program from inside it.
void key_loop();

// Shifts the lines eight columns back to the left (not below 0) and redraws.
void scroll_left_8();
// Shifts the lines eight columns further to the right while the shift is at
// most 185, and redraws.
void scroll_right_8();
