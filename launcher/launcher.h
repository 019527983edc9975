// The launcher menu: X on a page runs one of the programs that the page's
// program lines name; with several the reader picks one with the arrows.
#pragma once

#include "image/book.h"

// Runs a program line of the page on screen: at once when there is one,
// after a choice with the arrow keys when there are more, none when there is
// none; leaves the title, key-help and text rows redrawn.
void select_program();

// True when the unfiltered text of `line` begins with the program marker.
bool is_program_line(LineNumber line);

// Moves the highlight from `selected` to the next (forward) or previous
// program line of the page, wrapping at the page's ends; `selected` holds
// top_line - 1 while nothing is highlighted. The page holds at least one.
void move_selection(LineNumber& selected, bool forward);
