// String utilities: a string of one repeated character, and the search for
// the first occurrence of one string in another (the engine of find, and the
// begins-with test for markers at the start of a line).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/pstring.h"

// A string of count copies of ch (0 to 255).
String255 char_string(uint8_t ch, uint8_t count);

// The 1-based position in text where the first occurrence of pattern
// begins, or 0; exact byte comparison.
uint8_t locate_substring(std::string_view pattern, std::string_view text);
