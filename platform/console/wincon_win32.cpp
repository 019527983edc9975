#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/console/wincon.h"
#include "platform/runtime.h"

/*
 * The console calls of the back-end on the real Win32 console. The input
 * and the reader's screen are opened as CONIN$ and CONOUT$, so that
 * redirected standard handles do not matter. The program's cells go out
 * through WriteConsoleOutputW, never as escape sequences: wine's console
 * does not take those, and on Windows the cell path is exact. Wine's
 * console delivers no resize event, so the window's size is also looked at
 * while input is awaited.
 */

namespace {

constexpr DWORD kInputMode = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS;  // quick edit, processed input off
constexpr DWORD kWaitSliceMs = 50;

struct Win32Console {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE reader = INVALID_HANDLE_VALUE;  // the buffer the reader had
    HANDLE buffer = INVALID_HANDLE_VALUE;  // the program's own
    HANDLE target = INVALID_HANDLE_VALUE;  // the buffer written: ours, or the reader's after a child
    DWORD reader_mode = 0;
    bool active = false;
    int last_columns = 0, last_rows = 0;
};

Win32Console console;

HANDLE open_console(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// After a crash, with what is safe to call then.
void rescue() {
    if (!console.active) return;
    SetConsoleActiveScreenBuffer(console.reader);
    SetConsoleMode(console.input, console.reader_mode);
}

bool w_open() {
    console.input = open_console(L"CONIN$");
    console.reader = open_console(L"CONOUT$");
    if (console.input == INVALID_HANDLE_VALUE || console.reader == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(console.input, &console.reader_mode))
        return false;
    console.buffer = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (console.buffer == INVALID_HANDLE_VALUE) return false;
    SetConsoleActiveScreenBuffer(console.buffer);
    SetConsoleMode(console.input, kInputMode);
    console.target = console.buffer;
    console.active = true;
    runtime_set_crash_rescue(rescue);
    return true;
}

void w_close() {
    if (!console.active) return;
    runtime_set_crash_rescue(nullptr);
    SetConsoleActiveScreenBuffer(console.reader);
    SetConsoleMode(console.input, console.reader_mode);
    CloseHandle(console.buffer);
    console.buffer = INVALID_HANDLE_VALUE;
    console.active = false;
}

void w_window_size(int& columns, int& rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    HANDLE shown = console.buffer != INVALID_HANDLE_VALUE ? console.buffer : console.reader;
    if (!GetConsoleScreenBufferInfo(shown, &info)) {
        columns = rows = 0;
        return;
    }
    columns = info.srWindow.Right - info.srWindow.Left + 1;
    rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    console.last_columns = columns;
    console.last_rows = rows;
}

// The window cannot be larger than the buffer, nor the buffer smaller than
// the window: the window shrinks first, then the buffer takes the size,
// then the window fills it.
void w_fit_buffer(int columns, int rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console.buffer, &info);
    SMALL_RECT small{0, 0, static_cast<SHORT>(std::min<int>(columns, info.srWindow.Right - info.srWindow.Left + 1) - 1),
                     static_cast<SHORT>(std::min<int>(rows, info.srWindow.Bottom - info.srWindow.Top + 1) - 1)};
    SetConsoleWindowInfo(console.buffer, TRUE, &small);
    SetConsoleScreenBufferSize(console.buffer, COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
    SMALL_RECT full{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    SetConsoleWindowInfo(console.buffer, TRUE, &full);
}

// Where the window of `buffer` stands in it: the program's own buffer is
// the window; the reader's may hold lines above it.
SMALL_RECT window_of(HANDLE buffer) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (buffer == console.buffer || !GetConsoleScreenBufferInfo(buffer, &info)) return SMALL_RECT{0, 0, 0, 0};
    return info.srWindow;
}

void w_write_cells(const ConsoleCell* cells, int columns, int top, int rows) {
    std::vector<CHAR_INFO> out(static_cast<std::size_t>(columns) * rows);
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].Char.UnicodeChar = static_cast<WCHAR>(cells[i].ch);
        out[i].Attributes = cells[i].attr;
    }
    SMALL_RECT origin = window_of(console.target);
    SMALL_RECT region{origin.Left, static_cast<SHORT>(origin.Top + top), static_cast<SHORT>(origin.Left + columns - 1),
                      static_cast<SHORT>(origin.Top + top + rows - 1)};
    WriteConsoleOutputW(console.target, out.data(), COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)},
                        COORD{0, 0}, &region);
}

void w_set_cursor(int column, int row, int percent, bool visible) {
    CONSOLE_CURSOR_INFO info{static_cast<DWORD>(percent), visible ? TRUE : FALSE};
    SMALL_RECT origin = window_of(console.target);
    SetConsoleCursorInfo(console.target, &info);
    SetConsoleCursorPosition(console.target, COORD{static_cast<SHORT>(origin.Left + column),
                                                   static_cast<SHORT>(origin.Top + row)});
}

