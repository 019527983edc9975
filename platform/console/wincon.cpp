#include "platform/console/wincon.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/display_settings.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"
#include "platform/palette.h"
#include "platform/runtime.h"
#include "platform/video.h"

/*
 * The Windows console session. The console is the PC's text screen grown
 * up: a cell is a character and an attribute byte with the same sixteen
 * colours and bit layout, and a key event carries the scan code, the
 * character and the shift state. So the cells of video memory go out as
 * they are, the glyphs through the code-page table, and only the cells that
 * changed are written. The program draws in a buffer of its own that is
 * always the window's size (no scroll bars), follows the window when the
 * reader resizes it, and leaves the reader's console as it was found.
 *
 * A key event becomes the BIOS key word through the key table
 * (keymap.h), by the terminfo name the same key has on a terminal, so
 * that both displays give one key the same word.
 */

namespace {

constexpr int kMinRows = 25;  // the PC's screen: fewer rows are not offered
constexpr int kEventBatch = 32;
constexpr int kBlockPercent = 100;
constexpr int kUnderlinePercent = 25;

struct WinconState {
    const ConsoleApi* api = nullptr;
    bool open = false;
    bool suspended = false;
    bool over_program = false;  // what a child left shows until the next key
    int columns = 0;            // the window, and so the buffer
    int rows = 0;
    std::vector<ConsoleCell> shown;  // what the buffer holds
    int cursor_column = -1, cursor_row = -1, cursor_percent = -1;
    int cursor_visible = -1;
};

WinconState wincon;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    dos_terminate(1);
}

// The cell the console shows for a character and attribute of video memory.
ConsoleCell cell_of(uint8_t ch, uint8_t attr, bool blinking, bool mono_adapter) {
    CellLook look = palette_look(attr, blinking, mono_adapter, ColourDepth::colours16);
    ConsoleCell cell;
    cell.ch = look.hidden ? u' ' : static_cast<char16_t>(cp437_to_unicode(ch));
    cell.attr = static_cast<uint16_t>((look.fore & 0x0F) | (look.back & 0x0F) << 4);
    if (look.underline) cell.attr |= kConsoleUnderline;
    if (look.reverse) cell.attr |= kConsoleReverse;
    return cell;
}

// The emulated row shown on window row `row0`, or -1 for a blank row: the
// last row at the bottom, the others from the top, as long as the program
// has not taken up the size it was offered.
int source_row(int row0, int screen_rows, int window_rows) {
    if (row0 == window_rows - 1) return screen_rows - 1;
    return row0 < screen_rows - 1 ? row0 : -1;
}

int window_row(int row0, int screen_rows, int window_rows) {
    if (row0 == screen_rows - 1) return window_rows - 1;
    return row0 < window_rows - 1 ? row0 : -1;
}

std::vector<ConsoleCell> frame() {
    std::vector<ConsoleCell> cells(static_cast<std::size_t>(wincon.columns) * wincon.rows, ConsoleCell{u' ', 0x00});
    const uint8_t* memory = video_text_memory();
    const bool blinking = video_blinking();
    const bool mono = video_adapter() == AdapterType::monochrome;
    const int screen_rows = video_rows();
    const int width = std::min(wincon.columns, kScreenColumns);
    for (int row0 = 0; row0 < wincon.rows; ++row0) {
        int source = source_row(row0, screen_rows, wincon.rows);
        if (source < 0) continue;
        for (int col0 = 0; col0 < width; ++col0) {
            const uint8_t* c = memory + text_cell_offset(col0 + 1, source + 1);
            cells[static_cast<std::size_t>(row0) * wincon.columns + col0] = cell_of(c[0], c[1], blinking, mono);
        }
    }
    return cells;
}

// Writes the runs of rows that changed.
void draw() {
    std::vector<ConsoleCell> cells = frame();
    const std::size_t width = static_cast<std::size_t>(wincon.columns);
    int row0 = 0;
    while (row0 < wincon.rows) {
        auto same_row = [&](int r) {
            return std::equal(cells.begin() + r * width, cells.begin() + (r + 1) * width,
                              wincon.shown.begin() + r * width);
        };
        if (same_row(row0)) {
            ++row0;
            continue;
        }
        int end = row0 + 1;
        while (end < wincon.rows && !same_row(end)) ++end;
        wincon.api->write_cells(cells.data() + row0 * width, wincon.columns, row0, end - row0);
        row0 = end;
    }
    wincon.shown = std::move(cells);
}

