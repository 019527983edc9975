#include "toolkit/strings.h"

// String utilities. locate_substring is the engine of find, run once per
// line searched: a one-byte pattern is a plain scan, a longer one a
// Boyer-Moore-Horspool search whose shift table holds 0 for the pattern's
// last byte, the only place where the window is compared in full.

String255 char_string(uint8_t ch, uint8_t count) {
    String255 s;
    s.clear();
    for (int i = 0; i < count; ++i) s.push(ch);
    return s;
}

uint8_t locate_substring(std::string_view pattern, std::string_view text) {
    std::size_t m = pattern.size() > 255 ? 255 : pattern.size();
    std::size_t n = text.size() > 255 ? 255 : text.size();
    if (m == 0 || n == 0) return 0;
    auto byte = [](std::string_view s, std::size_t i) { return static_cast<uint8_t>(s[i]); };

    if (m == 1) {
        for (std::size_t i = 0; i < n; ++i)
            if (text[i] == pattern[0]) return static_cast<uint8_t>(i + 1);
        return 0;
    }

    uint8_t shift[256];
    for (uint8_t& s : shift) s = static_cast<uint8_t>(m);
    for (std::size_t i = 0; i + 1 < m; ++i) shift[byte(pattern, i)] = static_cast<uint8_t>(m - 1 - i);
    shift[byte(pattern, m - 1)] = 0;

    if (n < m) return 0;
    std::size_t e = m - 1;  // window end, 0-based
    std::size_t r = n - m;  // room left to move
    for (;;) {
        uint8_t s = shift[byte(text, e)];
        if (s != 0) {
            if (s > r) return 0;
            r -= s;
            e += s;
            continue;
        }
        std::size_t k = 0;
        while (k < m && text[e - k] == pattern[m - 1 - k]) ++k;
        if (k == m) return static_cast<uint8_t>(e - m + 2);
        if (r == 0) return 0;
        --r;
        ++e;
    }
}
