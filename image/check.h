// The book image's soundness check, made once at start-up: a book is a file
// on the reader's disk, and a damaged one must be refused before the page
// display or the line decoder reads outside it.
#pragma once

#include <cstdint>
#include <string>

#include "image/book.h"

// What is wrong with an image; the first fault found.
enum class ImageFault : uint8_t {
    none,
    line_count,           // 0, or more than the offset table holds
    section_count,        // more titles than the header holds
    section_start_count,  // more starts than the header holds
    section_start,        // a start outside 1..line_count, or not above the one before
    banner_count,
    info_count,
    left_margin,      // wider than the margin text
    string_length,    // a title, banner, section title or info line longer than its field
    fragment_length,  // an encoded book's fragment of 0 or more than 6 characters
    line_offset,      // a line that starts outside its area
    line_end,         // a line with no carriage return after it in its area
    line_too_long,    // a line of more than 255 stored characters
};

struct ImageCheck {
    ImageFault fault = ImageFault::none;
    // The line, section (1-based) or fragment code the fault is about; for
    // string_length the field's offset in the header.
    uint32_t where = 0;
};

// Called when the check has read the last line of an area, before it reads
// on in the next; the areas come in their order, each once at most.
using AreaChecked = void (*)(const TextBlock& area);

// Checks the header's counts and lengths, the section starts, the fragment
// table and where every line lies; the first fault, or none.
ImageCheck check_image(const BookImage& image, AreaChecked area_checked = nullptr);

// One sentence for the reader, naming the fault and where it lies.
std::string image_fault_message(const ImageCheck& check);
