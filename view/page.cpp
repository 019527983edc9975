#include "view/page.h"

#include <algorithm>
#include <string_view>

#include "platform/console.h"
#include "toolkit/screen.h"
#include "view/colours.h"
#include "view/view_state.h"

// Page display. A stored line is drawn in one pass over its bytes, straight
// from the book's area (not through fetch_line): fragments and tabs are
// expanded as they come, the highlight switches change draw_attr, and the
// first h_offset columns are skipped by width. Decisions where the line
// format leaves room:
// - a fragment that straddles an edge shows its visible part: clipped at
//   column 80, and from column 2 on at the left (column 1 holds the
//   marker), so that an encoded line looks as the same line stored
//   without fragment codes;
// - the right marker is shown whenever some visible part of the line is
//   not drawn because it lies beyond column 80 (the cut-off part of a
//   fragment included), so the reader always knows the line goes on;
// - highlight switches in the columns hidden at the left are not applied;
// - a program line without its closing "]" hides everything after its
//   marker.

static constexpr int kColumns = 80;

static bool is_fragment(uint8_t c, bool plain);
static std::string_view fragment_text(uint8_t c);
static int byte_width(uint8_t c, bool plain);
static bool highlight_switch(uint8_t c, uint8_t& attr);
static const uint8_t* skip_prefix(const uint8_t* p);
static void write_blanks(int col, uint8_t row, uint8_t attr, int count);
static void write_byte(int col, uint8_t row, uint8_t attr, uint8_t c);

void draw_line(LineNumber line, uint8_t row) {
    draw_attr = text_attr;
    if (line == 0 || line > line_count) {
        write_blanks(1, row, text_attr, kColumns);
        return;
    }
    const BookHeader& h = book->header;
    select_area(line);
    const uint8_t* p = current_area + h.line_offsets[line - 1];
    bool plain = h.encoded != 0 && *p == kPlainMarker;
    if (plain) ++p;
    p = skip_prefix(p);

    int col = 0;               // 0: not set by the hidden columns
    bool beyond_edge = false;  // some visible part of the line is not drawn
    bool whole_line_hidden = false;
    std::string_view straddling;  // the right part of a fragment cut by the left edge
    if (h_offset > 0) {
        int w = h.left_margin;
        const uint8_t* q = p;
        const uint8_t* last = nullptr;
        while (*q != kLineEnd && w <= h_offset) {
            last = q;
            w += byte_width(*q++, plain);
        }
        // Columns up to h_offset + 1 are hidden or under the marker.
        int visible = w - (h_offset + 1);
        if (*q == kLineEnd && visible <= 0) {
            col = 1;
            whole_line_hidden = true;
        } else {
            p = q;
            col = w - h_offset + 1;
            write_blanks(1, row, text_attr, col - 1);
            if (visible > 0 && last != nullptr && is_fragment(*last, plain)) {
                straddling = fragment_text(*last);
                straddling = straddling.substr(straddling.size() - static_cast<std::size_t>(visible));
            }
        }
    }

    if (!whole_line_hidden) {
        put_text(1, row, text_attr, margin_text.view());
        if (col == 0) col = h.left_margin + 1;
        if (!straddling.empty()) put_text(static_cast<uint8_t>(col - straddling.size()), row, draw_attr, straddling);
        for (; *p != kLineEnd; ++p) {
            uint8_t c = *p;
            if (highlight_switch(c, draw_attr)) continue;
            if (c == kTab) {
                if (col <= kColumns)
                    write_blanks(col, row, draw_attr, std::min(kTabWidth, kColumns + 1 - col));
                else
                    beyond_edge = true;
                col += kTabWidth;
            } else if (is_fragment(c, plain)) {
                if (col > kColumns) {
                    beyond_edge = true;
                    break;
                }
                std::string_view text = fragment_text(c);
                std::size_t room = static_cast<std::size_t>(kColumns + 1 - col);
                if (text.size() > room) beyond_edge = true;
                put_text(static_cast<uint8_t>(col), row, draw_attr, text.substr(0, room));
                col += static_cast<int>(text.size());
            } else if (c != kPageBreakMark) {
                if (col > kColumns) {
                    beyond_edge = true;
                    break;
                }
                write_byte(col, row, draw_attr, c == kFormFeed ? ' ' : c);
                ++col;
            }
        }
    }

    if (col > kColumns + 1) col = kColumns + 1;
    write_blanks(col, row, draw_attr, kColumns + 1 - col);
    if (beyond_edge) write_byte(kColumns, row, draw_attr, kMarkRight);
    if (h_offset > 0) write_byte(1, row, draw_attr, kMarkLeft);
}

