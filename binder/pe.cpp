#include <cstring>

#include "binder/program_file.h"

/*
 * Sections of a PE program (the Windows viewer): the DOS header points to
 * the PE header, which is followed by the optional header and the section
 * table. A section header is 40 bytes:
 *
 *   00h  name, 8 bytes, padded with zeros
 *   08h  VirtualSize       bytes in memory (the linker rounds this up)
 *   0Ch  VirtualAddress
 *   10h  SizeOfRawData     bytes in the file, a multiple of FileAlignment
 *   14h  PointerToRawData  file offset
 *
 * The bytes both in the file and in memory are the smaller of the two sizes.
 */

template <typename T>
static bool read_at(std::string_view file, uint64_t offset, T& value) {
    if (offset > file.size() || file.size() - offset < sizeof(T)) return false;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return true;
}

// The file offset and size of the section `name` (at most 8 characters) of
// a PE program; false when the file is not one or has no such section with
// its bytes in the file.
bool find_pe_section(std::string_view file, std::string_view name, std::size_t& offset, std::size_t& size) {
    if (name.size() > 8 || file.size() < 0x40 || file.substr(0, 2) != "MZ") return false;
    uint32_t pe = 0;
    uint16_t sections = 0, optional_size = 0;
    if (!read_at(file, 0x3C, pe) || !read_at(file, uint64_t{pe} + 6, sections) ||
        !read_at(file, uint64_t{pe} + 20, optional_size))
        return false;
    if (file.substr(pe, 4) != std::string_view("PE\0\0", 4)) return false;
    char wanted[8] = {};
    std::memcpy(wanted, name.data(), name.size());
    const uint64_t table = uint64_t{pe} + 24 + optional_size;
    for (uint16_t i = 0; i < sections; ++i) {
        const uint64_t header = table + uint64_t{i} * 40;
        char section_name[8];
        uint32_t virtual_size = 0, raw_size = 0, raw_offset = 0;
        if (!read_at(file, header, section_name) || !read_at(file, header + 0x08, virtual_size) ||
            !read_at(file, header + 0x10, raw_size) || !read_at(file, header + 0x14, raw_offset))
            return false;
        if (std::memcmp(section_name, wanted, 8) != 0) continue;
        const uint32_t bytes = virtual_size != 0 && virtual_size < raw_size ? virtual_size : raw_size;
        if (raw_offset > file.size() || file.size() - raw_offset < bytes) return false;
        offset = raw_offset;
        size = bytes;
        return true;
    }
    return false;
}
