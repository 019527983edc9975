// Find and repeat: the text the reader looks for and the flags through
// which the key loop repeats a search.
#pragma once

#include "platform/pstring.h"

// The text to find; the key loop allows a repeat only when it is not empty.
extern String80 find_text;
// The next plain Enter in the key loop repeats the search.
extern bool enter_repeats;
// The find runs as a repeat (set by the key loop around the call).
extern bool repeat_mode;
