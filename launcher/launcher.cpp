#include "launcher/launcher.h"

#include <string_view>

#include "launcher/run.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

/*
 * The launcher menu. It keeps no state between calls: the candidates are
 * the program lines among the lines shown on the text rows, found again by
 * fetching each line raw; the selection lives only while the reader
 * chooses. Splitting and running the chosen line is the program run's
 * business (launcher/run.h); the page and status modules redraw afterwards.
 */

static constexpr std::string_view kSelectPrompt =
    " Select program to execute with arrow keys, Press Enter or X to execute, or Esc ";
static_assert(kSelectPrompt.size() == 80, "the prompt covers the whole bottom row");

static constexpr uint8_t kPromptColour = 0x4E;  // yellow on red
static constexpr uint8_t kPromptMono = 0x70;    // black on light grey
static constexpr uint8_t kBarColour = 0x30;     // black on cyan
static constexpr uint8_t kBarMono = 0x70;

static LineNumber last_page_line();
static uint8_t count_candidates();
static LineNumber first_candidate();
static bool choose_line(LineNumber& chosen);
static void highlight_row(uint8_t row);
static void put_select_prompt();
static void put_back_selection(LineNumber& selected);

// The last line the text rows show (it may lie past the end of the book).
static LineNumber last_page_line() { return static_cast<LineNumber>(top_line + screen_rows - 3); }

static uint8_t count_candidates() {
    uint8_t count = 0;
    for (int line = top_line; line <= last_page_line(); ++line)
        if (is_program_line(static_cast<LineNumber>(line))) ++count;
    return count;
}

static LineNumber first_candidate() {
    LineNumber line = top_line;
    while (!is_program_line(line)) ++line;
    return line;
}

static void put_select_prompt() {
    put_text(1, screen_rows, is_colour_display() ? kPromptColour : kPromptMono, kSelectPrompt);
}

// The terminal changed size and the page was drawn afresh: the prompt and
// the bar again, the bar on the first program line when its line is no
// longer on the page.
static void put_back_selection(LineNumber& selected) {
    put_select_prompt();
    if (selected > last_page_line()) {
        selected = lines_above;
        move_selection(selected, true);
    } else {
        highlight_row(static_cast<uint8_t>(selected - top_line + 2));
    }
}

// The selection with the prompt on the bottom row; false after Esc.
static bool choose_line(LineNumber& chosen) {
    put_select_prompt();
    LineNumber selected = lines_above;
    move_selection(selected, true);
    for (;;) {
        while (!await_key())
            if (follow_screen_size()) put_back_selection(selected);
        KeyCode key = upper_key(read_key());
        if (ExtendedKey) {
            if (key == kScanUp || key == kScanLeft) move_selection(selected, false);
            if (key == kScanDown || key == kScanRight) move_selection(selected, true);
            continue;
        }
        if (key == kKeyEnter || key == 'X') {
            chosen = selected;
            return true;
        }
        if (key == kKeyEsc) return false;
    }
}

// Reads back each of the row's 80 characters and writes it again in the
// bar's colours, so the whole row shows the bar, not only its text.
static void highlight_row(uint8_t row) {
    uint8_t attr = is_colour_display() ? kBarColour : kBarMono;
    for (uint8_t col = 1; col <= 80; ++col) {
        char ch = static_cast<char>(char_at(col, row));
        put_text(col, row, attr, std::string_view(&ch, 1));
    }
}

bool is_program_line(LineNumber line) {
    String255 text = fetch_line(line, true);
    return is_program_text(text.view());
}

void move_selection(LineNumber& selected, bool forward) {
    const LineNumber first = top_line;
    const LineNumber last = last_page_line();
    if (selected > lines_above) draw_line(selected, static_cast<uint8_t>(selected - first + 2));
    // One lap of the page at most, so a page without candidates cannot hang.
    for (int steps = 0; steps <= last - first + 1; ++steps) {
        if (forward)
            selected = selected >= last ? first : static_cast<LineNumber>(selected + 1);
        else
            selected = selected <= first ? last : static_cast<LineNumber>(selected - 1);
        if (is_program_line(selected)) break;
    }
    highlight_row(static_cast<uint8_t>(selected - first + 2));
}

void select_program() {
    uint8_t count = count_candidates();
    LineNumber chosen = 0;
    bool run = false;
    if (count == 1) {
        chosen = first_candidate();
        run = true;
    } else if (count >= 2) {
        run = choose_line(chosen);
    }
    if (run) {
        line_buffer = fetch_line(chosen, true);
        run_program_line(line_buffer);
    }
    draw_status_lines();
    draw_page();
}
