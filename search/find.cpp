#include "search/find.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "search/dialogs.h"
#include "search/scan.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

/*
 * Find and repeat. This module owns the search text and its capitals, the
 * global/local choice, where a repeat starts, and the current scope, which
 * the output commands set too; the key loop reads and sets the repeat flags
 * around its calls. A search walks the scope forward line by line, polls
 * the keyboard and shows its progress every 80th line (the line test,
 * search/scan, takes the lines between two polls at once), and on a hit
 * turns the page so that the line stands in the eleventh text row,
 * painting the matched characters in find_attr.
 *
 * A match that lies wholly in the hidden prefix of its line (the
 * screen-only marker, or a program marker up to its "]") is passed over: the reader could not see
 * it. The painted cells are those where the page display put the matched
 * characters: the hidden prefix is subtracted and a "~" takes no cell. When
 * the text is shifted sideways, or the match lies beyond column 80, the
 * shift changes just enough for the whole match to show; a cell that still
 * falls outside columns 1 to 80 (or on the shift marker in column 1) is
 * skipped. A repeat before any hit starts at the first line of the scope.
 */

static constexpr uint16_t kPollEvery = 80;
static constexpr uint8_t kProgressColumn = 13;
static constexpr uint8_t kHitRow = 12;  // the eleventh text row
static constexpr uint16_t kMaxSectionStartCount = 140;
static constexpr int kColumns = 80;

// Where a match stands on the unshifted screen: the columns of its first
// and last shown characters (0 when none shows), and the width of its line.
struct HitColumns {
    int first = 0;
    int last = 0;
    int line_width = 0;
};

String80 find_text = make_pstring<80>("");
String80 search_key = make_pstring<80>("");
bool search_global = true;
bool enter_repeats = false;
bool repeat_mode = false;
LineNumber last_hit_line = 0;
LineNumber scope_first = 1;
LineNumber scope_last = 0;

static uint16_t section_start_count();
static LineNumber section_start(uint16_t k);
static bool ask_for_search();
static void show_progress(uint32_t line);
static bool cancelled_by_esc();
static std::size_t visible_match(const String255& text);
static HitColumns hit_columns(std::size_t position);
static void bring_into_view(const HitColumns& hit);
static void show_hit(LineNumber hit, std::size_t position);

void find_init() {
    find_text.clear();
    search_key.clear();
    search_global = true;
    enter_repeats = false;
    repeat_mode = false;
    last_hit_line = 0;
    scope_first = 1;
    scope_last = 0;
}

static uint16_t section_start_count() {
    uint16_t n = book->header.section_start_count;
    return n > kMaxSectionStartCount ? kMaxSectionStartCount : n;
}

static LineNumber section_start(uint16_t k) { return book->header.section_starts[k - 1]; }

// A page whose top line lies before the first section counts as the first
// section, the last section runs to the end of the book, and a book without
// section starts is one section.
LineNumber section_first_line() {
    std::size_t k = section_holding(book->header, top_line, section_start_count());
    return k == 0 ? 1 : section_start(static_cast<uint16_t>(k));
}

LineNumber section_last_line() {
    uint16_t n = section_start_count();
    std::size_t k = section_holding(book->header, top_line, n);
    return k != 0 && k < n ? static_cast<LineNumber>(section_start(static_cast<uint16_t>(k + 1)) - 1) : line_count;
}

// The text prompt and the global/local question; sets the scope. False when
// the text entry was cancelled (the status lines are then drawn again).
static bool ask_for_search() {
    find_text = make_pstring<80>(prompt_text("Text to find: ", find_text.view()).view());
    enter_repeats = prompt_exit_key != kKeyEsc;
    if (!enter_repeats) {
        draw_status_lines();
        return false;
    }
    search_key = upper_string(find_text);
    ask_global_local(search_global);
    if (search_global) {
        scope_first = 1;
        scope_last = line_count;
    } else {
        scope_first = section_first_line();
        scope_last = section_last_line();
    }
    return true;
}

// The percentage of the scope before `line`, between the brackets of
// " Searching (    ) ".
static void show_progress(uint32_t line) {
    double span = static_cast<double>(scope_last) - scope_first + 1;
    double done = (static_cast<double>(line) - scope_first) / span * 100.0;
    long p = std::lround(std::floor(done + 0.5));
    if (p < 0) p = 0;  // a repeat may start before the scope it ends in
    if (p > 100) p = 100;
    char text[8];
    std::snprintf(text, sizeof text, "%3ld%%", p);
    put_text(kProgressColumn, screen_rows, dialog_attr, text);
}

// Reads one waiting key, if any; true when it is a plain Esc.
static bool cancelled_by_esc() {
    if (!key_waiting()) return false;
    KeyCode k = read_key();
    return k == kKeyEsc && !ExtendedKey;
}

