#include "image/book.h"

/*
 * The line decoder: turns one stored line into text for find, output and
 * the launcher. The page display applies the same rules while it draws and
 * does not come here. One forward pass, a table look-up per fragment code;
 * the result stops at 255 characters and the walk at the area's end, so an
 * image with any bytes at all is never read outside its bounds.
 */

// The text of `line`: fragments and tabs expanded; attribute switches kept
// only when `raw`; empty past the last line; never more than 255 characters.
String255 fetch_line(LineNumber line, bool raw) {
    String255 out;
    out.clear();
    const BookHeader& h = book->header;
    if (line == 0 || line > h.line_count || line > kMaxLines) return out;

    select_area(line);
    std::size_t p = h.line_offsets[line - 1];
    const uint8_t* area = current_area;
    const bool encoded = h.encoded != 0;
    bool plain = false;
    if (encoded && p < kAreaSize && area[p] == kPlainMarker) {
        plain = true;
        ++p;
    }
    for (; p < kAreaSize && area[p] != kLineEnd && out.length < 255; ++p) {
        uint8_t c = area[p];
        if (c == kTab) {
            for (int i = 0; i < kTabWidth; ++i) out.push(' ');
        } else if (encoded && !plain && c >= kFirstFragmentCode && c <= kLastFragmentCode) {
            const FragmentEntry& f = book->fragments[c - kFirstFragmentCode];
            std::size_t n = f.length < 6 ? f.length : 6;
            for (std::size_t i = 0; i < n; ++i) out.push(f.chars[i]);
        } else if (raw || !is_attribute_switch(c)) {
            out.push(c);
        }
    }
    return out;
}
