#include "platform/dos_fcb.h"

#include <string>

#include "platform/drives.h"

/*
 * File name parsing into a file control block. No state: the drive table
 * (drives.h) only says whether a named drive exists.
 */

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Characters that end a name or an extension.
bool is_terminator(char c) {
    if (static_cast<uint8_t>(c) < 0x20) return true;
    return std::string_view(" .\"/\\[]:|<>+=;,").find(c) != std::string_view::npos;
}

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Fills `field` from text at `at` until a terminator; returns true when it
// holds a wildcard. Characters past the field's width are passed over.
bool parse_field(std::string_view text, std::size_t& at, uint8_t* field, std::size_t width) {
    bool wild = false;
    std::size_t filled = 0;
    while (at < text.size() && !is_terminator(text[at])) {
        char c = fold(text[at++]);
        if (c == '*') {
            while (filled < width) field[filled++] = '?';
            wild = true;
        } else if (filled < width) {
            if (c == '?') wild = true;
            field[filled++] = static_cast<uint8_t>(c);
        }
    }
    return wild;
}

}  // namespace

uint8_t dos_parse_file_name(std::string_view text, FileControlBlock& fcb, std::size_t& consumed) {
    fcb = FileControlBlock{};
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) ++at;
    if (at < text.size() && std::string_view(":;.,=+").find(text[at]) != std::string_view::npos) ++at;
    while (at < text.size() && is_blank(text[at])) ++at;

    uint8_t status = kParseNoWildcards;
    if (at + 1 < text.size() && text[at + 1] == ':') {
        char letter = fold(text[at]);
        if (letter >= 'A' && letter <= 'Z') {
            fcb.drive = static_cast<uint8_t>(letter - 'A' + 1);
            std::string ignored;
            if (dos_get_current_directory(fcb.drive, ignored) != kDosOk) status = kParseInvalidDrive;
            at += 2;
        }
    }
    bool wild = parse_field(text, at, fcb.name, sizeof fcb.name);
    if (at < text.size() && text[at] == '.') {
        ++at;
        wild = parse_field(text, at, fcb.extension, sizeof fcb.extension) || wild;
    }
    consumed = at;
    if (status == kParseInvalidDrive) return status;
    return wild ? kParseWildcards : kParseNoWildcards;
}
