#include <cstring>

#include "binder/binder.h"
#include "binder/program_file.h"

/*
 * Sections of an ELF program (64-bit, little-endian: the x86-64 and the
 * aarch64 viewers alike): the section headers give each section's name,
 * file offset and size.
 */

template <typename T>
static bool read_at(std::string_view file, uint64_t offset, T& value) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return true;
}

// The file offset and size of the section `name` of an ELF program; false
// when the file is not one or has no such section with its bytes in the file.
bool find_elf_section(std::string_view file, std::string_view name, std::size_t& offset, std::size_t& size) {
    if (file.size() < 64 || file.substr(0, 4) != "\177ELF" || file[4] != 2 || file[5] != 1) return false;
    uint64_t shoff = 0;
    uint16_t shentsize = 0, shnum = 0, shstrndx = 0;
    if (!read_at(file, 0x28, shoff) || !read_at(file, 0x3A, shentsize) || !read_at(file, 0x3C, shnum) ||
        !read_at(file, 0x3E, shstrndx))
        return false;
    if (shentsize < 64 || shstrndx >= shnum) return false;
    uint64_t names_offset = 0;
    if (shoff > file.size() || !read_at(file, shoff + uint64_t{shstrndx} * shentsize + 0x18, names_offset))
        return false;
    for (uint16_t i = 0; i < shnum; ++i) {
        uint64_t header = shoff + uint64_t{i} * shentsize;
        uint32_t name_at = 0, type = 0;
        uint64_t sec_offset = 0, sec_size = 0;
        if (!read_at(file, header, name_at) || !read_at(file, header + 4, type) ||
            !read_at(file, header + 0x18, sec_offset) || !read_at(file, header + 0x20, sec_size))
            return false;
        uint64_t at = names_offset + name_at;
        if (at >= file.size() || file.size() - at < name.size() + 1) continue;
        if (file.substr(at, name.size()) != name || file[at + name.size()] != '\0') continue;
        if (type != 1 || sec_offset > file.size() || file.size() - sec_offset < sec_size) return false;  // PROGBITS
        offset = static_cast<std::size_t>(sec_offset);
        size = static_cast<std::size_t>(sec_size);
        return true;
    }
    return false;
}
