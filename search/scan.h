// The find loop's line test: which line of a run of lines, in the form
// fetch_line gives without attribute switches and with a..z in capitals,
// first holds the search key. Each stored line is decoded once, straight
// into capitals, and a run of lines is searched in one pass.
#pragma once

#include <string_view>

#include "image/book.h"

// Lines one scan_lines call takes at most.
constexpr LineNumber kScanRunMax = 80;

// Prepares the test for `key` (already in capitals) on the book in use.
// An empty key is held by no line.
void scan_prepare(std::string_view key);

// The first line from `first` to `last` (at most kScanRunMax lines) that
// holds the key prepared last, or 0. A line longer than 255 characters may
// be named for a match past its 255th character, which fetch_line cuts
// off: the caller checks the line named. Lines past the last line of the
// book hold nothing.
LineNumber scan_lines(LineNumber first, LineNumber last);

// The text scan_lines looks in for one line: decoded without attribute
// switches, a..z in capitals, at most 255 characters; after scan_prepare.
String255 scan_line_text(LineNumber line);
