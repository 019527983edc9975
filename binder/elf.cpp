#include <cstring>

#include "binder/binder.h"

/*
 * Finding the book in a program file: the viewer keeps its image in a
 * section named .octavo.book; the ELF section headers (64-bit,
 * little-endian) give its file offset and size.
 */

template <typename T>
static bool read_at(std::string_view file, std::size_t offset, T& value) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return true;
}

// Where the book image lies in an executable: the file offset and size of
// its .octavo.book section; false when the file is not such a program.
bool find_book_section(std::string_view file, std::size_t& offset, std::size_t& size) {
    static const char kName[] = ".octavo.book";
    if (file.size() < 64 || file.substr(0, 4) != "\177ELF" || file[4] != 2 || file[5] != 1) return false;
    uint64_t shoff = 0;
    uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
    if (!read_at(file, 0x28, shoff) || !read_at(file, 0x3A, shentsize) || !read_at(file, 0x3C, shnum) ||
        !read_at(file, 0x3E, shstrndx))
        return false;
    if (shentsize < 64 || shstrndx >= shnum) return false;
    uint64_t names_offset = 0;
    if (!read_at(file, shoff + uint64_t{shstrndx} * shentsize + 0x18, names_offset)) return false;
    for (uint16_t i = 0; i < shnum; ++i) {
        uint64_t header = shoff + uint64_t{i} * shentsize;
        uint32_t name = 0, type = 0;
        uint64_t sec_offset = 0, sec_size = 0;
        if (!read_at(file, header, name) || !read_at(file, header + 4, type) ||
            !read_at(file, header + 0x18, sec_offset) || !read_at(file, header + 0x20, sec_size))
            return false;
        uint64_t at = names_offset + name;
        if (at >= file.size() || file.size() - at < sizeof kName) continue;
        if (std::memcmp(file.data() + at, kName, sizeof kName) != 0) continue;
        if (type != 1 || sec_offset > file.size() || file.size() - sec_offset < sec_size) return false;
        offset = static_cast<std::size_t>(sec_offset);
        size = static_cast<std::size_t>(sec_size);
        return true;
    }
    return false;
}
