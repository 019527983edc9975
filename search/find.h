// Find and repeat: the text the reader looks for, the flags through which
// the key loop repeats a search, the current scope (shared with the output
// commands) and the bounds of the section on screen.
#pragma once

#include "image/book.h"
#include "platform/pstring.h"

// The text to find; the key loop allows a repeat only when it is not empty.
extern String80 find_text;
// find_text with a..z in capitals: the pattern looked for.
extern String80 search_key;
// The last answer to the global/local question.
extern bool search_global;
// The next plain Enter in the key loop repeats the search.
extern bool enter_repeats;
// The find runs as a repeat (set by the key loop around the call).
extern bool repeat_mode;
// One past the line of the last hit: where a repeat starts; 0 until a
// search has found something.
extern LineNumber last_hit_line;
// The current scope: the first and last line a search or an output covers.
extern LineNumber scope_first;
extern LineNumber scope_last;

// The module's start-up: no text, global, no hit, no repeat pending.
void find_init();

// The first line of the section that holds top_line; a page before the
// first section counts as the first section, a book without sections is one.
LineNumber section_first_line();
// The last line of the section that holds top_line.
LineNumber section_last_line();

// Asks for the text and the scope (unless repeating), searches forward line
// by line and shows the hit in the eleventh text row, painted.
void find_command();
