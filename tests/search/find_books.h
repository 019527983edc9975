// The books and screen readings of the find tests: numbered lines with a
// few replaced, and the cells painted in the find colour.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "view/colours.h"

// Columns of `row` in find_attr.
inline std::vector<int> painted(int row) {
    std::vector<int> cols;
    for (int col = 1; col <= 80; ++col)
        if (headless_attr(col, row) == find_attr) cols.push_back(col);
    return cols;
}
inline std::vector<int> span(int first, int last) {
    std::vector<int> v;
    for (int c = first; c <= last; ++c) v.push_back(c);
    return v;
}

// `count` numbered lines, with `extra` lines replacing some of them.
inline std::string numbered_book(int count, const std::vector<std::pair<int, std::string>>& extra = {},
                                 const std::string& head = "") {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
    for (const auto& [n, text] : extra) lines[n - 1] = text;
    std::string m = "@title Find\n" + head;
    for (const std::string& l : lines) m += l + "\n";
    return m;
}
