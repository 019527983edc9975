// Small books for tests: binds a manuscript in memory.
#pragma once

#include <memory>
#include <string_view>

#include "image/book.h"

// The book bound from `manuscript`; on errors the current test fails with
// them and the result is an empty one-line book.
std::unique_ptr<BookImage> make_book(std::string_view manuscript);
