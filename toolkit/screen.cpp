#include "toolkit/screen.h"

#include "platform/ports.h"
#include "platform/video.h"

// Screen output owns DisplayInfo: the segment of text memory and whether
// the adapter is a CGA, whose memory may only be touched during a retrace
// (otherwise the picture shows snow). Every write here goes straight into
// video memory, one cell at a time behind the retrace wait on a CGA, back
// to back on the other adapters. The region module (toolkit/region.cpp)
// shares the cell addressing and the retrace wait.

DisplayInfo display_info;

// Frame characters, code page 437: corners, horizontal, vertical.
struct FrameChars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
static constexpr FrameChars kFrameStyles[] = {
    //  TL    TR    BL    BR    hor   vert
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},  // 0 blank
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3},  // 1 single
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},  // 2 double
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA},  // 3 single horizontal, double vertical
    {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},  // 4 double horizontal, single vertical
};

static CpuRegs video_state();
static uint8_t* text_memory();
static std::size_t cell_offset(uint8_t col, uint8_t row);
static void store_cell(std::size_t offset, uint8_t ch, uint8_t attr);
static String80 first_80(std::string_view text);
static void put_one(uint8_t col, uint8_t row, uint8_t attr, uint8_t ch);

void screen_init() { detect_display(); }

void detect_display() {
    if (query_video_mode() == kModeMonoText) {
        display_info.screen_base = kMonoSegment;
        display_info.snow_check = false;
    } else {
        display_info.screen_base = kColourSegment;
        display_info.snow_check = !has_ega_or_vga();
    }
}

// The BIOS video state (service 0Fh): AL the mode, BH the active page.
static CpuRegs video_state() {
    CpuRegs r;
    r.set_ah(0x0F);
    bios_video(r);
    return r;
}

uint8_t query_video_mode() { return video_state().al(); }

uint8_t query_active_page() { return video_state().bh(); }

// Three probes, the first that answers decides: the VGA state-buffer size
// (AL = 1Ch back), the VGA video-addressing call (AL = 12h back), and the
// EGA information call (CX changed from FFFFh).
bool has_ega_or_vga() {
    CpuRegs r;
    r.ax = 0x1C00;
    r.cx = 0x0007;
    bios_video(r);
    if (r.al() == 0x1C) return true;

    r = CpuRegs{};
    r.ax = 0x1200;
    r.bx = 0x0032;
    bios_video(r);
    if (r.al() == 0x12) return true;

    r = CpuRegs{};
    r.set_ah(0x12);
    r.bx = 0x0010;
    r.cx = 0xFFFF;
    bios_video(r);
    return r.cx != 0xFFFF;
}

bool is_colour_display() { return display_info.screen_base == kColourSegment; }

uint8_t make_attr(uint8_t fore, uint8_t back) { return static_cast<uint8_t>(back << 4 | fore); }

uint8_t* screen_cell(uint8_t col, uint8_t row) { return text_memory() + cell_offset(col, row); }

// Lets a blank already under way pass, then waits for the next one to
// begin, unless a vertical retrace is on (it lasts long enough for a store).
void retrace_wait() {
    cpu_disable_interrupts();
    for (;;) {
        uint8_t status = port_in(kCrtStatusPort);
        if (status & kCrtVerticalRetrace) return;
        if (!(status & kCrtDisplayDisabled)) break;
    }
    while (!(port_in(kCrtStatusPort) & kCrtDisplayDisabled)) {
    }
}

void retrace_done() { cpu_enable_interrupts(); }

void put_text(uint8_t col, uint8_t row, uint8_t attr, std::string_view text) {
    std::size_t offset = cell_offset(col, row);
    for (char c : text) {
        store_cell(offset, static_cast<uint8_t>(c), attr);
        offset += 2;
    }
    if (!text.empty()) video_touch();
}

void put_chars(uint8_t col, uint8_t row, std::string_view text) {
    uint8_t* mem = text_memory();
    std::size_t offset = cell_offset(col, row);
    for (char c : text) {
        if (offset >= kTextWindowBytes) break;
        if (display_info.snow_check) retrace_wait();
        mem[offset] = static_cast<uint8_t>(c);
        if (display_info.snow_check) retrace_done();
        offset += 2;
    }
    if (!text.empty()) video_touch();
}

