#include "search/find.h"

// Find and repeat owns the search text and the repeat flags; the key loop
// reads and sets the flags around its calls.

String80 find_text = make_pstring<80>("");
bool enter_repeats = false;
bool repeat_mode = false;
