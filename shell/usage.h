// What a book answers on its command line before it takes the terminal: a
// lone --help or --version. Every other command line is the colour
// number's (see colours.h).
#pragma once

#include <string>
#include <string_view>

// The text for standard output when the program's only parameter is
// --help or --version; empty otherwise. `program` is the name the book was
// started by, `version` Octavo's.
std::string usage_answer(std::string_view program, std::string_view version);
