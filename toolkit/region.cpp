#include "toolkit/region.h"

#include <new>

#include "platform/console.h"
#include "platform/dos_memory.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "toolkit/screen.h"

// Regions and the cursor. This module owns the window stack: up to ten
// saved screen areas, each a record and a cell buffer taken from the heap
// when a window opens and given back when it closes. Cells are reached
// through the addressing and retrace wait of the screen output module;
// the cursor through the console (position relative to its window) and the
// video BIOS (position, shape); the blink control through the CGA mode
// register or the EGA/VGA palette call.

static constexpr uint8_t kCgaTextBrightBackground = 0x09;  // 80 columns, video on, blink off
static constexpr uint8_t kCgaTextBlinking = 0x29;          // 80 columns, video on, blink on
static constexpr int kOutOfMemoryError = 203;              // the run-time's heap overflow error

struct RegionState {
    WindowRecord* slots[kWindowSlots + 1] = {};  // slot 0 unused
    uint8_t count = 0;
};

static RegionState region;

static bool row_fits(uint8_t x1, uint8_t y, int width);
static void out_of_memory();
static void set_blink_bit(uint8_t kind, bool blink);

void region_init() {
    for (uint8_t i = region.count; i >= 1; --i) {
        dos_heap_free(region.slots[i]->cells);
        dos_heap_free(region.slots[i]);
        region.slots[i] = nullptr;
    }
    region.count = 0;
}

void copy_region_out(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t* buffer) {
    int w = x2 - x1 + 1;
    for (int y = y1; y <= y2; ++y) {
        uint8_t* dst = buffer + (y - y1) * w * 2;
        if (!row_fits(x1, static_cast<uint8_t>(y), w)) continue;
        const uint8_t* src = screen_cell(x1, static_cast<uint8_t>(y));
        for (int i = 0; i < w * 2; i += 2) {
            if (display_info.snow_check) retrace_wait();
            uint8_t ch = src[i];
            uint8_t attr = src[i + 1];
            if (display_info.snow_check) retrace_done();
            dst[i] = ch;
            dst[i + 1] = attr;
        }
    }
}

void copy_region_in(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, const uint8_t* buffer) {
    int w = x2 - x1 + 1;
    for (int y = y1; y <= y2; ++y) {
        const uint8_t* src = buffer + (y - y1) * w * 2;
        if (!row_fits(x1, static_cast<uint8_t>(y), w)) continue;
        uint8_t* dst = screen_cell(x1, static_cast<uint8_t>(y));
        for (int i = 0; i < w * 2; i += 2) {
            uint8_t ch = src[i];
            uint8_t attr = src[i + 1];
            if (display_info.snow_check) retrace_wait();
            dst[i] = ch;
            dst[i + 1] = attr;
            if (display_info.snow_check) retrace_done();
        }
    }
    if (y1 <= y2) video_touch();
}

// Attributes first, then the characters.
void fill_rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t ch) {
    paint_rect(x1, y1, x2, y2, fore, back);
    String80 run = repeat_char(static_cast<uint8_t>(x2 - x1 + 1), ch);
    for (int y = y1; y <= y2; ++y) put_chars(x1, static_cast<uint8_t>(y), run.view());
}

ScreenCell read_cell(uint8_t col, uint8_t row) {
    uint8_t cell[2] = {0, 0};
    copy_region_out(col, row, col, row, cell);
    ScreenCell c;
    c.ch = cell[0];
    c.attr = cell[1];
    return c;
}

uint8_t char_at(uint8_t col, uint8_t row) { return read_cell(col, row).ch; }

void move_cursor(uint8_t col, uint8_t row) { console_goto(col, row); }

uint8_t cursor_column() { return console_where_column(); }

uint8_t cursor_row() { return console_where_row(); }

