// DOS function 2901h: a file name parsed into the name fields of a file
// control block, as program execution passes the first two words of a
// command tail to the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first 16 bytes of a file control block, the part that EXEC passes.
struct FileControlBlock {
    uint8_t drive = 0;  // 0 = default, 1 = A:
    uint8_t name[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    uint8_t extension[3] = {' ', ' ', ' '};
    uint8_t current_block[2] = {};
    uint8_t record_size[2] = {};
};
static_assert(sizeof(FileControlBlock) == 16, "the FCB part that EXEC passes");

constexpr uint8_t kParseNoWildcards = 0x00;
constexpr uint8_t kParseWildcards = 0x01;
constexpr uint8_t kParseInvalidDrive = 0xFF;

// Parses the file name at the start of `text` into `fcb`, leading blanks and
// one leading separator (":;.,=+") skipped; name and extension upper-cased
// and blank-padded, "*" filled with "?". `consumed` receives the number of
// characters taken. Returns kParseNoWildcards, kParseWildcards, or
// kParseInvalidDrive for a drive letter that does not exist.
uint8_t dos_parse_file_name(std::string_view text, FileControlBlock& fcb, std::size_t& consumed);
