// The run-time library's text file for writing: one file at a time, opened
// by name (a DOS name, a device such as "LPT1" or "NUL", or a host path),
// characters collected in a 1024-byte buffer that goes to the file when it
// is full and at the close. Every operation records its outcome; the caller
// learns it with text_file_result, which also clears it, so that each check
// reports the operations since the last one.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_errors.h"

constexpr std::size_t kTextFileBufferSize = 1024;

// Start-up: no file open, no outcome pending.
void text_file_start();

// Creates the file, or truncates it when it exists (a file already open is
// closed first). Any outcome still pending is dropped and this one recorded.
DosResult text_file_rewrite(std::string_view name);
// Puts one character into the buffer, writing the buffer out when full.
void text_file_write_char(uint8_t c);
// Writes the line end, CR LF.
void text_file_write_line_end();
// Writes out what the buffer holds and closes the file.
void text_file_close();
// True while a file is open.
bool text_file_is_open();

// The DOS error of the first failed operation since the last call (39 for
// a full disk), or 0; clears it.
DosResult text_file_result();
