#include "platform/terminal/terminal_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/terminal/terminal_direct.h"

// The emulated screen on the terminal. It keeps what each cell of the
// terminal shows (character and attribute byte as last sent) and sends only
// the cells of video memory that differ, then places the cursor: each run
// of changed cells goes out as one cursor address, the attribute's look
// where it changes, and the glyphs, written straight to the terminal with
// the control strings of its description. Colours are set by number (the
// foreground and background of each cell), light grey on black being the
// colour of everything the emulated screen does not cover. A terminal
// smaller than 80 x 25 shows a notice instead. When the terminal has more
// or fewer rows than the emulated screen (the program has not yet taken up
// the size it was offered), the screen's last row is shown on the
// terminal's last row and as many rows from the top as fit above it, so
// that a prompt or key-help line stays in view.
// While a child program's output is on the terminal (from the hand-over to
// the take-back) only the cells that change are written, over the rest of
// what the child left, as on a PC.

namespace {

constexpr uint32_t kUnknownCell = 0xFFFFFFFF;

// The control strings a present uses, expanded once for the terminal.
struct Controls {
    std::string sgr0, bold, blink, underline, reverse;
    std::string clear;
    std::string hide_cursor, normal_cursor, strong_cursor;
    std::string margins_off, margins_on;  // rmam / smam
    std::string clear_to_end;             // el
    bool can_scroll = false;              // csr with ind and ri
    std::string fore[16], back[16];       // per PC colour, made when first used (a screen uses a few)
    bool colour_made[16] = {};
    std::vector<std::string> row_starts;  // cursor addresses of column 0, made when first used
    bool auto_margins = false;            // am: the last cell may scroll
    bool newline_glitch = false;          // xenl: it does not at once
    bool background_erase = false;        // bce: clear fills with the colour set
    int no_colour_video = 0;              // ncv: attributes colours cancel
};

// A glyph as the terminal takes it: its bytes in the locale's encoding.
struct Glyph {
    bool known = false;
    uint8_t length = 0;
    char bytes[4] = {};
};

struct ScreenState {
    ColourDepth depth = ColourDepth::mono;
    int side = 8;  // colours per side of the colour table
    bool palette_changed = false;
    bool unicode = false;  // the locale is UTF-8
    int lines = 0;         // the terminal's size
    int columns = 0;
    Controls controls;
    Glyph glyphs[256] = {};
    std::vector<uint32_t> shown;   // per terminal cell: char | attr << 8 | blinking << 16
    std::vector<uint32_t> wanted;  // the same, as the present wants it
    bool repaint = true;
    bool notice = false;         // the size notice is on the terminal
    int shown_rows = 0;          // rows of the emulated screen last sent
    uint32_t generation = 0;     // video generation last sent
    int cursor_visibility = -1;  // 0 hidden, 1 normal, 2 block; -1 unknown
    bool over_program = false;   // a child's output is on the terminal's own screen
};

ScreenState display;

// What is written to the terminal at the end of a present.
std::string output;

void flush_output() {
    terminal_write(output);
    output.clear();
}

// A cell as `shown` keeps it.
uint32_t pack_cell(uint8_t ch, uint8_t attr, bool blinking) { return ch | attr << 8 | (blinking ? 1u : 0u) << 16; }

// What each cell of the terminal's first `lines` rows should show, into
// display.wanted: terminal row r shows row source(r) of video memory, or
// blanks in light grey on black where source(r) is negative.
template <typename Source>
void fill_wanted(int lines, Source source) {
    const uint8_t* memory = video_text_memory();
    const bool blinking = video_blinking();
    display.wanted.resize(static_cast<std::size_t>(lines * kScreenColumns));
    for (int row0 = 0; row0 < lines; ++row0) {
        const int from = source(row0);
        uint32_t* out = &display.wanted[static_cast<std::size_t>(row0 * kScreenColumns)];
        if (from < 0) {
            std::fill(out, out + kScreenColumns, pack_cell(' ', 0x07, blinking));
            continue;
        }
        const uint8_t* cell = memory + text_cell_offset(1, from + 1);
        for (int col0 = 0; col0 < kScreenColumns; ++col0, cell += kCellBytes)
            out[col0] = pack_cell(cell[0], cell[1], blinking);
    }
}

// The cell a clear leaves: a blank in light grey on black.
uint32_t cleared_cell() { return pack_cell(' ', 0x07, video_blinking()); }

// Terminal row r shows emulated row r.
int same_row(int row0) { return row0; }

// The glyph of PC character `ch`: its Unicode form where the terminal
// speaks UTF-8, else the nearest ASCII character. Worked out when first
// shown: a screen uses a few dozen.
const Glyph& glyph(uint8_t ch) {
    Glyph& g = display.glyphs[ch];
    if (g.known) return g;
    g.known = true;
    std::string bytes = display.unicode ? std::string() : std::string(1, cp437_to_ascii(ch));
    if (display.unicode) append_utf8(bytes, cp437_to_unicode(ch));
    g.length = static_cast<uint8_t>(std::min(bytes.size(), sizeof g.bytes));
    std::memcpy(g.bytes, bytes.data(), g.length);
    return g;
}

void put_glyph(uint8_t ch) {
    const Glyph& g = glyph(ch);
    if (g.length == 1) {
        output.push_back(g.bytes[0]);
    } else {
        output.append(g.bytes, g.length);
    }
}

// Moves the cursor to a 0-based row and column. The start of a row, which
// every repaint goes to, is expanded once.
void put_cursor_address(int row0, int col0) {
    if (col0 != 0 || row0 < 0 || row0 >= 1024) {
        output += terminal_control("cup", row0, col0);
        return;
    }
    std::vector<std::string>& starts = display.controls.row_starts;
    if (static_cast<std::size_t>(row0) >= starts.size()) starts.resize(static_cast<std::size_t>(row0) + 1);
    std::string& start = starts[static_cast<std::size_t>(row0)];
    if (start.empty()) start = terminal_control("cup", row0, 0);
    output += start;
}

// The colour number the terminal uses for a PC colour.
int colour_of(int pc) { return palette_colour_number(static_cast<uint8_t>(pc), display.depth); }

// Terminal colour levels run 0-1000; rounding up gives the same 0-255
// level back where the terminal scales down again.
int per_mille(uint8_t level) { return (level * 1000 + 254) / 255; }

// Sets the terminal's own colours to the PC palette where it lets us and
// has no 256-colour palette to pick from.
void redefine_palette() {
    if (display.depth == ColourDepth::colours256 || !terminal_flag("ccc") || !terminal_has("initc")) return;
    for (int pc = 0; pc < display.side; ++pc) {
        Rgb rgb = palette_rgb(static_cast<uint8_t>(pc));
        output += terminal_control("initc", colour_of(pc), per_mille(rgb.r), per_mille(rgb.g), per_mille(rgb.b));
    }
    display.palette_changed = true;
}

// The terminal's colours back as they were: its own reset where it has
// one, else the colours terminals start with (two thirds for the normal
// eight, full for the bright ones).
void restore_palette() {
    if (!display.palette_changed) return;
    display.palette_changed = false;
    if (terminal_has("oc")) {
        output += terminal_control("oc");
        return;
    }
    for (int n = 0; n < display.side; ++n) {
        int level = n < 8 ? 680 : 1000;
        output += terminal_control("initc", n, n & 1 ? level : 0, n & 2 ? level : 0, n & 4 ? level : 0);
    }
}

// The colour strings of a terminal that numbers its colours the ANSI way
// (setaf/setab), or the older way with red and blue swapped (setf/setb).
std::string colour_control(bool foreground, int number) {
    if (terminal_has(foreground ? "setaf" : "setab")) return terminal_control(foreground ? "setaf" : "setab", number);
    int swapped = (number & ~5) | (number & 1) << 2 | (number & 4) >> 2;
    return terminal_control(foreground ? "setf" : "setb", swapped);
}

void choose_colours() {
    display.depth = ColourDepth::mono;
    int colours = terminal_number("colors");
    int pairs = terminal_number("pairs");
    bool settable = (terminal_has("setaf") && terminal_has("setab")) || (terminal_has("setf") && terminal_has("setb"));
    if (!settable || colours < 8 || pairs < 64) return;
    if (colours >= 256 && pairs >= 256) {
        display.depth = ColourDepth::colours256;
    } else if (colours >= 16 && pairs >= 256) {
        display.depth = ColourDepth::colours16;
    } else {
        display.depth = ColourDepth::colours8;
    }
    display.side = display.depth == ColourDepth::colours8 ? 8 : 16;
    redefine_palette();
}

// The string that sets PC colour `pc` (0-15) as the foreground or the
// background.
const std::string& colour_string(bool foreground, int pc) {
    Controls& c = display.controls;
    pc &= 15;
    if (!c.colour_made[pc]) {
        c.fore[pc] = colour_control(true, colour_of(pc));
        c.back[pc] = colour_control(false, colour_of(pc));
        c.colour_made[pc] = true;
    }
    return foreground ? c.fore[pc] : c.back[pc];
}

void load_controls() {
    Controls& c = display.controls;
    c.sgr0 = terminal_control("sgr0");
    c.bold = terminal_control("bold");
    c.blink = terminal_control("blink");
    c.underline = terminal_control("smul");
    c.reverse = terminal_control("rev");
    c.clear = terminal_control("clear");
    c.hide_cursor = terminal_control("civis");
    c.normal_cursor = terminal_control("cnorm");
    c.strong_cursor = terminal_has("cvvis") ? terminal_control("cvvis") : c.normal_cursor;
    c.clear_to_end = terminal_control("el");
    c.can_scroll = terminal_has("csr") && terminal_has("ind") && terminal_has("ri");
    c.margins_off = terminal_control("rmam");
    c.margins_on = terminal_control("smam");
    c.auto_margins = terminal_flag("am");
    c.newline_glitch = terminal_flag("xenl");
    c.background_erase = terminal_flag("bce");
    c.no_colour_video = std::max(terminal_number("ncv"), 0);
}

// How the terminal shows an attribute byte, worked out once per present.
struct Looks {
    bool blinking = false;
    bool mono_adapter = false;
    bool known[256] = {};
    bool blank[256] = {};  // hidden text on a monochrome terminal
    std::string controls[256];
};

// The attributes a terminal cannot show together with colours (ncv bits).
constexpr int kNcvUnderline = 2, kNcvReverse = 4, kNcvBlink = 8, kNcvBold = 32;

const std::string& look_controls(Looks& looks, uint8_t attr) {
    std::string& out = looks.controls[attr];
    if (looks.known[attr]) return out;
    looks.known[attr] = true;
    const Controls& c = display.controls;
    CellLook look = palette_look(attr, looks.blinking, looks.mono_adapter, display.depth);
    bool colour = display.depth != ColourDepth::mono;
    int ncv = colour ? c.no_colour_video : 0;
    out = c.sgr0;
    if (look.bold && !(ncv & kNcvBold)) out += c.bold;
    if (look.blink && !(ncv & kNcvBlink)) out += c.blink;
    if (look.underline && !(ncv & kNcvUnderline)) out += c.underline;
    if (look.reverse && !(ncv & kNcvReverse)) out += c.reverse;
    if (colour) {
        out += colour_string(true, look.fore);
        out += colour_string(false, look.back);
    }
    looks.blank[attr] = look.hidden && !colour;
    return out;
}

// True when a clear or a scroll leaves cells as the cleared look shows
// them: the terminal fills with the colours set (bce) or has none.
bool clears_in_plain_look() { return display.depth == ColourDepth::mono || display.controls.background_erase; }

// The look of blanks the emulated screen does not cover: light grey on black.
void put_plain_look() {
    output += display.controls.sgr0;
    if (display.depth != ColourDepth::mono) {
        output += colour_string(true, 7);
        output += colour_string(false, 0);
    }
}

// The whole terminal cleared to light grey on black. A terminal that
// clears in its own colours gets the columns right of the 80 written.
void put_clear() {
    put_plain_look();
    output += display.controls.clear;
    if (clears_in_plain_look() || display.columns <= kScreenColumns) return;
    std::string blanks(static_cast<std::size_t>(display.columns - kScreenColumns), ' ');
    for (int row0 = 0; row0 < display.lines; ++row0) {
        output += terminal_control("cup", row0, kScreenColumns);
        output += blanks;
    }
}

void set_cursor_visibility(int visibility) {
    if (visibility == display.cursor_visibility) return;
    const Controls& c = display.controls;
    output += visibility == 0 ? c.hide_cursor : visibility == 2 ? c.strong_cursor : c.normal_cursor;
    display.cursor_visibility = visibility;
}

// The emulated row shown on terminal row `row0` (0-based), or -1 for a
// blank row: the last row at the bottom, the others from the top.
int source_row(int row0, int rows, int lines) {
    if (row0 == lines - 1) return rows - 1;
    return row0 < rows - 1 ? row0 : -1;
}

// The terminal row on which emulated row `row0` shows, or -1.
int terminal_row(int row0, int rows, int lines) {
    if (row0 == rows - 1) return lines - 1;
    return row0 < lines - 1 ? row0 : -1;
}

// The hardware cursor: hidden, an underline (the normal shape, two or three
// scan lines) or a block (anything taller).
void place_cursor(int rows) {
    uint8_t row0 = 0, col0 = 0, start = 0, end = 0;
    video_cursor_position(row0, col0);
    video_cursor_shape(start, end);
    int shown_row = row0 < rows ? terminal_row(row0, rows, display.lines) : -1;
    if (video_cursor_hidden() || shown_row < 0 || col0 >= kScreenColumns) {
        set_cursor_visibility(0);
        return;
    }
    output += terminal_control("cup", shown_row, col0);
    set_cursor_visibility((end & 0x1F) - (start & 0x1F) >= 3 ? 2 : 1);
}

void show_notice() {
    put_clear();
    char need[64];
    char have[64];
    std::snprintf(need, sizeof need, "Octavo needs a terminal of at least %d x %d", kScreenColumns, kTerminalMinRows);
    std::snprintf(have, sizeof have, "(this one is %d x %d)", display.columns, display.lines);
    const char* lines[2] = {need, have};
    int top = display.lines / 2 - 1;
    for (int i = 0; i < 2; ++i) {
        int length = static_cast<int>(std::strlen(lines[i]));
        int column = length >= display.columns ? 0 : (display.columns - length) / 2;
        if (top + i < 0 || top + i >= display.lines) continue;
        output += terminal_control("cup", top + i, column);
        output.append(lines[i], static_cast<std::size_t>(std::min(length, display.columns - column)));
    }
    set_cursor_visibility(0);
    display.notice = true;
}

// Where a row's cells from `col0` on are all cleared blanks, the terminal
// can clear them in one go.
int blank_tail(const uint32_t* row, uint32_t blank) {
    int tail = kScreenColumns;
    while (tail > 0 && row[tail - 1] == blank) --tail;
    return tail;
}

// Cells that changed a few columns apart are joined by writing the ones
// between again: shorter than moving the cursor.
constexpr int kLongestGap = 4;

// The cells of the terminal's first `lines` rows that differ from what it
// shows: a cursor address where a run of changed cells starts, the look
// where the attribute changes, then the glyphs; a row's end that is all
// blanks is cleared in one go where the terminal can. The bottom right cell
// of a terminal that would scroll on it is written with its margins off, or
// left.
void put_changed_cells(int lines, bool mono_adapter) {
    const Controls& c = display.controls;
    const bool scrolls_at_end = c.auto_margins && !c.newline_glitch;
    const bool margins_switch = !c.margins_off.empty() && !c.margins_on.empty();
    const bool clear_ends = !c.clear_to_end.empty() && clears_in_plain_look();
    const uint32_t blank = cleared_cell();
    if (display.shown.size() < display.wanted.size()) display.shown.resize(display.wanted.size(), kUnknownCell);
    Looks looks;
    looks.blinking = video_blinking();
    looks.mono_adapter = mono_adapter;
    int last_attr = -1;
    auto put_cell = [&](uint32_t packed, bool last_cell) {
        const auto ch = static_cast<uint8_t>(packed & 0xFF);
        const auto attr = static_cast<uint8_t>(packed >> 8 & 0xFF);
        if (attr != last_attr) output += look_controls(looks, attr);
        last_attr = attr;
        if (last_cell) output += c.margins_off;
        put_glyph(looks.blank[attr] ? ' ' : ch);
        if (last_cell) output += c.margins_on;
    };
    for (int row0 = 0; row0 < lines; ++row0) {
        const std::size_t first = static_cast<std::size_t>(row0 * kScreenColumns);
        const uint32_t* want = &display.wanted[first];
        uint32_t* shown = &display.shown[first];
        const int tail = clear_ends ? blank_tail(want, blank) : kScreenColumns;
        // The terminal's bottom right cell, where writing may scroll.
        const bool bottom_row = row0 == display.lines - 1 && display.columns == kScreenColumns && scrolls_at_end;
        int next = -1;  // the column the terminal's cursor stands at, -1 if unknown
        for (int col0 = 0; col0 < tail; ++col0) {
            if (shown[col0] == want[col0]) continue;
            const bool last_cell = bottom_row && col0 == kScreenColumns - 1;
            if (last_cell && !margins_switch) continue;
            if (next >= 0 && col0 > next && col0 - next <= kLongestGap) {
                for (int gap = next; gap < col0; ++gap) put_cell(want[gap], false);
            } else if (col0 != next) {
                put_cursor_address(row0, col0);
            }
            put_cell(want[col0], last_cell);
            shown[col0] = want[col0];
            // After the last column the terminal's cursor waits at the margin.
            next = col0 + 1 < kScreenColumns ? col0 + 1 : -1;
        }
        bool tail_differs = false;
        for (int col0 = tail; col0 < kScreenColumns; ++col0) tail_differs |= shown[col0] != blank;
        if (!tail_differs) continue;
        if (tail != next) put_cursor_address(row0, tail);
        if (last_attr != 0x07) output += look_controls(looks, 0x07);
        last_attr = 0x07;
        output += c.clear_to_end;
        for (int col0 = tail; col0 < kScreenColumns; ++col0) shown[col0] = blank;
    }
    if (last_attr >= 0) output += c.sgr0;
}

// A row's cells as one number, to find rows that moved.
uint64_t row_hash(const uint32_t* row) {
    uint64_t hash = 1469598103934665603u;
    for (int col0 = 0; col0 < kScreenColumns; ++col0) hash = (hash ^ row[col0]) * 1099511628211u;
    return hash;
}

// Rows that moved up or down together since the last present (the page
// scrolled by a line or a few) are moved by the terminal itself, within a
// scroll region, so that only the rows that come in are written. The
// longest band of rows that moved by one distance is taken, when it is
// longer than that distance and holds a row that changed in place. A
// terminal wider than the screen that scrolls in its own colours would
// leave its right margin out of the plain look: it is written as before.
void scroll_moved_rows(int lines) {
    const Controls& c = display.controls;
    if (!c.can_scroll || lines < 3) return;
    if (display.columns > kScreenColumns && !clears_in_plain_look()) return;
    std::vector<uint64_t> wanted(static_cast<std::size_t>(lines)), shown(static_cast<std::size_t>(lines));
    for (int row0 = 0; row0 < lines; ++row0) {
        wanted[static_cast<std::size_t>(row0)] =
            row_hash(&display.wanted[static_cast<std::size_t>(row0 * kScreenColumns)]);
        shown[static_cast<std::size_t>(row0)] =
            row_hash(&display.shown[static_cast<std::size_t>(row0 * kScreenColumns)]);
    }
    auto rows_equal = [&](int want_row, int shown_row) {
        if (wanted[static_cast<std::size_t>(want_row)] != shown[static_cast<std::size_t>(shown_row)]) return false;
        const uint32_t* want = &display.wanted[static_cast<std::size_t>(want_row * kScreenColumns)];
        return std::equal(want, want + kScreenColumns,
                          &display.shown[static_cast<std::size_t>(shown_row * kScreenColumns)]);
    };
    int best_shift = 0, best_top = 0, best_length = 0;
    for (int shift = -(lines / 2); shift <= lines / 2; ++shift) {
        if (shift == 0) continue;
        int run = 0;
        bool changed = false;  // the run holds a row that changed in place
        for (int row0 = 0; row0 <= lines; ++row0) {
            const int from = row0 + shift;
            if (row0 < lines && from >= 0 && from < lines && rows_equal(row0, from)) {
                ++run;
                changed |= !rows_equal(row0, row0);
                continue;
            }
            if (changed && run > best_length) {
                best_length = run;
                best_top = row0 - run;
                best_shift = shift;
            }
            run = 0;
            changed = false;
        }
    }
    const int distance = best_shift < 0 ? -best_shift : best_shift;
    if (best_length < 3 || best_length <= distance) return;
    // Rows best_top.. of the band show what stood `best_shift` rows below
    // them (positive: the text moved up) or above.
    const int top = best_shift > 0 ? best_top : best_top + best_shift;
    const int bottom = best_shift > 0 ? best_top + best_length - 1 + best_shift : best_top + best_length - 1;
    put_plain_look();
    output += terminal_control("csr", top, bottom);
    output += terminal_control("cup", best_shift > 0 ? bottom : top, 0);
    const std::string step = terminal_control(best_shift > 0 ? "ind" : "ri");
    for (int i = 0; i < distance; ++i) output += step;
    output += terminal_control("csr", 0, display.lines - 1);
    // What the terminal shows now: the band moved, the rows it left blank.
    const uint32_t came_in = clears_in_plain_look() ? cleared_cell() : kUnknownCell;
    auto row_of = [&](int row0) { return display.shown.begin() + row0 * kScreenColumns; };
    if (best_shift > 0) {
        std::copy(row_of(top + distance), row_of(bottom + 1), row_of(top));
        std::fill(row_of(bottom + 1 - distance), row_of(bottom + 1), came_in);
    } else {
        std::copy_backward(row_of(top), row_of(bottom + 1 - distance), row_of(bottom + 1));
        std::fill(row_of(top), row_of(top + distance), came_in);
    }
}

// The cells that changed since the hand-over (or since they were last
// written here), and the cursor.
void present_over_program() {
    const int rows = std::min(video_rows(), display.lines);
    fill_wanted(rows, same_row);
    put_changed_cells(rows, video_adapter() == AdapterType::monochrome);
    uint8_t row0 = 0, col0 = 0;
    video_cursor_position(row0, col0);
    if (video_cursor_hidden() || row0 >= rows) {
        set_cursor_visibility(0);
    } else {
        output += terminal_control("cup", row0, col0);
        set_cursor_visibility(1);
    }
    flush_output();
}

}  // namespace

