#include "shell/keyloop.h"

#include <cstdint>
#include <iterator>

#include "image/book.h"
#include "image/line_format.h"
#include "launcher/launcher.h"
#include "navigation/info.h"
#include "navigation/menu.h"
#include "output/print_setup.h"
#include "output/sendfile.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "search/find.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

// The key loop owns no state beyond last_key (a view-state variable); it
// reads and clears the repeat flags of the find module. Keys are
// folded to upper case, extended ones too, so the two dispatch tables are
// written in folded codes: an extended key reaches them as its scan code
// with 61h..7Ah taken as 41h..5Ah (Alt+F1 68h arrives as Up 48h, Ctrl+PgDn
// 76h as 56h). Every handler leaves the screen drawn; the loop then writes
// the line position.

// One row of a dispatch table: a folded key code and what it does.
struct KeyAction {
    uint8_t code;
    void (*action)();
};

// The largest shift from which a step right is still taken: an eight-column
// step from it ends at the last shift, a single-column step at 186.
constexpr uint8_t kLastShiftBeforeStep = kLastShift - 8;

static uint8_t page_step();
static uint8_t page_lines();
static void line_up();
static void page_up();
static void page_down();
static void go_home();
static void go_end();
static void column_left();
static void column_right();
static void cycle_colours();
static void find_key();
static void repeat_key();
static void info_key();
static void menu_key();
static void send_file_key();
static void print_key();
static void launch_key();
static void escape_key();
static void ask_quit();
static void quit_prompt();
static void dispatch(const KeyAction* table, int count, uint8_t code);
static KeyCode next_key();

// Extended keys, by folded scan code; the keys whose codes fold onto the
// same entry are named beside it. F10 never gets here: the loop turns it
// into the ordinary "M" first.
// clang-format off
static const KeyAction kExtendedKeys[] = {
    {kScanUp,                   line_up},         // Alt+F1
    {kScanDown,                 line_down},       // Alt+F9
    {kScanPgUp,                 page_up},         // Alt+F2
    {kScanPgDn,                 page_down},       // Alt+F10
    {kScanHome,                 go_home},         // Ctrl+F10
    {kScanCtrlPgUp,             go_home},
    {kScanEnd,                  go_end},          // Alt+F8
    {upper_key(kScanCtrlPgDn),  go_end},          // Shift+F3
    {kScanLeft,                 column_left},     // Alt+F4
    {kScanRight,                column_right},    // Alt+F6
    {kScanShiftTab,             scroll_left_8},
    {upper_key(kScanCtrlLeft),  scroll_left_8},   // Del
    {upper_key(kScanCtrlRight), scroll_right_8},  // Shift+F1
    {kScanAltC,                 cycle_colours},
};

// Ordinary keys, upper-cased. "Q" is in neither table: the loop ends on it.
static const KeyAction kOrdinaryKeys[] = {
    {'F',     find_key},
    {'R',     repeat_key},
    {'I',     info_key},
    {'M',     menu_key},
    {'T',     send_file_key},
    {'P',     print_key},
    {'X',     launch_key},
    {' ',     line_down},
    {kKeyTab, scroll_right_8},
    {kKeyEsc, escape_key},
};
// clang-format on

// A page shows R - 2 lines; the page keys move by one line less, so the
// last line of the old page stays in view.
static uint8_t page_lines() { return static_cast<uint8_t>(screen_rows - 2); }
static uint8_t page_step() { return static_cast<uint8_t>(screen_rows - 3); }

static void line_up() {
    if (lines_above == 0) return;
    scroll_text_rows(true);
    --top_line;
    --lines_above;
    draw_line(top_line, 2);
}

static void page_up() {
    if (lines_above == 0) return;
    if (top_line < page_lines()) {
        top_line = 1;
        lines_above = 0;
    } else {
        top_line = static_cast<LineNumber>(top_line - page_step());
        lines_above = static_cast<uint16_t>(lines_above - page_step());
    }
    draw_page();
}

static void page_down() {
    if (top_line + page_step() >= line_count) return;
    top_line = static_cast<LineNumber>(top_line + page_step());
    lines_above = static_cast<uint16_t>(lines_above + page_step());
    draw_page();
}

static void go_home() {
    top_line = 1;
    lines_above = 0;
    draw_page();
}

