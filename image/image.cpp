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

bool image_is_linked() { return book == &linked_book; }

// Makes the area holding `line` current and returns `line` unchanged.
LineNumber select_area(LineNumber line) {
    current_area = book->areas[area_index(book->header, line)].bytes;
    return line;
}

// The first of the first five thresholds that is not below the line chooses
// its area; every line past the fifth threshold lies in area 6.
std::size_t area_index(const BookHeader& header, LineNumber line) {
    for (std::size_t k = 0; k < kAreaCount - 1; ++k)
        if (line <= header.area_last_line[k]) return k;
    return kAreaCount - 1;
}

// Section i runs up to the line before the start of section i + 1, so the
// first successor that starts after the line closes the section holding it.
std::size_t section_holding(const BookHeader& header, LineNumber line, std::size_t count) {
    if (count > kMaxSectionStarts) count = kMaxSectionStarts;
    for (std::size_t i = 1; i < count; ++i)
        if (header.section_starts[i] > line) return i;  // section_starts[i] is section i + 1
    return count;
}
