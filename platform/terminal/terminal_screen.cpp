#include "platform/terminal/terminal_screen.h"

#include <curses.h>
#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/palette.h"
#include "platform/terminal/terminal_direct.h"

// The emulated screen on the terminal. It keeps what each cell of the
// terminal shows (character and attribute byte as last sent) and sends only
// the cells of video memory that differ, then places the cursor. Colours:
// one colour pair per foreground/background combination, numbered
// fore + back * side, with pair 0 (which curses keeps for the default
// colours) made light grey on black and swapped with the black-on-black
// pair. A terminal smaller than 80 x 25 shows a notice instead. When the
// terminal has more or fewer rows than the emulated screen (the program has
// not yet taken up the size it was offered), the screen's last row is shown
// on the terminal's last row and as many rows from the top as fit above it,
// so that a prompt or key-help line stays in view.
// While a child program's output is on the terminal (from the hand-over to
// the take-back) curses is out of play: changed cells are written straight
// to the terminal with its own control strings, so that the rest of what
// the child left stays in view, as on a PC.

namespace {

constexpr uint32_t kUnknownCell = 0xFFFFFFFF;

struct ScreenState {
    ColourDepth depth = ColourDepth::mono;
    int side = 8;  // colours per side of the pair table
    bool palette_changed = false;
    int saved_count = 0;  // colours redefined, 0..saved_count-1 in ANSI numbers
    short saved_rgb[16][3] = {};
    wchar_t glyphs[256] = {};
    std::vector<uint32_t> shown;  // per terminal cell: char | attr << 8 | blinking << 16
    bool repaint = true;
    bool notice = false;         // the size notice is on the terminal
    int shown_rows = 0;          // rows of the emulated screen last sent
    uint32_t generation = 0;     // video generation last sent
    int cursor_visibility = -1;  // last curs_set value
    bool over_program = false;   // a child's output is on the terminal's own screen
    bool pair_made[256] = {};    // the colour pairs told to curses so far
};

ScreenState display;

int pair_number(int fore, int back) {
    int pair = fore + back * display.side;
    if (pair == 7) return 0;  // light grey on black is the default pair
    if (pair == 0) return 7;
    return pair;
}

// A cell as `shown` keeps it.
uint32_t pack_cell(uint8_t ch, uint8_t attr, bool blinking) { return ch | attr << 8 | (blinking ? 1u : 0u) << 16; }

// Calls write(row0, col0, ch, attr) for each cell of the terminal's first
// `lines` rows that differs from what the terminal shows, in reading order,
// and notes it as shown. Terminal row r shows row source(r) of video memory,
// or blanks in light grey on black where source(r) is negative.
template <typename Source, typename Write>
void for_changed_cells(int lines, Source source, Write write) {
    const uint8_t* memory = video_text_memory();
    const bool blinking = video_blinking();
    for (int row0 = 0; row0 < lines; ++row0) {
        const int from = source(row0);
        for (int col0 = 0; col0 < kScreenColumns; ++col0) {
            const std::size_t index = static_cast<std::size_t>(row0 * kScreenColumns + col0);
            const uint8_t* cell = from < 0 ? nullptr : memory + text_cell_offset(col0 + 1, from + 1);
            const uint8_t ch = cell != nullptr ? cell[0] : ' ';
            const uint8_t attr = cell != nullptr ? cell[1] : 0x07;
            const uint32_t packed = pack_cell(ch, attr, blinking);
            if (display.shown[index] == packed) continue;
            write(row0, col0, ch, attr);
            display.shown[index] = packed;
        }
    }
}

// Terminal row r shows emulated row r.
int same_row(int row0) { return row0; }

void choose_glyphs() {
    const char* codeset = nl_langinfo(CODESET);
    bool unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<uint8_t>(b);
        auto glyph = static_cast<wchar_t>(cp437_to_unicode(byte));
        bool shows = unicode && wcwidth(glyph) == 1;
        display.glyphs[b] = shows ? glyph : static_cast<wchar_t>(cp437_to_ascii(byte));
    }
}

