#include <cstring>

#include "binder/binder.h"

/*
 * Book programs: a bound book is a copy of the viewer whose .octavo.book
 * section holds the book's image instead of the default one.
 */

static bool locate(std::string_view program, std::size_t& offset, std::string& error) {
    std::size_t size = 0;
    if (!find_book_section(program, offset, size)) {
        error = "not a book program: no .octavo.book section";
        return false;
    }
    if (size != sizeof(BookImage)) {
        error = "the .octavo.book section holds " + std::to_string(size) + " bytes, not " +
                std::to_string(sizeof(BookImage));
        return false;
    }
    return true;
}

// A copy of the viewer program with `image` in its book section.
bool make_book_program(std::string_view program, const BookImage& image, std::string& out, std::string& error) {
    std::size_t offset = 0;
    if (!locate(program, offset, error)) return false;
    out.assign(program);
    std::memcpy(out.data() + offset, &image, sizeof image);
    return true;
}

// The book image held by a bound program.
bool read_book_program(std::string_view program, BookImage& image, std::string& error) {
    std::size_t offset = 0;
    if (!locate(program, offset, error)) return false;
    std::memcpy(&image, program.data() + offset, sizeof image);
    return true;
}
