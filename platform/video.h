// The display adapter: text-mode video memory (character byte, attribute
// byte per cell, 80 columns), the BIOS video services (interrupt 10h) and the
// adapter's I/O ports 3DAh (CRT status) and 3D8h (CGA mode control). The
// host back-end shows what lies in video memory; nothing here draws.
#pragma once

#include <cstddef>
#include <cstdint>

enum class AdapterType : uint8_t { monochrome, cga, ega, vga };

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;
constexpr int kScreenColumns = 80;
constexpr int kMaxScreenRows = 200;  // 80 x 200 cells fill the 32 KB window

// Text memory: a cell is a character byte then an attribute byte, rows of
// 80 cells one after the other, in a window of 32 KB from the segment on.
constexpr int kCellBytes = 2;
constexpr int kRowBytes = kScreenColumns * kCellBytes;  // 160
constexpr std::size_t kTextWindowBytes = 32768;         // B800h..BFFFh

// Offset in text memory of the cell at 1-based (column, row).
constexpr int text_cell_offset(int column, int row) { return (row - 1) * kRowBytes + (column - 1) * kCellBytes; }

// The adapter's ports: CRT status (3BAh on monochrome) and CGA mode control.
constexpr uint16_t kCrtStatusPort = 0x3DA;
constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kCgaModePort = 0x3D8;
constexpr uint8_t kCrtDisplayDisabled = 0x01;  // in a horizontal or vertical blank
constexpr uint8_t kCrtVerticalRetrace = 0x08;
constexpr uint8_t kCgaModeBlink = 0x20;  // mode control bit 5: blinking on

// BIOS video modes the program tells apart.
constexpr uint8_t kModeMonoText = 7;

// Register set for the thin interrupt adapters.
struct CpuRegs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, ds = 0, es = 0;
    bool carry = false;
    uint8_t ah() const { return ax >> 8; }
    uint8_t al() const { return ax & 0xFF; }
    uint8_t bh() const { return bx >> 8; }
    uint8_t bl() const { return bx & 0xFF; }
    uint8_t ch() const { return cx >> 8; }
    uint8_t cl() const { return cx & 0xFF; }
    uint8_t dh() const { return dx >> 8; }
    uint8_t dl() const { return dx & 0xFF; }
    void set_ah(uint8_t v) { ax = (ax & 0x00FF) | (v << 8); }
    void set_al(uint8_t v) { ax = (ax & 0xFF00) | v; }
    void set_bh(uint8_t v) { bx = (bx & 0x00FF) | (v << 8); }
    void set_ch(uint8_t v) { cx = (cx & 0x00FF) | (v << 8); }
    void set_cl(uint8_t v) { cx = (cx & 0xFF00) | v; }
    void set_dh(uint8_t v) { dx = (dx & 0x00FF) | (v << 8); }
    void set_dl(uint8_t v) { dx = (dx & 0xFF00) | v; }
};

// Chooses the adapter and the number of text rows, then resets the machine's
// display: mode 3 (7 on monochrome), blank screen in 07h, cursor at the top
// left with the adapter's normal shape, blinking on.
void video_configure(AdapterType type, int rows);
AdapterType video_adapter();

// Video memory for a segment: the start of text page 0 for B800h on colour
// adapters or B000h on monochrome ones; nullptr for a segment with no memory.
uint8_t* video_memory(uint16_t segment);
// The text memory of the adapter in use (never nullptr).
uint8_t* video_text_memory();
// Number of text rows of the current mode.
int video_rows();
// The host's display now shows `rows` text rows; the program sees it through
// video_offered_rows and takes them up with video_set_rows when it is ready.
void video_offer_rows(int rows);
int video_offered_rows();
// The text mode again with `rows` rows, as loading another font does on a
// VGA: the cells of the rows kept stay, new rows are blank in 07h.
void video_set_rows(int rows);

// Typed BIOS video services.
uint8_t video_mode();
void video_set_mode(uint8_t mode);                              // clears the screen; graphics modes hold no text
void video_set_cursor_position(uint8_t row0, uint8_t column0);  // 0-based
void video_cursor_position(uint8_t& row0, uint8_t& column0);
void video_set_cursor_shape(uint8_t start, uint8_t end);
void video_cursor_shape(uint8_t& start, uint8_t& end);
bool video_cursor_hidden();           // start line with bit 5 set, or start > end and start >= 14
void video_set_blinking(bool blink);  // attribute bit 7: blink (true) or bright background
bool video_blinking();

// Interrupt 10h as the BIOS answers it: functions 00h, 01h, 02h, 03h, 0Fh,
// 10h/03h, 12h (BL = 10h, 32h) and 1Ch. Unknown functions leave the
// registers as they were.
void bios_video(CpuRegs& regs);

// Count of changes to video memory or the cursor, for back-ends that want to
// know whether anything needs sending.
uint32_t video_generation();
void video_touch();
