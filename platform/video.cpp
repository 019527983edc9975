#include "platform/video.h"

#include <algorithm>
#include <cstring>

// The display adapter's state: its kind, the text memory of display page 0,
// the current mode, the cursor and the blink control. The BIOS entry
// bios_video() is a thin adapter over the typed functions below.

namespace {

struct VideoState {
    AdapterType adapter = AdapterType::vga;
    int rows = 25;
    int offered_rows = 25;  // what the host's display shows
    uint8_t mode = 3;
    uint8_t cursor_row = 0;
    uint8_t cursor_column = 0;
    uint8_t cursor_start = 6;
    uint8_t cursor_end = 7;
    bool blinking = true;
    uint32_t generation = 0;
    uint8_t memory[kTextWindowBytes] = {};
};

VideoState video;

int clamp_rows(int rows) { return rows < 1 ? 1 : (rows > kMaxScreenRows ? kMaxScreenRows : rows); }

bool is_mono() { return video.adapter == AdapterType::monochrome; }
bool is_ega_or_vga() { return video.adapter == AdapterType::ega || video.adapter == AdapterType::vga; }

// Blanks in light grey on black: one cell made, then copied in doubling
// runs (a whole window of cell-by-cell stores costs as much as the first
// screen).
void clear_text() {
    video.memory[0] = ' ';
    video.memory[1] = 0x07;
    for (std::size_t done = kCellBytes; done < kTextWindowBytes; done *= 2)
        std::memcpy(video.memory + done, video.memory, std::min(done, kTextWindowBytes - done));
}

}  // namespace

void video_configure(AdapterType type, int rows) {
    video.adapter = type;
    video.rows = clamp_rows(rows);
    video.offered_rows = video.rows;
    video.mode = is_mono() ? 7 : 3;
    video.cursor_row = 0;
    video.cursor_column = 0;
    video.cursor_start = is_mono() ? 12 : 6;
    video.cursor_end = is_mono() ? 13 : 7;
    video.blinking = true;
    clear_text();
    video_touch();
}

AdapterType video_adapter() { return video.adapter; }

uint8_t* video_memory(uint16_t segment) {
    uint16_t own = is_mono() ? kMonoSegment : kColourSegment;
    return segment == own ? video.memory : nullptr;
}

uint8_t* video_text_memory() { return video.memory; }

int video_rows() { return video.rows; }

void video_offer_rows(int rows) { video.offered_rows = clamp_rows(rows); }

int video_offered_rows() { return video.offered_rows; }

void video_set_rows(int rows) {
    rows = clamp_rows(rows);
    for (int row = video.rows; row < rows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            video.memory[(row * kScreenColumns + column) * 2] = ' ';
            video.memory[(row * kScreenColumns + column) * 2 + 1] = 0x07;
        }
    }
    video.rows = rows;
    video_touch();
}

uint8_t video_mode() { return video.mode; }

// A mode change clears the screen and homes the cursor, as the BIOS does.
// The host keeps its number of rows in every text mode.
void video_set_mode(uint8_t mode) {
    video.mode = mode & 0x7F;
    if ((mode & 0x80) == 0) clear_text();
    video.cursor_row = 0;
    video.cursor_column = 0;
    video.blinking = true;
    video_touch();
}

void video_set_cursor_position(uint8_t row0, uint8_t column0) {
    video.cursor_row = row0;
    video.cursor_column = column0;
    video_touch();
}

void video_cursor_position(uint8_t& row0, uint8_t& column0) {
    row0 = video.cursor_row;
    column0 = video.cursor_column;
}

void video_set_cursor_shape(uint8_t start, uint8_t end) {
    video.cursor_start = start;
    video.cursor_end = end;
    video_touch();
}

void video_cursor_shape(uint8_t& start, uint8_t& end) {
    start = video.cursor_start;
    end = video.cursor_end;
}

// Bit 5 of the start line turns the cursor off; so does a start line below
// the end line that lies past the character cell (14/0 is the usual form).
bool video_cursor_hidden() {
    if (video.cursor_start & 0x20) return true;
    return (video.cursor_start & 0x1F) > (video.cursor_end & 0x1F) && (video.cursor_start & 0x1F) >= 14;
}

void video_set_blinking(bool blink) {
    video.blinking = blink;
    video_touch();
}

bool video_blinking() { return video.blinking; }

uint32_t video_generation() { return video.generation; }

void video_touch() { ++video.generation; }

void bios_video(CpuRegs& r) {
    switch (r.ah()) {
        case 0x00:  // set video mode
            video_set_mode(r.al());
            break;
        case 0x01:  // set cursor shape
            video_set_cursor_shape(r.ch(), r.cl());
            break;
        case 0x02:  // set cursor position, page 0 only
            if (r.bh() == 0) video_set_cursor_position(r.dh(), r.dl());
            break;
        case 0x03:  // read cursor position and shape
            r.set_dh(video.cursor_row);
            r.set_dl(video.cursor_column);
            r.set_ch(video.cursor_start);
            r.set_cl(video.cursor_end);
            break;
        case 0x0F:  // current mode, columns, active page
            r.set_al(video.mode);
            r.set_ah(kScreenColumns);
            r.set_bh(0);
            break;
        case 0x10:  // palette: AL = 03h toggles intensity/blink on EGA and VGA
            if (r.al() == 0x03 && is_ega_or_vga()) video_set_blinking(r.bl() != 0);
            break;
        case 0x12:  // alternate select
            if (!is_ega_or_vga()) break;
            if (r.bl() == 0x10) {  // EGA information
                r.set_bh(is_mono() ? 1 : 0);
                r.bx = (r.bx & 0xFF00) | 0x03;  // 256 KB
                r.cx = 0x0009;                  // feature bits 0, switches 9
            } else if (r.bl() == 0x32 && video.adapter == AdapterType::vga) {
                r.set_al(0x12);
            }
            break;
        case 0x1C:  // video state buffer size: VGA only
            if (video.adapter == AdapterType::vga) {
                r.set_al(0x1C);
                r.bx = 0x000D;
            }
            break;
        default:
            break;
    }
}
