#include "platform/console.h"

#include <string>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "platform/video.h"

// The text console: a window on the screen, the cursor (the BIOS cursor,
// addressed relative to the window), the current attribute, and the keyboard
// read that turns an extended key into 0 followed by its scan code. Output
// goes straight into video memory, waiting for the retrace per store when
// the retrace switch is on. The host back-end is asked to show the screen
// whenever the program waits for a key or delays, and when it tests for a
// key at most every kKeyTestShowMs: a long run (a whole-book search, an
// output) tests the keyboard hundreds of times, and each showing compares
// the whole screen and sends the changes to the terminal. The wait for a
// key at the run's end shows its last state.

uint8_t console_attr = 0x07;
bool console_check_snow = false;

namespace {

constexpr std::size_t kTranscriptLimit = 4096;
constexpr uint64_t kKeyTestShowMs = 50;

struct ConsoleState {
    uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // window, 1-based screen coordinates
    bool scan_pending = false;                 // an extended key's scan code is next
    uint8_t pending_scan = 0;
    std::string transcript;  // console output since the last clear
    bool shown = false;      // the screen has been shown since the start
    uint64_t shown_ms = 0;   // host clock when it was last shown
};

ConsoleState console;

// One store into video memory, behind the retrace wait when asked for.
void store_cell(int column, int row, uint8_t ch, uint8_t attr) {
    uint8_t* cell = video_text_memory() + text_cell_offset(column, row);
    if (console_check_snow) {
        cpu_disable_interrupts();
        while (port_in(kCrtStatusPort) & kCrtDisplayDisabled) {
        }
        while (!(port_in(kCrtStatusPort) & kCrtDisplayDisabled)) {
        }
    }
    cell[0] = ch;
    cell[1] = attr;
    if (console_check_snow) cpu_enable_interrupts();
}

void copy_row(int from_row, int to_row) {
    uint8_t* mem = video_text_memory();
    for (int x = console.x1; x <= console.x2; ++x) {
        const uint8_t* src = mem + text_cell_offset(x, from_row);
        store_cell(x, to_row, src[0], src[1]);
    }
}

void blank_row(int row) {
    for (int x = console.x1; x <= console.x2; ++x) store_cell(x, row, ' ', console_attr);
}

// Scrolls the window's rows top..y2 up by one; the bottom row is blanked.
void scroll_up_from(int top) {
    for (int y = top; y < console.y2; ++y) copy_row(y + 1, y);
    blank_row(console.y2);
    video_touch();
}

void scroll_down_from(int top) {
    for (int y = console.y2; y > top; --y) copy_row(y - 1, y);
    blank_row(top);
    video_touch();
}

int cursor_x() {
    uint8_t row0, col0;
    video_cursor_position(row0, col0);
    return col0 + 1;
}

int cursor_y() {
    uint8_t row0, col0;
    video_cursor_position(row0, col0);
    return row0 + 1;
}

void set_cursor(int x, int y) { video_set_cursor_position(static_cast<uint8_t>(y - 1), static_cast<uint8_t>(x - 1)); }

// Moves to the next row of the window, scrolling at the bottom.
void line_feed(int x) {
    int y = cursor_y();
    if (y >= console.y2) {
        scroll_up_from(console.y1);
        y = console.y2;
    } else {
        ++y;
    }
    set_cursor(x, y);
}

void note(uint8_t c) {
    if (console.transcript.size() >= kTranscriptLimit) console.transcript.erase(0, kTranscriptLimit / 2);
    if (c != 7) console.transcript.push_back(static_cast<char>(c));
}

void put_byte(uint8_t c) {
    note(c);
    int x = cursor_x();
    switch (c) {
        case 7:
            host().bell();
            return;
        case 8:
            if (x > console.x1) set_cursor(x - 1, cursor_y());
            return;
        case 10:
            line_feed(x);
            return;
        case 13:
            set_cursor(console.x1, cursor_y());
            return;
        default:
            break;
    }
    store_cell(x, cursor_y(), c, console_attr);
    if (x >= console.x2) {
        line_feed(console.x1);
    } else {
        set_cursor(x + 1, cursor_y());
    }
}

// Brings the host's display up to date with the screen.
void show_screen() {
    host().present();
    console.shown = true;
    console.shown_ms = host().clock_ms();
}

// The showing of a key test: only when kKeyTestShowMs have passed.
void show_screen_paced() {
    if (console.shown && host().clock_ms() - console.shown_ms < kKeyTestShowMs) return;
    show_screen();
}

}  // namespace