// The cursor: hidden, an underline (the normal shape, two or three scan
// lines) or a block (anything taller).
void place_cursor() {
    uint8_t row0 = 0, col0 = 0, start = 0, end = 0;
    video_cursor_position(row0, col0);
    video_cursor_shape(start, end);
    int shown_row = row0 < video_rows() ? window_row(row0, video_rows(), wincon.rows) : -1;
    bool visible = !video_cursor_hidden() && shown_row >= 0 && col0 < std::min(wincon.columns, kScreenColumns);
    int percent = (end & 0x1F) - (start & 0x1F) >= 3 ? kBlockPercent : kUnderlinePercent;
    int column = visible ? col0 : 0;
    int row = visible ? shown_row : 0;
    if (column == wincon.cursor_column && row == wincon.cursor_row && percent == wincon.cursor_percent &&
        static_cast<int>(visible) == wincon.cursor_visible)
        return;
    wincon.api->set_cursor(column, row, percent, visible);
    wincon.cursor_column = column;
    wincon.cursor_row = row;
    wincon.cursor_percent = percent;
    wincon.cursor_visible = visible;
}

// Takes the window's size: the buffer is made to fit it, everything is
// drawn afresh, and the program is offered the rows.
void follow_window() {
    int columns = 0, rows = 0;
    wincon.api->window_size(columns, rows);
    if (columns < 1 || rows < 1) return;
    if (columns == wincon.columns && rows == wincon.rows) return;
    wincon.api->fit_buffer(columns, rows);
    wincon.columns = columns;
    wincon.rows = rows;
    wincon.shown.assign(static_cast<std::size_t>(columns) * rows, ConsoleCell{0, 0xFFFF});
    wincon.cursor_visible = -1;
    video_offer_rows(std::clamp(rows, kMinRows, kMaxScreenRows));
}

// While what a child left shows, only the rows the program writes are drawn
// over it.
void wincon_present() {
    if (!wincon.open || wincon.suspended) return;
    draw();
    place_cursor();
}

// After a child program: the first key brings the program's screen back.
void take_screen_back() {
    wincon.over_program = false;
    wincon.api->take_back();
    wincon.shown.assign(wincon.shown.size(), ConsoleCell{0, 0xFFFF});
    wincon.cursor_visible = -1;
    follow_window();
}

void take_key(const ConsoleKey& key) {
    if (!key.down) return;
    uint16_t word = wincon_key_word(key);
    if (word == kBreakWord) {
        runtime_raise_break();
        return;
    }
    if (word == 0) return;
    for (int i = 0; i < std::max<int>(key.repeat, 1); ++i)
        if (!keyboard_push(word)) break;
}

void wincon_pump_keys(int timeout_ms) {
    if (!wincon.open || wincon.suspended) return;
    ConsoleEvent events[kEventBatch];
    int count = wincon.api->read_events(events, keyboard_full() ? 0 : kEventBatch, timeout_ms);
    for (int i = 0; i < count; ++i) {
        if (events[i].kind == ConsoleEventKind::resize) follow_window();
        if (events[i].kind != ConsoleEventKind::key) continue;
        take_key(events[i].key);
    }
    if (wincon.over_program && keyboard_has_key()) take_screen_back();
}

// Keys typed during the wait still reach the buffer, and a Ctrl+C cuts it short.
void wincon_delay(uint32_t ms) {
    uint64_t end = wincon.api->clock_ms() + ms;
    for (;;) {
        uint64_t now = wincon.api->clock_ms();
        if (now >= end || runtime_break_pending()) return;
        uint32_t left = static_cast<uint32_t>(end - now);
        if (!wincon.open || wincon.suspended || keyboard_full())
            wincon.api->sleep_ms(left);
        else
            wincon_pump_keys(static_cast<int>(left));
    }
}

// The console's last words (a refused colour number, "^C") go to the
// reader's buffer once it is back.
void leave_transcript() {
    std::string_view text = console_transcript();
    if (text.empty()) return;
    std::u16string out;
    for (char ch : text) {
        uint8_t c = static_cast<uint8_t>(ch);
        if (c == '\r') continue;
        out += (c == '\n' || c == 8) ? static_cast<char16_t>(c) : static_cast<char16_t>(cp437_to_unicode(c));
    }
    wincon.api->write_text(out.data(), static_cast<int>(out.size()));
}

void wincon_open() {
    if (wincon.open) return;
    DisplaySettings settings;
    std::string error;
    if (!display_settings_read(settings, error)) fail(error);
    // A Windows reader's editors read UTF-8 text with CR LF line ends.
    if (!text_settings_read(true, TextForm::utf8_crlf, error)) fail(error);
    if (!wincon.api->open()) fail("Octavo must run in a console");
    wincon.open = true;
    wincon.suspended = false;
    wincon.over_program = false;
    wincon.columns = wincon.rows = 0;
    follow_window();
    video_configure(settings.adapter_chosen ? settings.adapter : AdapterType::vga,
                    std::clamp(wincon.rows, kMinRows, kMaxScreenRows));
}

void wincon_close() {
    if (!wincon.open) return;
    wincon.api->close();
    wincon.open = false;
    leave_transcript();
}

