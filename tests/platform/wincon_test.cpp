// The Windows console back-end against a fake console: the cells and
// colours it writes, the rows it rewrites, the cursor, the window it
// follows, and the BIOS key words of console key events.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/console/wincon.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "tests/support/machine.h"

namespace {

// The console as the fake keeps it.
struct FakeConsole {
    // Flags set by the hooks. handed_over, input_taken_back and taken_back record the steps of
    // suspend and resume.
    bool opened = false, closed = false, handed_over = false, input_taken_back = false, taken_back = false;
    // Reported through fake_window_size. Tests change them and then queue a resize event.
    int window_columns = 80, window_rows = 25;
    int buffer_columns = 0, buffer_rows = 0;
    // Row-major, and filled with '?' on each fit, so any cell the back-end never wrote stands out.
    std::vector<ConsoleCell> cells;
    std::vector<int> rows_written;  // the first row of each write
    // -1 means the cursor was never set.
    int cursor_column = -1, cursor_row = -1, cursor_percent = 0;
    bool cursor_visible = false;
    std::deque<ConsoleEvent> events;
    std::u16string text;
    // Advanced only by fake_sleep, so waits in the back-end cost no real time.
    uint64_t clock = 0;
};

FakeConsole fake;

bool fake_open() { return fake.opened = true; }
void fake_close() { fake.closed = true; }
void fake_window_size(int& columns, int& rows) {
    columns = fake.window_columns;
    rows = fake.window_rows;
}
void fake_fit_buffer(int columns, int rows) {
    fake.buffer_columns = columns;
    fake.buffer_rows = rows;
    // For example, 80 by 25 gives 2000 cells.
    fake.cells.assign(static_cast<std::size_t>(columns) * rows, ConsoleCell{u'?', 0});
}
// Only full-width writes are accepted. A write of `rows` rows copies columns*rows cells starting
// at cell top*columns, so top 9 at width 80 starts at cell 720.
void fake_write_cells(const ConsoleCell* cells, int columns, int top, int rows) {
    ASSERT_EQ(columns, fake.buffer_columns);
    ASSERT_LE(top + rows, fake.buffer_rows);
    std::copy(cells, cells + columns * rows, fake.cells.begin() + top * columns);
    fake.rows_written.push_back(top);
}
void fake_set_cursor(int column, int row, int percent, bool visible) {
    fake.cursor_column = column;
    fake.cursor_row = row;
    fake.cursor_percent = percent;
    fake.cursor_visible = visible;
}
// Hands out queued events up to `max`, ignoring the wait argument. An empty queue returns 0, so
// pumping never blocks.
int fake_read_events(ConsoleEvent* events, int max, int) {
    int n = 0;
    while (n < max && !fake.events.empty()) {
        events[n++] = fake.events.front();
        fake.events.pop_front();
    }
    return n;
}
void fake_hand_over() { fake.handed_over = true; }
void fake_take_back() { fake.taken_back = true; }
void fake_take_input_back() { fake.input_taken_back = true; }
void fake_bell() {}
uint64_t fake_clock() { return fake.clock; }
void fake_sleep(uint32_t ms) { fake.clock += ms; }
void fake_write_text(const char16_t* text, int length) { fake.text.append(text, static_cast<std::size_t>(length)); }

// Positional initialisation, so the order has to follow the members of ConsoleApi.
const ConsoleApi kFakeApi = {
    fake_open,       fake_close,     fake_window_size, fake_fit_buffer, fake_write_cells, fake_set_cursor,
    fake_read_events, fake_hand_over, fake_take_input_back, fake_take_back,  fake_bell,        fake_clock,
    fake_sleep,       fake_write_text,
};

// Builds a key-down event. Tests clear key.down to make the matching release.
ConsoleEvent key_event(uint16_t vk, uint16_t scan, char16_t ch, uint32_t state = 0) {
    ConsoleEvent e;
    e.kind = ConsoleEventKind::key;
    e.key = ConsoleKey{true, 1, vk, scan, ch, state};
    return e;
}

// Writes a character and attribute byte straight into the emulated text memory. The tests pass
// 1-based positions here, since put(1, 1) shows at cell (0, 0).
void put(int column, int row, uint8_t ch, uint8_t attr) {
    uint8_t* cell = video_text_memory() + text_cell_offset(column, row);
    cell[0] = ch;
    cell[1] = attr;
}

// Zero-based index into the fake buffer: (79, 24) at width 80 is cell 24*80+79 = 1999.
const ConsoleCell& shown(int column0, int row0) {
    return fake.cells[static_cast<std::size_t>(row0) * fake.buffer_columns + column0];
}

class Wincon : public ::testing::Test {
protected:
    // The fake is cleared before the backend is installed and opened, so open's calls land in a
    // clean console.
    void SetUp() override {
        fake = FakeConsole{};
        start_machine();
        host_use(wincon_backend(&kFakeApi));
        host().open();
    }
    void TearDown() override { host().close(); }
};

TEST_F(Wincon, OpensABufferTheWindowsSizeAndGivesTheConsoleBack) {
    EXPECT_TRUE(fake.opened);
    EXPECT_EQ(fake.buffer_columns, 80);
    EXPECT_EQ(fake.buffer_rows, 25);
    host().close();
    EXPECT_TRUE(fake.closed);
}

// The attribute byte goes out as the console's attribute, colours exact,
// and the glyphs come from the code page.
TEST_F(Wincon, CellsCarryThePcGlyphsAndColours) {
    // With blinking off, bit 7 of the attribute is a bright background, and 0xF0 goes out
    // unchanged.
    video_set_blinking(false);
    put(1, 1, 'A', 0x1E);
    put(2, 1, 0xC9, 0x4F);  // a box corner, white on red
    put(3, 1, 0x00, 0x07);  // NUL shows blank
    put(80, 25, 0x03, 0xF0);  // a heart, black on bright white: bit 7 is the bright background
    host().present();
    EXPECT_EQ(shown(0, 0).ch, u'A');
    EXPECT_EQ(shown(0, 0).attr, 0x1E);
    // Code page byte 0xC9 is the double-line top-left corner, U+2554.
    EXPECT_EQ(shown(1, 0).ch, u'\u2554');
    EXPECT_EQ(shown(1, 0).attr, 0x4F);
    EXPECT_EQ(shown(2, 0).ch, u' ');
    EXPECT_EQ(shown(79, 24).ch, u'\u2665');
    EXPECT_EQ(shown(79, 24).attr, 0xF0);
}

TEST_F(Wincon, BlinkingAttributesKeepTheirDarkBackground) {
    // With blinking on, bit 7 is dropped rather than shown, so 0x9E goes out as 0x1E.
    video_set_blinking(true);
    put(1, 1, 'B', 0x9E);
    host().present();
    EXPECT_EQ(shown(0, 0).attr, 0x1E);
}

TEST_F(Wincon, OnlyChangedRowsAreWrittenAgain) {
    // The first present writes everything. An unchanged screen then writes nothing, and one
    // changed cell at 1-based row 10 rewrites only row 9.
    host().present();
    fake.rows_written.clear();
    host().present();
    EXPECT_TRUE(fake.rows_written.empty());
    put(5, 10, 'x', 0x07);
    host().present();
    EXPECT_EQ(fake.rows_written, std::vector<int>{9});
    EXPECT_EQ(shown(4, 9).ch, u'x');
}

TEST_F(Wincon, CursorFollowsPositionShapeAndHiding) {
    video_set_cursor_position(3, 7);
    video_set_cursor_shape(6, 7);
    host().present();
    EXPECT_TRUE(fake.cursor_visible);
    EXPECT_EQ(fake.cursor_column, 7);
    EXPECT_EQ(fake.cursor_row, 3);
    int underline = fake.cursor_percent;
    video_set_cursor_shape(0, 7);
    host().present();
    EXPECT_GT(fake.cursor_percent, underline);
    video_set_cursor_shape(0x20, 0);
    host().present();
    EXPECT_FALSE(fake.cursor_visible);
}

// A resize: the buffer takes the window's new size, the program is offered
// the rows, and columns past the 80 of the screen are blank.
TEST_F(Wincon, ResizeIsFollowed) {
    // The new window size is only read when a resize event is pumped.
    fake.window_columns = 100;
    fake.window_rows = 40;
    ConsoleEvent resize;
    resize.kind = ConsoleEventKind::resize;
    fake.events.push_back(resize);
    host().pump_keys(0);
    EXPECT_EQ(fake.buffer_columns, 100);
    EXPECT_EQ(fake.buffer_rows, 40);
    EXPECT_EQ(video_offered_rows(), 40);
    video_set_rows(40);
    put(80, 40, 'z', 0x2A);
    host().present();
    EXPECT_EQ(shown(79, 39).ch, u'z');
    EXPECT_EQ(shown(79, 39).attr, 0x2A);
    // Columns past the emulated 80 are written as blank cells with attribute 0, not left as the
    // fake's '?'.
    EXPECT_EQ(shown(90, 39).ch, u' ');
    EXPECT_EQ(shown(90, 39).attr, 0x00);
    // A window smaller than the PC's screen is offered 25 rows all the same.
    fake.window_rows = 20;
    // The same event object is queued again after the window shrinks.
    fake.events.push_back(resize);
    host().pump_keys(0);
    EXPECT_EQ(fake.buffer_rows, 20);
    EXPECT_EQ(video_offered_rows(), 25);
}

TEST_F(Wincon, KeysReachTheKeyboardBufferAndCtrlCBreaks) {
    // Of these three events only the key-down of 'q' reaches the buffer: the release and Shift
    // alone add nothing.
    fake.events.push_back(key_event('Q', 0x10, u'q'));
    ConsoleEvent up = key_event('Q', 0x10, u'q');
    up.key.down = false;
    fake.events.push_back(up);
    fake.events.push_back(key_event(0x10, 0x2A, 0, kConsoleShift));  // Shift alone
    host().pump_keys(0);
    ASSERT_TRUE(keyboard_has_key());
    EXPECT_EQ(keyboard_take(), key_char('q', 0x10));
    EXPECT_FALSE(keyboard_has_key());

    // Ctrl+C is not buffered as a key. It sets the pending break instead.
    fake.events.push_back(key_event('C', 0x2E, 0x03, kConsoleLeftCtrl));
    host().pump_keys(0);
    EXPECT_FALSE(keyboard_has_key());
    EXPECT_TRUE(runtime_break_pending());
}

// The child gets the reader's console showing the emulated screen; after
// it, what it left stays, with only the rows the program writes drawn over
// it, until the next key brings the whole screen back.
TEST_F(Wincon, AChildGetsTheReadersConsoleAndTheNextKeyTakesItBack) {
    host().present();
    host().suspend();
    EXPECT_TRUE(fake.handed_over);
    // Resuming takes back input only. The screen stays as the child left it, so an unchanged
    // present writes no rows.
    host().resume();
    EXPECT_TRUE(fake.input_taken_back);
    EXPECT_FALSE(fake.taken_back);
    fake.rows_written.clear();
    host().present();
    EXPECT_TRUE(fake.rows_written.empty());
    // Only the row the program changed is drawn over what the child left: 1-based row 25 is index
    // 24.
    put(1, 25, 'P', 0x0E);
    host().present();
    EXPECT_EQ(fake.rows_written, std::vector<int>{24});
    fake.rows_written.clear();
    // The next key takes the whole console back, and the following present rewrites every row in a
    // single write from row 0.
    fake.events.push_back(key_event(0x0D, 0x1C, u'\r'));
    host().pump_keys(0);
    EXPECT_TRUE(fake.taken_back);
    host().present();
    EXPECT_EQ(fake.rows_written, std::vector<int>{0});  // every row, in one write
}

// A word of 0 means the event gives no key at all. Shifted, Ctrl and Alt forms of extended keys
// get their own scan codes, for example Shift+F1 gives 0x54 and Ctrl+Left gives 0x73. The AltGr
// case keeps '@' but with scan 0x03, not Q's 0x10.
TEST(WinconKeys, EventsGiveTheBiosKeyWords) {
    struct Case {
        const char* what;
        ConsoleKey key;
        uint16_t word;
    };
    const Case cases[] = {
        {"a", {true, 1, 'A', 0x1E, u'a', 0}, key_char('a', 0x1E)},
        {"Shift+A", {true, 1, 'A', 0x1E, u'A', kConsoleShift}, key_char('A', 0x1E)},
        {"Ctrl+A", {true, 1, 'A', 0x1E, 0x01, kConsoleLeftCtrl}, key_char(0x01, 0x1E)},
        {"Alt+C", {true, 1, 'C', 0x2E, u'c', kConsoleLeftAlt}, key_extended(0x2E)},
        {"Enter", {true, 1, 0x0D, 0x1C, u'\r', 0}, key_char(0x0D, 0x1C)},
        {"Esc", {true, 1, 0x1B, 0x01, 0x1B, 0}, key_char(0x1B, 0x01)},
        {"Esc without its character", {true, 1, kVkEscape, 0x01, 0, 0}, key_char(0x1B, 0x01)},
        {"Alt+Esc", {true, 1, kVkEscape, 0x01, 0, kConsoleLeftAlt}, key_extended(0x01)},
        {"Shift+Tab", {true, 1, kVkTab, 0x0F, u'\t', kConsoleShift}, key_extended(0x0F)},
        {"Up", {true, 1, kVkUp, 0x48, 0, 0}, key_extended(0x48)},
        {"Shift+Up", {true, 1, kVkUp, 0x48, 0, kConsoleShift}, key_extended(0x48)},
        {"Ctrl+Left", {true, 1, kVkLeft, 0x4B, 0, kConsoleRightCtrl}, key_extended(0x73)},
        {"Alt+Home", {true, 1, kVkHome, 0x47, 0, kConsoleLeftAlt}, key_extended(0x97)},
        {"Ctrl+PgDn", {true, 1, kVkNext, 0x51, 0, kConsoleLeftCtrl}, key_extended(0x76)},
        {"Del", {true, 1, kVkDelete, 0x53, 0, 0}, key_extended(0x53)},
        {"F1", {true, 1, kVkF1, 0x3B, 0, 0}, key_extended(0x3B)},
        {"Shift+F1", {true, 1, kVkF1, 0x3B, 0, kConsoleShift}, key_extended(0x54)},
        {"Ctrl+F10", {true, 1, kVkF1 + 9, 0x44, 0, kConsoleLeftCtrl}, key_extended(0x67)},
        {"Alt+F1", {true, 1, kVkF1, 0x3B, 0, kConsoleLeftAlt}, key_extended(0x68)},
        {"F12", {true, 1, kVkF1 + 11, 0x58, 0, 0}, key_extended(0x86)},
        {"AltGr+Q typing @", {true, 1, 'Q', 0x10, u'@', kConsoleRightAlt | kConsoleLeftCtrl}, key_char('@', 0x03)},
        {"e acute, code page byte", {true, 1, 0xDE, 0x28, u'\u00E9', 0}, key_char(0x82)},
        {"Ctrl+Break", {true, 1, kVkCancel, 0x46, 0, kConsoleLeftCtrl}, kBreakWord},
        {"Ctrl+C", {true, 1, 'C', 0x2E, 0x03, kConsoleLeftCtrl}, kBreakWord},
        {"Shift alone", {true, 1, kVkShift, 0x2A, 0, kConsoleShift}, 0},
        {"a character no PC key gives", {true, 1, 0, 0, u'\u4E2D', 0}, 0},
    };
    // Each case names itself in the failure message, so one bad mapping does not hide the rest.
    for (const Case& c : cases) EXPECT_EQ(wincon_key_word(c.key), c.word) << c.what;
}

}  // namespace