static void go_end() {
    if (page_lines() >= line_count) return;
    top_line = static_cast<LineNumber>(line_count - page_step());
    lines_above = static_cast<uint16_t>(top_line - 1);
    draw_page();
}

static void column_left() {
    if (h_offset == 0) return;
    --h_offset;
    draw_page();
}

static void column_right() {
    if (h_offset > kLastShiftBeforeStep) return;
    ++h_offset;
    draw_page();
}

void scroll_left_8() {
    h_offset = h_offset < 8 ? 0 : static_cast<uint8_t>(h_offset - 8);
    draw_page();
}

void scroll_right_8() {
    if (h_offset > kLastShiftBeforeStep) return;
    h_offset = static_cast<uint8_t>(h_offset + 8);
    draw_page();
}

// Alt+C: the next colour scheme, after 18 back to 0; the book header keeps
// it in memory. A monochrome display has only one.
static void cycle_colours() {
    if (!is_colour_display()) return;
    uint8_t& scheme = book->header.colour_scheme;
    scheme = scheme >= kLastColourScheme ? 0 : static_cast<uint8_t>(scheme + 1);
    apply_colour_scheme(scheme);
    set_dialog_attr();
    draw_status_lines();
    draw_page();
}

// The commands of the other subsystems. Each key has its handler here, so
// that a command joins the loop by its call alone.
static void find_key() { find_command(); }

static void repeat_key() {
    if (find_text.empty()) return;
    repeat_mode = true;
    find_command();
    repeat_mode = false;
}

static void info_key() { show_info_screen(); }

static void menu_key() {
    if (book->header.section_count <= 1) return;
    section_menu_command();
}

static void send_file_key() {
    uint8_t rights = book->header.output_rights;
    if (rights != 2 && rights != 3) return;
    send_to_file();
}

static void print_key() {
    uint8_t rights = book->header.output_rights;
    if (rights != 1 && rights != 3) return;
    print_manuscript();
}

static void launch_key() { select_program(); }

static void escape_key() {
    if (book->header.section_count <= 1) {
        quit_prompt();
        return;
    }
    menu_key();
}

// The question on the bottom row, the cursor on the default answer.
static void ask_quit() {
    move_cursor(1, screen_rows);
    console_attr = 0x07;
    write_prompt("  Quit? (Y/N) Y  ");
    move_cursor(static_cast<uint8_t>(cursor_column() - 3), screen_rows);
    show_cursor();
}

// "Quit? (Y/N) Y" on the bottom row, the cursor on the default answer.
// Enter or Y ends the program; N or Esc goes back to the page.
static void quit_prompt() {
    ask_quit();
    uint8_t key = 0;
    do {
        while (!await_key())
            if (follow_screen_size()) ask_quit();
        key = upper_key(read_key());
    } while (key != kKeyEnter && key != kKeyEsc && key != 'N' && key != 'Y');
    if (key == kKeyEnter || key == 'Y') {
        viewer_shutdown();
        runtime_halt(0);
    }
    hide_cursor();
    draw_status_lines();
}

static void dispatch(const KeyAction* table, int count, uint8_t code) {
    for (int i = 0; i < count; ++i) {
        if (table[i].code == code) {
            table[i].action();
            return;
        }
    }
}

// The next key; meanwhile the page follows the terminal's size, keeping
// its top line.
static KeyCode next_key() {
    while (!await_key()) follow_screen_size();
    return read_key();
}

void key_loop() {
    for (;;) {
        last_key = upper_key(next_key());
        if (ExtendedKey && last_key == upper_key(kScanF10)) {
            last_key = 'M';
            ExtendedKey = false;
        } else if (enter_repeats) {
            enter_repeats = !ExtendedKey && last_key == kKeyEnter;
            if (enter_repeats) last_key = 'R';
        }
        // Commands read keys of their own; the loop goes by the key it read.
        const bool extended = ExtendedKey;
        if (extended) {
            dispatch(kExtendedKeys, static_cast<int>(std::size(kExtendedKeys)), last_key);
        } else {
            dispatch(kOrdinaryKeys, static_cast<int>(std::size(kOrdinaryKeys)), last_key);
        }
        draw_position();
        if (!extended && last_key == 'Q') return;
    }
}