CursorState query_cursor() {
    CpuRegs r;
    r.set_ah(0x03);
    r.set_bh(query_active_page());
    bios_video(r);
    CursorState c;
    c.col = static_cast<uint8_t>(r.dl() + 1);
    c.row = static_cast<uint8_t>(r.dh() + 1);
    c.top = r.ch() & 0x0F;
    c.bottom = r.cl() & 0x0F;
    return c;
}

void place_cursor(uint8_t col, uint8_t row) {
    CpuRegs r;
    r.set_ah(0x02);
    r.set_bh(query_active_page());
    r.set_dh(static_cast<uint8_t>(row - 1));
    r.set_dl(static_cast<uint8_t>(col - 1));
    bios_video(r);
}

void set_cursor_shape(uint8_t top, uint8_t bottom) {
    CpuRegs r;
    r.set_ah(0x01);
    r.set_ch(top);
    r.set_cl(bottom);
    bios_video(r);
}

// The underline: the last two scan lines of the character cell, which has
// 14 lines on the monochrome adapter and 8 on the others.
void set_underline_cursor(bool monochrome) {
    if (monochrome)
        set_cursor_shape(12, 13);
    else
        set_cursor_shape(6, 7);
}

void show_cursor() { set_underline_cursor(!is_colour_display()); }

void hide_cursor() { set_cursor_shape(14, 0); }

void open_window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t style) {
    if (region.count >= kWindowSlots) runtime_error(kOutOfMemoryError, "Too many windows open");
    void* record = dos_heap_alloc(sizeof(WindowRecord));
    if (record == nullptr) out_of_memory();
    WindowRecord* w = new (record) WindowRecord{};
    region.slots[++region.count] = w;

    std::size_t size = static_cast<std::size_t>(x2 - x1 + 1) * (y2 - y1 + 1) * 2;
    w->cells = static_cast<uint8_t*>(dos_heap_alloc(static_cast<uint32_t>(size)));
    if (w->cells == nullptr) out_of_memory();
    copy_region_out(x1, y1, x2, y2, w->cells);
    w->x1 = x1;
    w->y1 = y1;
    w->x2 = x2;
    w->y2 = y2;

    CursorState c = query_cursor();
    w->saved_col = c.col;
    w->saved_row = c.row;
    w->saved_top = c.top;
    w->saved_bottom = c.bottom;

    draw_panel(x1, y1, x2, y2, fore, back, style);
}

void close_window() {
    if (region.count == 0) return;
    WindowRecord* w = region.slots[region.count];
    copy_region_in(w->x1, w->y1, w->x2, w->y2, w->cells);
    place_cursor(w->saved_col, w->saved_row);
    set_cursor_shape(w->saved_top, w->saved_bottom);
    dos_heap_free(w->cells);
    dos_heap_free(w);
    region.slots[region.count] = nullptr;
    --region.count;
}

uint8_t window_count() { return region.count; }

void set_bright_background(uint8_t kind) { set_blink_bit(kind, false); }

void set_blinking(uint8_t kind) { set_blink_bit(kind, true); }

// A row of width cells from (x1, y) that lies inside the adapter's memory.
static bool row_fits(uint8_t x1, uint8_t y, int width) {
    if (x1 < 1 || y < 1 || width < 1) return false;
    std::size_t first = static_cast<std::size_t>(text_cell_offset(x1, y));
    return first + static_cast<std::size_t>(width) * kCellBytes <= kTextWindowBytes;
}

static void out_of_memory() {
    runtime_error(kOutOfMemoryError, "Out of memory: no room to save the screen under a window");
}

// Kind 2 (CGA): the mode control register; kind 3 (EGA, VGA): the palette
// call that toggles intensity and blinking; a monochrome adapter keeps its
// blinking.
static void set_blink_bit(uint8_t kind, bool blink) {
    if (kind == 2) {
        port_out(kCgaModePort, blink ? kCgaTextBlinking : kCgaTextBrightBackground);
    } else if (kind == 3) {
        CpuRegs r;
        r.ax = 0x1003;
        r.bx = blink ? 0x0001 : 0x0000;
        bios_video(r);
    }
}
