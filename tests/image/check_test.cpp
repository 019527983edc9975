// The image check: a bound book passes it, and each kind of damage to the
// header, the fragment table or the areas is refused with its fault.
#include "image/check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/book_builder.h"

namespace {

// Two sections, banners, information lines, a program line, and enough
// repeated words that the encoder makes fragments.
const char* const kManuscript =
    "@title Checked\n"
    "@banner Top\n"
    "@info About this book\n"
    "@encode on\n"
    "@section First\n"
    "the quick brown fox jumps over the lazy dog\n"
    "the quick brown fox jumps over the lazy dog again\n"
    "[X:prog arg]run it\n"
    "@section Second\n"
    "\tthe lazy dog sleeps\n"
    "last line\n";

// Each case gets a fresh copy from this, so a damage is checked on its own against a book the
// check already accepts.
std::unique_ptr<BookImage> sound_book() {
    auto image = make_book(kManuscript);
    EXPECT_EQ(check_image(*image).fault, ImageFault::none) << image_fault_message(check_image(*image));
    return image;
}

// Where line `line` lies in a book packed into area 1.
uint8_t* line_start(BookImage& b, LineNumber line) { return b.areas[0].bytes + b.header.line_offsets[line - 1]; }

// One kind of damage: `what` names it in failure output, `apply` changes a sound book, and `fault`
// and `where` are what check_image must report. How `where` counts depends on the fault, as the
// cases show: lines by number, section starts from 1, fragments as 127 plus their index (fragment
// 5 gives 132).
struct Damage {
    const char* what;
    std::function<void(BookImage&)> apply;
    ImageFault fault;
    uint32_t where;
};

TEST(ImageCheck, EachDamageIsFoundWithWhereItLies) {
    const std::vector<Damage> cases = {
        {"line count 0", [](BookImage& b) { b.header.line_count = 0; }, ImageFault::line_count, 0},
        {"line count FFFFh", [](BookImage& b) { b.header.line_count = 0xFFFF; }, ImageFault::line_count, 0},
        {"line count past the table", [](BookImage& b) { b.header.line_count = kMaxLines + 1; }, ImageFault::line_count,
         0},
        {"57 section titles", [](BookImage& b) { b.header.section_count = 57; }, ImageFault::section_count, 0},
        {"141 section starts", [](BookImage& b) { b.header.section_start_count = 141; },
         ImageFault::section_start_count, 0},
        {"4 banner lines", [](BookImage& b) { b.header.banner_count = 4; }, ImageFault::banner_count, 0},
        {"11 information lines", [](BookImage& b) { b.header.info_count = 11; }, ImageFault::info_count, 0},
        {"margin of 81", [](BookImage& b) { b.header.left_margin = 81; }, ImageFault::left_margin, 0},
        {"title of 31", [](BookImage& b) { b.header.title.length = 31; }, ImageFault::string_length, 0x0003},
        {"banner of 41", [](BookImage& b) { b.header.banner_lines[0].length = 41; }, ImageFault::string_length, 0x0023},
        {"section title of 41", [](BookImage& b) { b.header.section_titles[1].length = 41; }, ImageFault::string_length,
         0x00A0 + 41},
        {"information line of 59", [](BookImage& b) { b.header.info_lines[0].length = 59; }, ImageFault::string_length,
         0x8E03},
        {"section start 0", [](BookImage& b) { b.header.section_starts[0] = 0; }, ImageFault::section_start, 1},
        {"starts not rising", [](BookImage& b) { b.header.section_starts[1] = b.header.section_starts[0]; },
         ImageFault::section_start, 2},
        {"start past the last line", [](BookImage& b) { b.header.section_starts[1] = b.header.line_count + 1; },
         ImageFault::section_start, 2},
        {"a start the titles read past the start count",
         [](BookImage& b) {
             // With one start counted, the start at index 1 is still read and is reported as start
             // 2.
             b.header.section_start_count = 1;
             b.header.section_starts[1] = 0;
         },
         ImageFault::section_start, 2},
        {"fragment of 80", [](BookImage& b) { b.fragments[0].length = 80; }, ImageFault::fragment_length, 127},
        {"fragment of 0", [](BookImage& b) { b.fragments[127].length = 0; }, ImageFault::fragment_length, 254},
        {"fragment of 7", [](BookImage& b) { b.fragments[5].length = 7; }, ImageFault::fragment_length, 132},
        {"offset past area 1", [](BookImage& b) { b.header.line_offsets[2] = kAreaSize; }, ImageFault::line_offset, 3},
        {"offset of 64,512 in area 6",
         [](BookImage& b) {
             for (int k = 0; k < 5; ++k) b.header.area_last_line[k] = 0;  // every line in area 6
             for (LineNumber n = 1; n <= b.header.line_count; ++n) b.header.line_offsets[n - 1] = 0;
             b.areas[5].bytes[0] = 0x0D;
             b.header.line_offsets[4] = 0xFC00;
         },
         ImageFault::line_offset, 5},
        {"last line end gone",
         [](BookImage& b) {
             // Blanking the last line's only 0x0D leaves no end before the close of area 1.
             uint8_t* p = line_start(b, b.header.line_count);
             while (*p != 0x0D) ++p;
             *p = ' ';
         },
         ImageFault::line_end, 5},
        {"program line without bracket or end",
         [](BookImage& b) {
             b.header.line_count = 3;  // the program line is the last one
             b.header.section_count = b.header.section_start_count = 1;
             uint8_t* p = line_start(b, 3);
             // Filling the rest of area 1 with 'x' leaves neither a closing bracket nor a 0x0D
             // after the line's start.
             for (uint8_t* q = p; q < b.areas[0].bytes + kAreaSize; ++q) *q = 'x';
             std::memcpy(p, "[X:prog", 7);
         },
         ImageFault::line_end, 3},
        {"line after the last end of its area",
         [](BookImage& b) {
             b.header.area_last_line[0] = 1;  // line 2 and on in area 2, which is blank
         },
         ImageFault::line_end, 2},
        {"line of 256 characters",
         [](BookImage& b) {
             // Eight columns per tab puts this one column past the 255-column limit.
             uint8_t* p = line_start(b, b.header.line_count);
             std::memset(p, '\t', 32);  // 256 columns of tabs
             p[32] = 0x0D;
         },
         ImageFault::line_too_long, 5},
        {"line of 256 plain characters",
         [](BookImage& b) {
             // One character more than the 255-'w' line that the next test shows still fits.
             uint8_t* p = line_start(b, b.header.line_count);
             std::memset(p, 'x', 256);
             p[256] = 0x0D;
         },
         ImageFault::line_too_long, 5},
    };
    // Both the fault and its place must match, so a check that finds the wrong damage first fails
    // here.
    for (const Damage& c : cases) {
        auto image = sound_book();
        c.apply(*image);
        ImageCheck check = check_image(*image);
        EXPECT_EQ(check.fault, c.fault) << c.what << ": " << image_fault_message(check);
        EXPECT_EQ(check.where, c.where) << c.what;
    }
}

// Slots past the counts and bytes outside any line may hold anything without a fault.
TEST(ImageCheck, WhatNoReaderUsesIsNotChecked) {
    auto image = sound_book();
    BookHeader& h = image->header;
    h.banner_lines[2].length = 200;  // beyond the banner count
    h.info_lines[9].length = 200;    // beyond the information count
    h.section_titles[55].length = 200;
    h.section_starts[139] = 0;  // beyond both section counts
    // Every byte from the last line's start to the end of area 1 is overwritten except the 0x0D
    // line ends, so the last line still finds its end.
    for (uint8_t* p = line_start(*image, h.line_count); p < image->areas[0].bytes + kAreaSize; ++p)
        if (*p != 0x0D) *p = 0xEE;  // the blanks after the last line
    EXPECT_EQ(check_image(*image).fault, ImageFault::none);

    // A plain book never reads its fragment table; 255 columns just fit.
    auto plain = make_book("@title Plain\n@encode off\n" + std::string(255, 'w') + "\n");
    // In an encoded book, zero lengths would be fragment_length faults, as the "fragment of 0"
    // case shows.
    std::memset(plain->fragments, 0, sizeof plain->fragments);
    EXPECT_EQ(check_image(*plain).fault, ImageFault::none);
}

TEST(ImageCheck, MessageNamesTheBookAndThePlace) {
    // A default ImageCheck carries no fault and gives an empty message.
    EXPECT_EQ(image_fault_message(ImageCheck{}), "");
    // The place is given as a line number, here 12.
    EXPECT_EQ(image_fault_message(ImageCheck{ImageFault::line_end, 12}),
              "The book in this program is damaged (line 12 has no line end inside its area) and cannot be shown.");
}

}  // namespace
