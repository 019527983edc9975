// Control strings of the host terminal for writing straight to it while
// curses is out of play (a child program's output on the terminal's own
// screen). Used by the terminal back-end only.
#pragma once

#include <string>
#include <string_view>

// The terminal's string for a capability without parameters ("sgr0",
// "clear", "civis"); empty when the terminal has none.
std::string terminal_control(const char* capability);
// The same for a capability with parameters: a colour number ("setaf"), or
// a row and a column ("cup", 0-based).
std::string terminal_control(const char* capability, int p1, int p2 = 0);
// Writes bytes to the terminal at once, past curses' own buffer.
void terminal_write(std::string_view bytes);