AdapterType terminal_screen_start(int lines, int columns, bool utf8, std::string_view before) {
    display = ScreenState{};
    output.assign(before);
    display.unicode = utf8;
    display.lines = lines;
    display.columns = columns;
    load_controls();
    choose_colours();
    return display.depth == ColourDepth::mono ? AdapterType::monochrome : AdapterType::vga;
}

void terminal_screen_stop() {
    restore_palette();
    output += display.controls.sgr0;
    set_cursor_visibility(1);
    flush_output();
}

void terminal_screen_restart() {
    redefine_palette();
    display.cursor_visibility = -1;
    display.repaint = true;
}

void terminal_screen_invalidate() { display.repaint = true; }

void terminal_screen_resized(int lines, int columns) {
    display.lines = lines;
    display.columns = columns;
    video_offer_rows(lines < kTerminalMinRows ? kTerminalMinRows : lines);
    display.repaint = true;
}

int terminal_screen_lines() { return display.lines; }

bool terminal_screen_too_small() { return display.columns < kScreenColumns || display.lines < kTerminalMinRows; }

void terminal_screen_present() {
    if (display.over_program) {
        present_over_program();
        display.generation = video_generation();
        return;
    }
    if (terminal_screen_too_small()) {
        if (display.notice && !display.repaint) return;
        show_notice();
        display.repaint = false;
        display.shown.clear();
        flush_output();
        return;
    }
    const int rows = video_rows();
    const int lines = display.lines;
    if (display.notice || display.shown.size() != static_cast<size_t>(lines * kScreenColumns)) display.repaint = true;
    if (!display.repaint && display.generation == video_generation() && display.shown_rows == rows) return;
    fill_wanted(lines, [&](int row0) { return source_row(row0, rows, lines); });
    if (display.repaint) {
        put_clear();
        // A clear leaves blanks in the plain look where the terminal clears
        // in the colours set; elsewhere every cell is written.
        display.shown.assign(static_cast<size_t>(lines * kScreenColumns),
                             clears_in_plain_look() ? cleared_cell() : kUnknownCell);
        display.notice = false;
        display.repaint = false;
    } else {
        scroll_moved_rows(lines);
    }
    display.generation = video_generation();
    display.shown_rows = rows;
    put_changed_cells(lines, video_adapter() == AdapterType::monochrome);
    place_cursor(rows);
    flush_output();
}

