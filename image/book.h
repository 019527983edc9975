// The book image: the header record, the six text areas and the fragment
// table, linked into the program as one block of writable data. This module
// owns the image in use, the current area and the shared line buffer; the
// page display decodes lines itself, everyone else calls fetch_line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/line_format.h"
#include "platform/pstring.h"

using LineNumber = uint16_t;

constexpr std::size_t kMaxLines = 16800;
constexpr std::size_t kMaxSectionTitles = 56;
constexpr std::size_t kMaxSectionStarts = 140;
constexpr std::size_t kAreaCount = 6;
constexpr std::size_t kAreaSize = 64512;  // FC00h
constexpr std::size_t kFragmentCount = 128;
// Byte layout of the header; 16-bit numbers are little-endian, which is the
// host order on every machine this runs on.
#pragma pack(push, 1)
struct BookHeader {
    uint8_t unused;                              // 0000h
    uint8_t left_margin;                         // 0001h
    uint8_t colour_scheme;                       // 0002h
    PString<30> title;                           // 0003h
    uint8_t banner_count;                        // 0022h
    PString<40> banner_lines[3];                 // 0023h
    uint8_t menu_style;                          // 009Eh
    uint8_t section_count;                       // 009Fh
    PString<40> section_titles[56];              // 00A0h, title i at index i - 1
    uint16_t area_last_line[7];                  // 0998h, area k at index k - 1
    uint16_t line_count;                         // 09A6h
    uint16_t line_offsets[kMaxLines];            // 09A8h, line N at index N - 1
    uint8_t section_start_count;                 // 8CE8h
    uint16_t section_starts[kMaxSectionStarts];  // 8CE9h, section i at index i - 1
    uint8_t encoded;                             // 8E01h
    uint8_t info_count;                          // 8E02h
    PString<58> info_lines[10];                  // 8E03h
    uint8_t output_rights;                       // 9051h
};

struct FragmentEntry {
    uint8_t length;  // 1..6
    uint8_t chars[6];
};

struct TextBlock {
    uint8_t bytes[kAreaSize];
};

// The whole image as it lies in the .octbook section: header, areas 1
// to 6, fragment table.
struct BookImage {
    BookHeader header;
    TextBlock areas[kAreaCount];
    FragmentEntry fragments[kFragmentCount];
};
#pragma pack(pop)

static_assert(sizeof(BookHeader) == 36946, "header is 9052h bytes");
static_assert(offsetof(BookHeader, title) == 0x0003);
static_assert(offsetof(BookHeader, banner_count) == 0x0022);
static_assert(offsetof(BookHeader, menu_style) == 0x009E);
static_assert(offsetof(BookHeader, section_titles) == 0x00A0);
static_assert(offsetof(BookHeader, area_last_line) == 0x0998);
static_assert(offsetof(BookHeader, line_count) == 0x09A6);
static_assert(offsetof(BookHeader, line_offsets) == 0x09A8);
static_assert(offsetof(BookHeader, section_start_count) == 0x8CE8);
static_assert(offsetof(BookHeader, section_starts) == 0x8CE9);
static_assert(offsetof(BookHeader, encoded) == 0x8E01);
static_assert(offsetof(BookHeader, info_count) == 0x8E02);
static_assert(offsetof(BookHeader, info_lines) == 0x8E03);
static_assert(offsetof(BookHeader, output_rights) == 0x9051);
static_assert(sizeof(FragmentEntry) == 7);
static_assert(sizeof(BookImage) == 36946 + 6 * 64512 + 128 * 7);

// The image in use: the one linked into the program unless image_use chose
// another (tests, the binder's check of a built image).
extern BookImage* book;

// The area that select_area chose last (area 1 after image_init).
extern const uint8_t* current_area;

// The one buffer into which find, output and the launcher fetch lines.
extern String255 line_buffer;

// Points `book` at the linked-in image and makes area 1 current.
void image_init();

// Makes `image` the book in use and area 1 current.
void image_use(BookImage* image);

// True while the book in use is the one linked into the program.
bool image_is_linked();

// Makes the area holding `line` current and returns `line` unchanged.
LineNumber select_area(LineNumber line);

// The text of `line`: fragments and tabs expanded; attribute switches kept
// only when `raw`; empty past the last line; never more than 255 characters.
String255 fetch_line(LineNumber line, bool raw);

// The area (0-based index into BookImage::areas) that holds `line`: the
// first of the first five thresholds not below the line, else the sixth.
std::size_t area_index(const BookHeader& header, LineNumber line);

// The section (1-based) that holds `line` among the first `count` section
// starts: the first i below count whose successor starts after the line,
// else count (0 when count is 0). A line before the first start counts as
// section 1. The top line counts section_count starts, the output scope
// section_start_count.
std::size_t section_holding(const BookHeader& header, LineNumber line, std::size_t count);
