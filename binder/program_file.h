// The sections of the program files the viewers are built as: ELF (64-bit,
// little-endian) for Linux, PE for Windows.
#pragma once

#include <cstddef>
#include <string_view>

// The file offset and size of the section `name` of an ELF program; false
// when the file is not one or has no such section with its bytes in the file.
bool find_elf_section(std::string_view file, std::string_view name, std::size_t& offset, std::size_t& size);

// The same for a PE program, `name` at most 8 characters; the size is the
// bytes the section has both in the file and in memory, which the linker
// rounds up.
bool find_pe_section(std::string_view file, std::string_view name, std::size_t& offset, std::size_t& size);