uint64_t wincon_clock() { return wincon.api->clock_ms(); }

void wincon_bell() {
    if (wincon.open && !wincon.suspended) wincon.api->bell();
}

// The child gets the reader's own console, showing the emulated screen as
// it stands, as DOS leaves its screen to a program.
void wincon_suspend() {
    if (!wincon.open || wincon.suspended) return;
    wincon.api->hand_over();
    wincon.suspended = true;
}

// What the child left stays in the reader's buffer; the cells drawn before
// the child count as shown, so that only the program's later writes go
// over it, until the next key brings the program's buffer back.
void wincon_resume() {
    if (!wincon.open || !wincon.suspended) return;
    wincon.api->take_input_back();
    wincon.suspended = false;
    wincon.over_program = true;
    wincon.cursor_visible = -1;
}

const HostBackend kWinconBackend = {
    wincon_open,  wincon_close, wincon_present,  wincon_pump_keys, wincon_delay,
    wincon_clock, wincon_bell,  wincon_suspend, wincon_resume,
};

// A named key: its virtual key and the terminfo names the key table knows
// it by (the key alone; the stem of its Shift, Alt and Ctrl forms), or its
// function key number.
struct NamedKey {
    uint16_t virtual_key;
    const char* name;
    const char* stem;
    int fkey;
};

// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {kVkHome,  "khome", "kHOM", 0}, {kVkUp,     "kcuu1", "kUP",  0}, {kVkPrior,  "kpp",   "kPRV", 0},
    {kVkLeft,  "kcub1", "kLFT", 0}, {kVkRight,  "kcuf1", "kRIT", 0}, {kVkEnd,    "kend",  "kEND", 0},
    {kVkDown,  "kcud1", "kDN",  0}, {kVkNext,   "knp",   "kNXT", 0}, {kVkInsert, "kich1", "kIC",  0},
    {kVkDelete,"kdch1", "kDC",  0},
};
// clang-format on

// The keys that type a control character, for a console that leaves the
// character out of their events (wine's gives Esc without its 1Bh).
struct ControlKey {
    uint16_t virtual_key;
    uint8_t ch;
};

constexpr ControlKey kControlKeys[] = {
    {kVkBack, kKeyBackspace}, {kVkTab, kKeyTab}, {kVkReturn, kKeyEnter}, {kVkEscape, kKeyEsc},
};

uint16_t binding_word(const std::string& capability) {
    static const std::vector<KeyBinding> bindings = keymap_bindings();
    for (const KeyBinding& b : bindings)
        if (b.capability == capability) return b.word;
    return 0;
}

// The terminfo name of a named key in the given shift state; empty for
// other keys.
std::string capability_of(uint16_t virtual_key, bool shift, bool ctrl, bool alt) {
    if (virtual_key >= kVkF1 && virtual_key < kVkF1 + 12) {
        int n = virtual_key - kVkF1 + 1;
        int offset = alt ? 48 : ctrl ? 24 : shift ? 12 : 0;
        return "kf" + std::to_string(n + offset);
    }
    for (const NamedKey& k : kNamedKeys) {
        if (k.virtual_key != virtual_key) continue;
        if (alt) return std::string(k.stem) + "3";
        if (ctrl) return std::string(k.stem) + "5";
        return shift ? k.stem : k.name;
    }
    if (virtual_key == kVkTab && shift && !ctrl && !alt) return "kcbt";
    return std::string();
}

}  // namespace

const HostBackend* wincon_backend(const ConsoleApi* api) {
    wincon.api = api;
    return &kWinconBackend;
}

uint16_t wincon_key_word(const ConsoleKey& key) {
    bool alt = (key.state & (kConsoleLeftAlt | kConsoleRightAlt)) != 0;
    bool ctrl = (key.state & (kConsoleLeftCtrl | kConsoleRightCtrl)) != 0;
    bool shift = (key.state & kConsoleShift) != 0;
    if (key.virtual_key == kVkCancel) return kBreakWord;
    // AltGr is Right Alt with Left Ctrl: what it types is a plain character.
    if ((key.state & kConsoleRightAlt) && (key.state & kConsoleLeftCtrl) && key.ch >= 0x20) alt = ctrl = false;
    std::string capability = capability_of(key.virtual_key, shift, ctrl, alt);
    if (!capability.empty()) return binding_word(capability);
    char32_t ch = key.ch;
    for (const ControlKey& k : kControlKeys)
        if (ch == 0 && key.virtual_key == k.virtual_key && !ctrl) ch = k.ch;
    if (ch == 0 || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
    if (ch >= 0x80) {
        uint8_t byte = 0;
        return !alt && cp437_from_unicode(ch, byte) ? key_char(byte) : 0;
    }
    if (alt && ch >= 'A' && ch <= 'Z') ch = ch - 'A' + 'a';
    return keymap_char(ch, alt);
}