// What Ctrl+Break leaves on the screen before the program ends.
static void echo_break() {
    console_write("^C");
    console_newline();
}

void console_start() {
    runtime_set_break_echo(echo_break);
    host().open();
    uint8_t mode = video_mode();
    if (mode > 3 && mode != 7) video_set_mode(3);
    console = ConsoleState{};
    console.y2 = static_cast<uint8_t>(video_rows());
    console_check_snow = false;
    const uint8_t* cell = video_text_memory() + text_cell_offset(cursor_x(), cursor_y());
    console_attr = cell[1] & 0x7F;
}

void console_window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
    int rows = video_rows();
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kScreenColumns || y2 > rows) return;
    console.x1 = x1;
    console.y1 = y1;
    console.x2 = x2;
    console.y2 = y2;
    set_cursor(x1, y1);
}

uint8_t console_screen_rows() { return static_cast<uint8_t>(video_rows()); }

bool console_size_changed() { return video_offered_rows() != video_rows(); }

void console_take_size() {
    video_set_rows(video_offered_rows());
    console.x1 = 1;
    console.y1 = 1;
    console.x2 = kScreenColumns;
    console.y2 = static_cast<uint8_t>(video_rows());
    set_cursor(1, 1);
}

void console_goto(uint8_t column, uint8_t row) {
    int x = console.x1 + column - 1;
    int y = console.y1 + row - 1;
    if (column < 1 || row < 1 || x > console.x2 || y > console.y2) return;
    set_cursor(x, y);
}

uint8_t console_where_column() { return static_cast<uint8_t>(cursor_x() - console.x1 + 1); }
uint8_t console_where_row() { return static_cast<uint8_t>(cursor_y() - console.y1 + 1); }

void console_write(std::string_view text) {
    runtime_check_break();
    for (char c : text) put_byte(static_cast<uint8_t>(c));
    video_touch();
}

void console_write_char(uint8_t c) {
    runtime_check_break();
    put_byte(c);
    video_touch();
}

void console_newline() {
    runtime_check_break();
    put_byte(13);
    put_byte(10);
}

void console_clear() {
    console.transcript.clear();
    for (int y = console.y1; y <= console.y2; ++y) blank_row(y);
    set_cursor(console.x1, console.y1);
    video_touch();
}

void console_insert_line() { scroll_down_from(cursor_y()); }

void console_delete_line() { scroll_up_from(cursor_y()); }

bool console_key_pressed() {
    runtime_check_break();
    if (console.scan_pending || keyboard_has_key()) return true;
    show_screen_paced();
    host().pump_keys(0);
    runtime_check_break();
    return keyboard_has_key();
}

uint8_t console_read_key() {
    if (console.scan_pending) {
        console.scan_pending = false;
        return console.pending_scan;
    }
    while (!keyboard_has_key()) dos_idle();
    runtime_check_break();
    uint16_t key = keyboard_take();
    uint8_t ch = key & 0xFF;
    if (ch == 0) {
        console.scan_pending = true;
        console.pending_scan = key >> 8;
    }
    return ch;
}

void dos_idle() {
    runtime_check_break();
    show_screen();
    host().pump_keys(-1);
    runtime_check_break();
}

void console_delay(uint32_t ms) {
    show_screen();
    host().delay_ms(ms);
}

std::string_view console_transcript() { return console.transcript; }
