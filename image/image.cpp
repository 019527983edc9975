#include "image/book.h"

/*
 * The image in use and the area chosen last. The linked-in image lives in
 * linked_book.cpp; image_use lets tests and the binder point the viewer at
 * another one. Nothing here checks the image: it is trusted, except that no
 * look-up reaches outside it.
 */

extern BookImage linked_book;

BookImage* book = &linked_book;
const uint8_t* current_area = linked_book.areas[0].bytes;
String255 line_buffer = {};

// Points `book` at the linked-in image and makes area 1 current.
void image_init() { image_use(&linked_book); }

// Makes `image` the book in use and area 1 current.
void image_use(BookImage* image) {
    book = image;
    current_area = book->areas[0].bytes;
    line_buffer.clear();
}

// Makes the area holding `line` current and returns `line` unchanged: the
// first of the first five thresholds that is not below the line chooses its
// area, and every line past the fifth threshold lies in area 6.
LineNumber select_area(LineNumber line) {
    std::size_t area = kAreaCount - 1;
    for (std::size_t k = 0; k < kAreaCount - 1; ++k) {
        if (line <= book->header.area_last_line[k]) {
            area = k;
            break;
        }
    }
    current_area = book->areas[area].bytes;
    return line;
}

// The section that holds `line`: the last i with section_starts[i] <= line,
// or 1 when the line lies before the first start (0 when there are none).
uint8_t section_of_line(LineNumber line) {
    std::size_t count = book->header.section_count;
    if (count > kMaxSectionStarts) count = kMaxSectionStarts;
    if (count == 0) return 0;
    uint8_t section = 1;
    for (std::size_t i = 1; i <= count; ++i) {
        if (book->header.section_starts[i - 1] <= line) section = static_cast<uint8_t>(i);
    }
    return section;
}
