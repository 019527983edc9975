#include "image/book.h"

/*
 * The book linked into the program, in a section of its own so that the
 * binder can find it in a copy of the viewer (ELF or PE) and put another
 * book in its place. As built, it is the smallest valid book: one empty
 * line, no sections, plain storage. The section must hold initialised data
 * (not zero-fill), which the initialiser below guarantees, and its name
 * fits the eight characters a PE section name has. constinit makes the
 * compiler store the finished image: without it GCC may build the image at
 * start-up, over the bytes the binder patched in.
 */

static constexpr BookImage make_default_book() {
    BookImage b{};
    b.header.menu_style = 1;
    b.header.line_count = 1;
    for (std::size_t k = 0; k < kAreaCount; ++k) b.header.area_last_line[k] = 1;
    b.header.area_last_line[kAreaCount] = 0;
    b.header.output_rights = 3;
    for (std::size_t a = 0; a < kAreaCount; ++a)
        for (std::size_t i = 0; i < kAreaSize; ++i) b.areas[a].bytes[i] = 0x20;
    b.areas[0].bytes[0] = 0x0D;
    return b;
}

constinit __attribute__((section(".octbook"), used)) BookImage linked_book = make_default_book();