// The colour number curses uses for a PC colour.
short colour_of(int pc) { return static_cast<short>(palette_colour_number(static_cast<uint8_t>(pc), display.depth)); }

// Curses takes colour levels 0-1000; rounding up gives the same 0-255
// level back where the terminal scales down again.
short per_mille(uint8_t level) { return static_cast<short>((level * 1000 + 254) / 255); }

// Sets the terminal's own colours to the PC palette where it lets us and
// has no 256-colour palette to pick from; remembers them to give back.
void redefine_palette() {
    if (display.depth == ColourDepth::colours256 || !can_change_color()) return;
    display.saved_count = display.side;
    for (int pc = 0; pc < display.side; ++pc) {
        short n = colour_of(pc);
        color_content(n, &display.saved_rgb[n][0], &display.saved_rgb[n][1], &display.saved_rgb[n][2]);
    }
    for (int pc = 0; pc < display.side; ++pc) {
        Rgb rgb = palette_rgb(static_cast<uint8_t>(pc));
        init_color(colour_of(pc), per_mille(rgb.r), per_mille(rgb.g), per_mille(rgb.b));
    }
    display.palette_changed = true;
}

void choose_colours() {
    display.depth = ColourDepth::mono;
    if (!has_colors() || start_color() == ERR || COLORS < 8 || COLOR_PAIRS < 64) return;
    if (COLORS >= 256 && COLOR_PAIRS >= 256) {
        display.depth = ColourDepth::colours256;
    } else if (COLORS >= 16 && COLOR_PAIRS >= 256) {
        display.depth = ColourDepth::colours16;
    } else {
        display.depth = ColourDepth::colours8;
    }
    display.side = display.depth == ColourDepth::colours8 ? 8 : 16;
    redefine_palette();
    assume_default_colors(colour_of(7), colour_of(0));
}

// The pair of `fore` on `back`, told to curses the first time a cell uses
// it: a screen uses a handful of the 256, and the first screen comes sooner.
short colour_pair(int fore, int back) {
    int pair = pair_number(fore, back);
    if (pair != 0 && !display.pair_made[pair]) {
        init_pair(static_cast<short>(pair), colour_of(fore), colour_of(back));
        display.pair_made[pair] = true;
    }
    return static_cast<short>(pair);
}

// The curses cell for `ch` in `attr`.
// How curses shows an attribute byte, worked out once per screen sent.
struct CursesLook {
    bool known = false;
    bool blank = false;  // hidden text on a monochrome terminal
    attr_t attrs = A_NORMAL;
    short pair = 0;
};

struct CursesLooks {
    bool blinking = false;
    bool mono_adapter = false;
    CursesLook by_attr[256] = {};
};

const CursesLook& curses_look(CursesLooks& looks, uint8_t attr) {
    CursesLook& known = looks.by_attr[attr];
    if (known.known) return known;
    CellLook look = palette_look(attr, looks.blinking, looks.mono_adapter, display.depth);
    known.known = true;
    if (look.bold) known.attrs |= A_BOLD;
    if (look.blink) known.attrs |= A_BLINK;
    if (look.underline) known.attrs |= A_UNDERLINE;
    if (look.reverse) known.attrs |= A_REVERSE;
    known.pair = display.depth == ColourDepth::mono ? 0 : colour_pair(look.fore, look.back);
    known.blank = look.hidden && display.depth == ColourDepth::mono;
    return known;
}

// The curses cell for `ch` in `attr`.
cchar_t curses_cell(uint8_t ch, uint8_t attr, CursesLooks& looks) {
    const CursesLook& look = curses_look(looks, attr);
    wchar_t text[2] = {look.blank ? L' ' : display.glyphs[ch], L'\0'};
    cchar_t cell;
    setcchar(&cell, text, look.attrs, look.pair, nullptr);
    return cell;
}

// Changed cells gathered into runs along a row, each handed to curses in
// one call: a whole screen is 80 cells a call, not one.
struct CellRun {
    int row0 = 0;
    int col0 = 0;
    int count = 0;
    cchar_t cells[kScreenColumns] = {};
};

