// The run-time library's text file for writing: one file at a time, opened
// by name (a DOS name, a device such as "LPT1" or "NUL", or a host path),
// characters collected in a 1024-byte buffer that goes to the file when it
// is full and at the close. Every operation records its outcome; the caller
// learns it with text_file_result, which also clears it, so that each check
// reports the operations since the last one.
//
// A file is written in the text form of the machine the program runs on:
// the PC's (code page 437 bytes, CR LF) or the host's (each character in
// UTF-8 by its glyph in the code page, the host's line end). The host
// back-end settles it at start-up; a device (the printer, NUL) always gets
// the PC's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"

constexpr std::size_t kTextFileBufferSize = 1024;

enum class TextForm : uint8_t {
    pc,         // code page 437 bytes, CR LF
    utf8_lf,    // UTF-8, LF (Linux)
    utf8_crlf,  // UTF-8, CR LF (Windows)
};

// The form that a setting names (OCTAVO_TEXT): "pc", "utf-8", or none
// (nullptr or empty), when the locale decides: a UTF-8 locale gets
// `host_form` (the host's UTF-8 form, which "utf-8" names too), any other
// the PC's. False for any other setting.
bool text_form_choose(const char* setting, bool utf8_locale, TextForm host_form, TextForm& form);
// The form of the files written from now on (the PC's until set). It
// outlasts text_file_start.
void text_file_set_form(TextForm form);
TextForm text_file_form();

// The host's spelling of a file name typed in PC characters: UTF-8.
std::string text_file_host_name(std::string_view name);

// Start-up: no file open, no outcome pending.
void text_file_start();

// Creates the file, or truncates it when it exists (a file already open is
// closed first). Any outcome still pending is dropped and this one recorded.
DosResult text_file_rewrite(std::string_view name);
// Puts one character into the buffer, writing the buffer out when full.
void text_file_write_char(uint8_t c);
// Writes the line end: CR LF, or LF in the UTF-8 form on Linux.
void text_file_write_line_end();
// Writes out what the buffer holds and closes the file.
void text_file_close();
// True while a file is open.
bool text_file_is_open();

// The DOS error of the first failed operation since the last call (39 for
// a full disk), or 0; clears it.
DosResult text_file_result();
