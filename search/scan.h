// The find loop's line test: whether a line of the book, as fetch_line
// gives it without attribute switches and with a..z in capitals, holds the
// search key. It decodes each stored line once, straight into capitals,
// with the key's skip table built once per search.
#pragma once

#include <string_view>

#include "image/book.h"

// Prepares the test for `key` (already in capitals) on the book in use.
// An empty key is held by no line.
void scan_prepare(std::string_view key);

// True when line holds the key prepared last; false past the last line.
bool scan_line_holds(LineNumber line);

// The text the test looks in: the line decoded without attribute switches,
// a..z in capitals, at most 255 characters; after scan_prepare.
String255 scan_line_text(LineNumber line);