void flush_run(CellRun& run) {
    if (run.count > 0) mvadd_wchnstr(run.row0, run.col0, run.cells, run.count);
    run.count = 0;
}

void add_to_run(CellRun& run, int row0, int col0, const cchar_t& cell) {
    if (run.count > 0 && (row0 != run.row0 || col0 != run.col0 + run.count)) flush_run(run);
    if (run.count == 0) {
        run.row0 = row0;
        run.col0 = col0;
    }
    run.cells[run.count++] = cell;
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

void set_cursor_visibility(int visibility) {
    if (visibility == display.cursor_visibility) return;
    curs_set(visibility);
    display.cursor_visibility = visibility;
}

// The hardware cursor: hidden, an underline (the normal shape, two or three
// scan lines) or a block (anything taller).
void place_cursor(int rows) {
    uint8_t row0 = 0, col0 = 0, start = 0, end = 0;
    video_cursor_position(row0, col0);
    video_cursor_shape(start, end);
    int shown_row = row0 < rows ? terminal_row(row0, rows, LINES) : -1;
    if (video_cursor_hidden() || shown_row < 0 || col0 >= kScreenColumns) {
        set_cursor_visibility(0);
        return;
    }
    move(shown_row, col0);
    set_cursor_visibility((end & 0x1F) - (start & 0x1F) >= 3 ? 2 : 1);
}

void show_notice() {
    erase();
    char need[64];
    char have[64];
    std::snprintf(need, sizeof need, "Octavo needs a terminal of at least %d x %d", kScreenColumns, kTerminalMinRows);
    std::snprintf(have, sizeof have, "(this one is %d x %d)", COLS, LINES);
    const char* lines[2] = {need, have};
    int top = LINES / 2 - 1;
    for (int i = 0; i < 2; ++i) {
        int length = static_cast<int>(std::strlen(lines[i]));
        int column = length >= COLS ? 0 : (COLS - length) / 2;
        if (top + i >= 0 && top + i < LINES) mvaddnstr(top + i, column, lines[i], COLS);
    }
    set_cursor_visibility(0);
    display.notice = true;
}

// What is written straight to the terminal while curses is out of play.
std::string direct_output;

void put_capability(const char* name) { direct_output += terminal_control(name); }
void put_capability(const char* name, int p1, int p2 = 0) { direct_output += terminal_control(name, p1, p2); }

void put_glyph(uint8_t ch) {
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t n = std::wcrtomb(bytes, display.glyphs[ch], &state);
    if (n == static_cast<std::size_t>(-1)) {
        direct_output += '?';
    } else {
        direct_output.append(bytes, n);
    }
}

void flush_direct() {
    terminal_write(direct_output);
    direct_output.clear();
}

void put_look(uint8_t attr, bool blinking, bool mono_adapter) {
    CellLook look = palette_look(attr, blinking, mono_adapter, display.depth);
    put_capability("sgr0");
    if (look.bold) put_capability("bold");
    if (look.blink) put_capability("blink");
    if (look.underline) put_capability("smul");
    if (look.reverse) put_capability("rev");
    if (display.depth != ColourDepth::mono) {
        put_capability("setaf", colour_of(look.fore));
        put_capability("setab", colour_of(look.back));
    }
}

// The cells that changed since the hand-over (or since they were last
// written here), and the cursor.
void present_over_program() {
    const int rows = std::min(video_rows(), LINES);
    bool blinking = video_blinking();
    bool mono_adapter = video_adapter() == AdapterType::monochrome;
    int last_attr = -1;
    int next_index = -1;  // where the terminal's cursor stands after the last write
    for_changed_cells(rows, same_row, [&](int row0, int col0, uint8_t ch, uint8_t attr) {
        int index = row0 * kScreenColumns + col0;
        if (index != next_index) put_capability("cup", row0, col0);
        if (attr != last_attr) put_look(attr, blinking, mono_adapter);
        put_glyph(ch);
        last_attr = attr;
        next_index = col0 + 1 < kScreenColumns ? index + 1 : -1;
    });
    if (last_attr >= 0) put_capability("sgr0");
    uint8_t row0 = 0, col0 = 0;
    video_cursor_position(row0, col0);
    if (video_cursor_hidden() || row0 >= rows) {
        put_capability("civis");
    } else {
        put_capability("cup", row0, col0);
        put_capability("cnorm");
    }
    flush_direct();
}

}  // namespace

