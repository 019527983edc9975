// The books of the section menu's tests: numbered sections of titles of a
// chosen width, and the screen read back by cells.
#pragma once

#include <string>
#include <string_view>

#include "platform/headless/headless.h"

// Title k of the test books: "S<k>" filled with '.' to `width` characters.
inline std::string title_of(int k, int width) {
    std::string t = "S" + std::to_string(k);
    t.resize(static_cast<std::size_t>(width), '.');
    return t;
}

// A book of `count` sections of `width`-character titles, three lines each;
// section k starts at line 3k - 2.
inline std::string sections_book(int count, int width, std::string_view head = "") {
    std::string m = "@title Sections\n";
    m += head;
    for (int k = 1; k <= count; ++k) {
        m += "@section " + title_of(k, width) + "\n";
        for (int i = 1; i <= 3; ++i) m += "Text " + std::to_string(k) + "." + std::to_string(i) + "\n";
    }
    return m;
}

// The characters of row `row` from column `col` on, `n` of them.
inline std::string cells(int col, int row, int n) {
    return headless_row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(n));
}