void draw_page() {
    for (int r = 2; r <= screen_rows - 1; ++r)
        draw_line(static_cast<LineNumber>(lines_above + r - 1), static_cast<uint8_t>(r));
}

void scroll_text_rows(bool down) {
    console_attr = text_attr;
    console_window(1, 2, kColumns, static_cast<uint8_t>(screen_rows - 1));
    console_goto(1, 1);
    if (down)
        console_insert_line();
    else
        console_delete_line();
    console_window(1, 1, kColumns, screen_rows);
}

void line_down() {
    if (lines_above + screen_rows - 2 >= line_count) return;
    scroll_text_rows(false);
    ++top_line;
    ++lines_above;
    draw_line(static_cast<LineNumber>(lines_above + screen_rows - 2), static_cast<uint8_t>(screen_rows - 1));
}

void pad_section_titles() {
    BookHeader& h = book->header;
    int count = h.section_count < kMaxSectionTitles ? h.section_count : kMaxSectionTitles;
    section_title_width = 0;
    for (int i = 0; i < count; ++i) {
        PString<40>& t = h.section_titles[i];
        if (t.length > 40) t.length = 40;
        while (t.length > 0 && t.chars[t.length - 1] == ' ') --t.length;
        if (t.length > section_title_width) section_title_width = t.length;
    }
    for (int i = 0; i < count; ++i) {
        PString<40>& t = h.section_titles[i];
        while (t.length < section_title_width) t.push(' ');
    }
}

// A fragment code: in an encoded book, on a line without the plain marker.
static bool is_fragment(uint8_t c, bool plain) {
    return book->header.encoded != 0 && !plain && c >= kFirstFragmentCode && c <= kLastFragmentCode;
}

// The characters a fragment code stands for; a length byte above six
// counts as six.
static std::string_view fragment_text(uint8_t c) {
    const FragmentEntry& f = book->fragments[c - kFirstFragmentCode];
    return std::string_view(reinterpret_cast<const char*>(f.chars), std::min<std::size_t>(f.length, sizeof f.chars));
}

// Columns a stored byte takes on the screen.
static int byte_width(uint8_t c, bool plain) {
    uint8_t ignored = 0;
    if (c == kTab) return kTabWidth;
    if (is_fragment(c, plain)) return static_cast<int>(fragment_text(c).size());
    if (highlight_switch(c, ignored) || c == kPageBreakMark) return 0;
    return 1;
}

// Highlight on (03h, 06h, 10h) and off (04h, 05h, 11h): sets attr and
// answers true, or answers false for any other byte.
static bool highlight_switch(uint8_t c, uint8_t& attr) {
    if (is_highlight_on(c)) {
        attr = highlight_attr;
        return true;
    }
    if (is_highlight_off(c)) {
        attr = text_attr;
        return true;
    }
    return false;
}

// Past the part of the stored line at p that the screen hides: the
// screen-only marker, or a program marker up to and with its "]".
static const uint8_t* skip_prefix(const uint8_t* p) {
    const uint8_t* end = p;
    while (*end != kLineEnd) ++end;
    return p + hidden_prefix_length(std::string_view(reinterpret_cast<const char*>(p), end - p));
}

static void write_blanks(int col, uint8_t row, uint8_t attr, int count) {
    if (count <= 0) return;
    put_text(static_cast<uint8_t>(col), row, attr, repeat_char(static_cast<uint8_t>(count), ' ').view());
}

static void write_byte(int col, uint8_t row, uint8_t attr, uint8_t c) {
    put_text(static_cast<uint8_t>(col), row, attr, std::string_view(reinterpret_cast<const char*>(&c), 1));
}
