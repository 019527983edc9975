// The Win32 console calls the console back-end makes, as a struct of
// function pointers: wincon_win32.cpp binds them to the real console, a
// test to a fake that records the cells and feeds events. Cells, events
// and key states are the console's own, in plain types.
#pragma once

#include <cstdint>

// One cell of a screen buffer: a UTF-16 character and the attribute word
// (colours as the PC's attribute byte, and the flags below).
struct ConsoleCell {
    char16_t ch = u' ';
    uint16_t attr = 0x07;
    bool operator==(const ConsoleCell&) const = default;
};

constexpr uint16_t kConsoleReverse = 0x4000;    // COMMON_LVB_REVERSE_VIDEO
constexpr uint16_t kConsoleUnderline = 0x8000;  // COMMON_LVB_UNDERSCORE

// The state of the shift keys in a key event (dwControlKeyState).
constexpr uint32_t kConsoleRightAlt = 0x0001;
constexpr uint32_t kConsoleLeftAlt = 0x0002;
constexpr uint32_t kConsoleRightCtrl = 0x0004;
constexpr uint32_t kConsoleLeftCtrl = 0x0008;
constexpr uint32_t kConsoleShift = 0x0010;

// The virtual keys the back-end names.
constexpr uint16_t kVkCancel = 0x03;  // Ctrl+Break
constexpr uint16_t kVkBack = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;  // Alt
constexpr uint16_t kVkPrior = 0x21;
constexpr uint16_t kVkNext = 0x22;
constexpr uint16_t kVkEnd = 0x23;
constexpr uint16_t kVkHome = 0x24;
constexpr uint16_t kVkLeft = 0x25;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkRight = 0x27;
constexpr uint16_t kVkDown = 0x28;
constexpr uint16_t kVkInsert = 0x2D;
constexpr uint16_t kVkDelete = 0x2E;
constexpr uint16_t kVkF1 = 0x70;  // to kVkF1 + 11 for F12

struct ConsoleKey {
    bool down = true;
    uint16_t repeat = 1;
    uint16_t virtual_key = 0;
    uint16_t scan = 0;  // the PC keyboard's scan code
    char16_t ch = 0;    // what the key types, 0 for none
    uint32_t state = 0;
};

enum class ConsoleEventKind : uint8_t { key, resize, other };

struct ConsoleEvent {
    ConsoleEventKind kind = ConsoleEventKind::other;
    ConsoleKey key;
};

struct ConsoleApi {
    // Makes a screen buffer of the program's own the active one, and sets
    // the input modes: window input on, processed input, line input, echo
    // and quick edit off. False when the program has no console.
    bool (*open)();
    // Puts back the buffer and the input modes the program found; idempotent.
    void (*close)();
    // The size of the console's window, in cells.
    void (*window_size)(int& columns, int& rows);
    // Makes the program's buffer exactly the window's size, so that the
    // console shows no scroll bars.
    void (*fit_buffer)(int columns, int rows);
    // Writes `rows` rows of `columns` cells, from row `top` (0-based).
    void (*write_cells)(const ConsoleCell* cells, int columns, int top, int rows);
    // Places the cursor (0-based), its height in percent of the cell.
    void (*set_cursor)(int column, int row, int percent, bool visible);
    // Reads up to `max` input events, waiting up to timeout_ms for the
    // first (-1: until one arrives); how many were read.
    int (*read_events)(ConsoleEvent* events, int max, int timeout_ms);
    // For a child program: the reader's buffer shows, with what the
    // program's window showed copied into its window, and takes the cell
    // and cursor writes; the reader's input modes are back.
    void (*hand_over)();
    // After the child: the program's input modes again, the reader's
    // buffer still showing and written.
    void (*take_input_back)();
    // The program's own buffer shows and is written again.
    void (*take_back)();
    void (*bell)();
    uint64_t (*clock_ms)();
    void (*sleep_ms)(uint32_t ms);
    // Writes the program's last words to the reader's own buffer.
    void (*write_text)(const char16_t* text, int length);
};
