// The terminal's description as loaded (the terminfo entry of the chosen
// type): its control strings, expanded with their parameters and padding,
// its numbers and flags, and writing bytes straight to the terminal. Used
// by the terminal back-end only.
#pragma once

#include <string>
#include <string_view>

// The terminal's string for a capability without parameters ("sgr0",
// "clear", "civis"); empty when the terminal has none.
std::string terminal_control(const char* capability);
// The same for a capability with parameters: a colour number ("setaf"), a
// row and a column ("cup", 0-based), or a colour and its levels ("initc").
std::string terminal_control(const char* capability, int p1, int p2 = 0, int p3 = 0, int p4 = 0);
// A string capability as the description holds it, unexpanded (the bytes
// a key sends); empty when absent.
std::string terminal_string(const char* capability);
// True when the terminal has the capability (any kind of string).
bool terminal_has(const char* capability);
// A numeric capability ("colors", "pairs", "ncv"); -1 when absent.
int terminal_number(const char* capability);
// A boolean capability ("am", "xenl", "bce").
bool terminal_flag(const char* capability);
// Writes bytes to the terminal at once.
void terminal_write(std::string_view bytes);
// Sounds the terminal's bell, or flashes its screen when it has no bell.
void terminal_ring_bell();
// The terminal's size: as the terminal reports it, else LINES and COLUMNS
// from the environment, else its description's, else 24 x 80.
void terminal_size(int& lines, int& columns);