AdapterType terminal_screen_start() {
    display = ScreenState{};
    choose_glyphs();
    choose_colours();
    return display.depth == ColourDepth::mono ? AdapterType::monochrome : AdapterType::vga;
}

void terminal_screen_stop() {
    if (display.palette_changed) {
        for (int pc = 0; pc < display.saved_count; ++pc) {
            short n = colour_of(pc);
            init_color(n, display.saved_rgb[n][0], display.saved_rgb[n][1], display.saved_rgb[n][2]);
        }
        display.palette_changed = false;
    }
    set_cursor_visibility(1);
}

void terminal_screen_restart() {
    if (display.saved_count > 0) redefine_palette();
    display.cursor_visibility = -1;
    display.repaint = true;
    clearok(curscr, TRUE);
}

void terminal_screen_invalidate() { display.repaint = true; }

void terminal_screen_resized() {
    video_offer_rows(LINES < kTerminalMinRows ? kTerminalMinRows : LINES);
    display.repaint = true;
}

bool terminal_screen_too_small() { return COLS < kScreenColumns || LINES < kTerminalMinRows; }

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
        wnoutrefresh(stdscr);
        doupdate();
        return;
    }
    const int rows = video_rows();
    const int lines = LINES;
    if (display.notice || display.shown.size() != static_cast<size_t>(lines * kScreenColumns)) display.repaint = true;
    if (!display.repaint && display.generation == video_generation() && display.shown_rows == rows) return;
    if (display.repaint) {
        erase();
        display.shown.assign(static_cast<size_t>(lines * kScreenColumns), kUnknownCell);
        display.notice = false;
        display.repaint = false;
    }
    display.generation = video_generation();
    display.shown_rows = rows;

    CursesLooks looks;
    looks.blinking = video_blinking();
    looks.mono_adapter = video_adapter() == AdapterType::monochrome;
    CellRun run;
    for_changed_cells(
        lines, [&](int row0) { return source_row(row0, rows, lines); },
        [&](int row0, int col0, uint8_t ch, uint8_t attr) { add_to_run(run, row0, col0, curses_cell(ch, attr, looks)); });
    flush_run(run);
    place_cursor(rows);
    wnoutrefresh(stdscr);
    doupdate();
}

void terminal_screen_hand_over() {
    const int rows = video_rows();
    const uint8_t* memory = video_text_memory();
    // Every cell the terminal has room for is written below: all count as
    // shown, whatever the terminal showed before.
    display.shown.assign(static_cast<size_t>(rows * kScreenColumns), kUnknownCell);
    for_changed_cells(std::min(rows, LINES), same_row, [](int, int, uint8_t, uint8_t) {});
    put_capability("sgr0");
    put_capability("clear");
    for (int row0 = 0; row0 < rows && row0 < LINES; ++row0) {
        const uint8_t* row = memory + text_cell_offset(1, row0 + 1);
        int end = kScreenColumns;
        while (end > 0 && row[(end - 1) * kCellBytes] == ' ') --end;
        if (end == 0) continue;
        put_capability("cup", row0, 0);
        for (int col0 = 0; col0 < end; ++col0) put_glyph(row[col0 * kCellBytes]);
    }
    uint8_t row0 = 0, col0 = 0;
    video_cursor_position(row0, col0);
    put_capability("cup", row0, col0);
    put_capability("cnorm");
    flush_direct();
    display.notice = false;
    display.cursor_visibility = -1;
    display.over_program = true;
}

bool terminal_screen_over_program() { return display.over_program; }

// The terminal's own screen is left clear, as the viewer leaves the screen
// when it ends, so the shell does not come back to a stale prompt line.
void terminal_screen_take_back() {
    if (!display.over_program) return;
    put_capability("sgr0");
    put_capability("clear");
    flush_direct();
    display.over_program = false;
    display.repaint = true;
    clearok(curscr, TRUE);
}
