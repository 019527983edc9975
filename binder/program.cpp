#include <cstring>

#include "binder/binder.h"
#include "binder/program_file.h"

/*
 * Book programs: a bound book is a copy of the viewer whose .octbook
 * section holds the book's image instead of the default one. The image is
 * the same bytes whatever the program file: an ELF program for Linux
 * (x86-64 or aarch64) or a PE program for Windows. Books bound before the
 * section had a name that PE allows kept it in .octavo.book; they are
 * still read.
 */

static constexpr char kSectionName[] = ".octbook";
static constexpr char kOldElfSectionName[] = ".octavo.book";

// A linker rounds a section up to its alignment, a PE linker at most to a
// whole unit of the file alignment (512 bytes): the bytes past the image are
// padding.
static constexpr std::size_t kMaxPadding = 512;

// Where the book image lies in a program file.
bool find_book_section(std::string_view program, std::size_t& offset, std::size_t& size) {
    return find_elf_section(program, kSectionName, offset, size) ||
           find_elf_section(program, kOldElfSectionName, offset, size) ||
           find_pe_section(program, kSectionName, offset, size);
}

static bool locate(std::string_view program, std::size_t& offset, std::string& error) {
    std::size_t size = 0;
    if (!find_book_section(program, offset, size)) {
        error = "not a book program: no .octbook section";
        return false;
    }
    if (size < sizeof(BookImage) || size - sizeof(BookImage) >= kMaxPadding) {
        error = "the .octbook section holds " + std::to_string(size) + " bytes, not " +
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