void put_attrs(uint8_t col, uint8_t row, uint8_t attr, uint16_t count) {
    uint8_t* mem = text_memory();
    std::size_t offset = cell_offset(col, row) + 1;
    for (uint16_t i = 0; i < count && offset < kTextWindowBytes; ++i, offset += 2) {
        if (display_info.snow_check) retrace_wait();
        mem[offset] = attr;
        if (display_info.snow_check) retrace_done();
    }
    if (count > 0) video_touch();
}

void paint_rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back) {
    uint8_t a = make_attr(fore, back);
    uint8_t w = static_cast<uint8_t>(x2 - x1 + 1);
    for (int y = y1; y <= y2; ++y) put_attrs(x1, static_cast<uint8_t>(y), a, w);
}

// A count above 80 gives 80 copies.
String80 repeat_char(uint8_t count, uint8_t ch) {
    String80 s;
    s.clear();
    for (int i = 0; i < count && i < 80; ++i) s.push(ch);
    return s;
}

void blank_rect(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back) {
    if (x2 > 80) x2 = 80;
    uint8_t a = make_attr(fore, back);
    String80 blanks = repeat_char(static_cast<uint8_t>(x2 - x1 + 1), ' ');
    for (int y = y1; y <= y2; ++y) put_text(x1, static_cast<uint8_t>(y), a, blanks.view());
}

void draw_frame(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t style) {
    FrameChars f;
    if (style < sizeof kFrameStyles / sizeof kFrameStyles[0])
        f = kFrameStyles[style];
    else
        f = FrameChars{style, style, style, style, style, style};
    uint8_t a = make_attr(fore, back);
    String80 run = repeat_char(static_cast<uint8_t>(x2 - x1 - 1), f.horizontal);

    put_one(x1, y1, a, f.top_left);
    put_text(static_cast<uint8_t>(x1 + 1), y1, a, run.view());
    put_one(x2, y1, a, f.top_right);
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        put_one(x1, static_cast<uint8_t>(y), a, f.vertical);
        put_one(x2, static_cast<uint8_t>(y), a, f.vertical);
    }
    put_one(x1, y2, a, f.bottom_left);
    put_text(static_cast<uint8_t>(x1 + 1), y2, a, run.view());
    put_one(x2, y2, a, f.bottom_right);
}

void draw_panel(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, uint8_t fore, uint8_t back, uint8_t style) {
    blank_rect(x1, y1, x2, y2, fore, back);
    draw_frame(static_cast<uint8_t>(x1 + 1), y1, static_cast<uint8_t>(x2 - 1), y2, fore, back, style);
}

void show_text(uint8_t col, uint8_t row, uint8_t fore, uint8_t back, std::string_view text) {
    String80 copy = first_80(text);
    put_text(col, row, make_attr(fore, back), copy.view());
}

void show_centred(uint8_t left, uint8_t right, uint8_t row, uint8_t fore, uint8_t back, std::string_view text) {
    String80 copy = first_80(text);
    int span = right - left + 1;
    if (copy.length >= span)
        show_text(left, row, fore, back, copy.view());
    else
        show_text(static_cast<uint8_t>(left + (span - copy.length) / 2), row, fore, back, copy.view());
}

// Text memory for the segment detected; the adapter's own memory when the
// segment has none (detection not run yet).
static uint8_t* text_memory() {
    uint8_t* mem = video_memory(display_info.screen_base);
    return mem != nullptr ? mem : video_text_memory();
}

static std::size_t cell_offset(uint8_t col, uint8_t row) {
    return static_cast<std::size_t>(row - 1) * kRowBytes + static_cast<std::size_t>(col - 1) * kCellBytes;
}

// One cell store, behind the retrace wait on a CGA. Stores past the text
// window are dropped: they would land outside the adapter's memory.
static void store_cell(std::size_t offset, uint8_t ch, uint8_t attr) {
    if (offset + 1 >= kTextWindowBytes) return;
    uint8_t* cell = text_memory() + offset;
    if (display_info.snow_check) retrace_wait();
    cell[0] = ch;
    cell[1] = attr;
    if (display_info.snow_check) retrace_done();
}

static String80 first_80(std::string_view text) {
    String80 s;
    s.clear();
    s.assign(text.substr(0, 80));
    return s;
}

static void put_one(uint8_t col, uint8_t row, uint8_t attr, uint8_t ch) {
    const char c = static_cast<char>(ch);
    put_text(col, row, attr, std::string_view(&c, 1));
}