ConsoleEvent event_of(const INPUT_RECORD& record) {
    ConsoleEvent e;
    if (record.EventType == KEY_EVENT) {
        const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
        e.kind = ConsoleEventKind::key;
        e.key = ConsoleKey{k.bKeyDown != FALSE, k.wRepeatCount, k.wVirtualKeyCode, k.wVirtualScanCode,
                           static_cast<char16_t>(k.uChar.UnicodeChar), k.dwControlKeyState};
    } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        e.kind = ConsoleEventKind::resize;
    }
    return e;
}

// True when the window is no longer the size last told.
bool window_changed() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(console.buffer, &info)) return false;
    return info.srWindow.Right - info.srWindow.Left + 1 != console.last_columns ||
           info.srWindow.Bottom - info.srWindow.Top + 1 != console.last_rows;
}

int w_read_events(ConsoleEvent* events, int max, int timeout_ms) {
    ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        if (window_changed() && max > 0) {
            events[0].kind = ConsoleEventKind::resize;
            return 1;
        }
        ULONGLONG now = GetTickCount64();
        DWORD slice = timeout_ms < 0 ? kWaitSliceMs : static_cast<DWORD>(std::min<ULONGLONG>(end > now ? end - now : 0, kWaitSliceMs));
        if (max <= 0) {
            Sleep(slice);
        } else if (WaitForSingleObject(console.input, slice) == WAIT_OBJECT_0) {
            INPUT_RECORD records[32];
            DWORD n = 0;
            if (!ReadConsoleInputW(console.input, records, static_cast<DWORD>(std::min(max, 32)), &n)) return 0;
            for (DWORD i = 0; i < n; ++i) events[i] = event_of(records[i]);
            if (n > 0) return static_cast<int>(n);
        }
        if (runtime_break_pending()) return 0;
        if (timeout_ms >= 0 && GetTickCount64() >= end) return 0;
    }
}

// Copies what the program's window shows, and the cursor, into the
// reader's window.
void copy_view_to_reader() {
    CONSOLE_SCREEN_BUFFER_INFO source{}, target{};
    if (!GetConsoleScreenBufferInfo(console.buffer, &source) || !GetConsoleScreenBufferInfo(console.reader, &target))
        return;
    SHORT columns = static_cast<SHORT>(
        std::min(source.srWindow.Right - source.srWindow.Left, target.srWindow.Right - target.srWindow.Left) + 1);
    SHORT rows = static_cast<SHORT>(
        std::min(source.srWindow.Bottom - source.srWindow.Top, target.srWindow.Bottom - target.srWindow.Top) + 1);
    if (columns <= 0 || rows <= 0) return;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(columns) * rows);
    SMALL_RECT read{source.srWindow.Left, source.srWindow.Top, static_cast<SHORT>(source.srWindow.Left + columns - 1),
                    static_cast<SHORT>(source.srWindow.Top + rows - 1)};
    if (!ReadConsoleOutputW(console.buffer, cells.data(), COORD{columns, rows}, COORD{0, 0}, &read)) return;
    SMALL_RECT write{target.srWindow.Left, target.srWindow.Top, static_cast<SHORT>(target.srWindow.Left + columns - 1),
                     static_cast<SHORT>(target.srWindow.Top + rows - 1)};
    WriteConsoleOutputW(console.reader, cells.data(), COORD{columns, rows}, COORD{0, 0}, &write);
    SHORT x = static_cast<SHORT>(source.dwCursorPosition.X - source.srWindow.Left);
    SHORT y = static_cast<SHORT>(source.dwCursorPosition.Y - source.srWindow.Top);
    if (x >= 0 && x < columns && y >= 0 && y < rows)
        SetConsoleCursorPosition(console.reader, COORD{static_cast<SHORT>(target.srWindow.Left + x),
                                                       static_cast<SHORT>(target.srWindow.Top + y)});
}

void w_hand_over() {
    copy_view_to_reader();
    SetConsoleActiveScreenBuffer(console.reader);
    SetConsoleMode(console.input, console.reader_mode);
    console.target = console.reader;
}

void w_take_input_back() { SetConsoleMode(console.input, kInputMode); }

void w_take_back() {
    SetConsoleActiveScreenBuffer(console.buffer);
    SetConsoleMode(console.input, kInputMode);
    console.target = console.buffer;
}

void w_bell() {
    DWORD written = 0;
    WriteConsoleW(console.buffer, L"\a", 1, &written, nullptr);
}

uint64_t w_clock() { return GetTickCount64(); }
void w_sleep(uint32_t ms) { Sleep(ms); }

void w_write_text(const char16_t* text, int length) {
    DWORD written = 0;
    WriteConsoleW(console.reader, reinterpret_cast<const wchar_t*>(text), static_cast<DWORD>(length), &written, nullptr);
}

const ConsoleApi kWin32Console = {
    w_open,       w_close,       w_window_size, w_fit_buffer, w_write_cells, w_set_cursor, w_read_events,
    w_hand_over,  w_take_input_back, w_take_back, w_bell,     w_clock,       w_sleep,       w_write_text,
};

}  // namespace

const HostBackend* display_backend() { return wincon_backend(&kWin32Console); }