// The 1-based position of the leftmost match of search_key in text that
// does not lie wholly in the hidden prefix; 0 when there is none.
static std::size_t visible_match(const String255& text) {
    std::size_t hidden = hidden_prefix_length(text.view());
    std::size_t key = search_key.length;
    std::size_t from = hidden >= key ? hidden - key + 1 : 0;  // the first start that reaches past it
    if (from >= text.length) return 0;
    const String255 upper = upper_string(text);
    uint8_t position = locate_substring(search_key.view(), upper.view().substr(from));
    return position == 0 ? 0 : from + position;
}

// The columns of the match at `position` in line_buffer, as the page
// display shows the line with no sideways shift.
static HitColumns hit_columns(std::size_t position) {
    HitColumns hit;
    int col = book->header.left_margin;
    std::size_t end = position + find_text.length;  // exclusive
    for (std::size_t i = hidden_prefix_length(line_buffer.view()) + 1; i <= line_buffer.length; ++i) {
        if (line_buffer.at1(i) == kPageBreakMark) continue;
        ++col;
        if (i < position || i >= end) continue;
        if (hit.first == 0) hit.first = col;
        hit.last = col;
    }
    hit.line_width = col;
    return hit;
}

// Changes h_offset as little as needed for the whole match to show:
// column 1 holds the shift marker while the text is shifted, column 80 the
// marker of a line that goes on.
static void bring_into_view(const HitColumns& hit) {
    if (hit.first == 0) return;
    auto first_shown = [](int shift) { return shift == 0 ? 1 : shift + 2; };
    auto last_shown = [&hit](int shift) {
        return shift + (hit.line_width > shift + kColumns ? kColumns - 1 : kColumns);
    };
    int shift = h_offset;
    if (hit.first < first_shown(shift)) {
        shift = hit.first > 2 ? hit.first - 2 : 0;
    } else if (hit.last > last_shown(shift)) {
        shift = hit.last - kColumns;  // enough when the match ends the line
        if (hit.last > last_shown(shift)) ++shift;
    }
    h_offset = static_cast<uint8_t>(std::min(shift, 255));
}

// Turns the page to the hit in line `hit` (now in line_buffer, the match at
// `position`), shifts it into view and paints the matched characters.
static void show_hit(LineNumber hit, std::size_t position) {
    last_hit_line = static_cast<LineNumber>(hit + 1);
    uint8_t row = 0;
    if (hit + 1 >= kHitRow) {
        top_line = static_cast<LineNumber>(hit - (kHitRow - 2));
        row = kHitRow;
    } else {
        top_line = 1;
        row = static_cast<uint8_t>(hit + 1);
    }
    lines_above = static_cast<uint16_t>(top_line - 1);
    HitColumns columns = hit_columns(position);
    bring_into_view(columns);
    draw_page();

    const int first_col = h_offset > 0 ? 2 : 1;
    for (int shown = columns.first; shown != 0 && shown <= columns.last; ++shown) {
        int col = shown - h_offset;
        if (col < first_col || col > kColumns) continue;
        uint8_t c = static_cast<uint8_t>(col);
        char ch = static_cast<char>(char_at(c, row));
        put_text(c, row, find_attr, std::string_view(&ch, 1));
    }
    draw_status_lines();
}

void find_command() {
    prompt_exit_key = 0;
    if (!repeat_mode && !ask_for_search()) return;
    if (prompt_exit_key == kKeyEsc) {
        draw_status_lines();
        return;
    }
    put_text(1, screen_rows, dialog_attr, " Searching (    ) ");

    uint32_t line = scope_first;
    if (repeat_mode && last_hit_line != 0) line = last_hit_line;
    if (line == 0) line = 1;
    scan_prepare(search_key.view());
    std::size_t position = 0;
    while (line <= scope_last) {
        if (line % kPollEvery == 0) {
            if (cancelled_by_esc()) {
                draw_status_lines();
                draw_page();
                return;
            }
            show_progress(line);
        }
        // The lines up to the next poll go to the line test in one run.
        uint32_t run_last = (line / kPollEvery + 1) * kPollEvery - 1;
        if (run_last > scope_last) run_last = scope_last;
        LineNumber hit = scan_lines(static_cast<LineNumber>(line), static_cast<LineNumber>(run_last));
        if (hit == 0) {
            line = run_last + 1;
            continue;
        }
        line_buffer = fetch_line(hit, false);
        line = hit;
        position = visible_match(line_buffer);
        if (position != 0) break;
        // Only hidden matches, or the line test and the decoder disagree:
        // go on after the line.
        ++line;
    }
    if (position == 0) {
        show_search_failure(repeat_mode, search_global);
        return;
    }
    show_hit(static_cast<LineNumber>(line), position);
}