void terminal_screen_hand_over() {
    const int rows = video_rows();
    const uint8_t* memory = video_text_memory();
    // Every cell the terminal has room for is written below: all count as
    // shown, whatever the terminal showed before.
    fill_wanted(std::min(rows, display.lines), same_row);
    display.shown = display.wanted;
    output += display.controls.sgr0;
    output += display.controls.clear;
    for (int row0 = 0; row0 < rows && row0 < display.lines; ++row0) {
        const uint8_t* row = memory + text_cell_offset(1, row0 + 1);
        int end = kScreenColumns;
        while (end > 0 && row[(end - 1) * kCellBytes] == ' ') --end;
        if (end == 0) continue;
        put_cursor_address(row0, 0);
        for (int col0 = 0; col0 < end; ++col0) put_glyph(row[col0 * kCellBytes]);
    }
    uint8_t row0 = 0, col0 = 0;
    video_cursor_position(row0, col0);
    output += terminal_control("cup", row0, col0);
    display.cursor_visibility = -1;
    set_cursor_visibility(1);
    flush_output();
    display.notice = false;
    display.over_program = true;
}

bool terminal_screen_over_program() { return display.over_program; }

// The terminal's own screen is left clear, as the viewer leaves the screen
// when it ends, so the shell does not come back to a stale prompt line.
void terminal_screen_take_back() {
    if (!display.over_program) return;
    output += display.controls.sgr0;
    output += display.controls.clear;
    flush_output();
    display.over_program = false;
    display.repaint = true;
}
