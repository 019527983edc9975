// Output scope and send to file: the question that chooses the whole
// manuscript, the section on screen or the screen's lines (asked before a
// print too), and the copy of those lines into a text file, with the margin
// in front, the highlight switches as angle brackets, in the text form of
// the machine (platform/text_file.h).
#pragma once

#include <cstdint>

#include "platform/pstring.h"

// The name given at the last file prompt, offered again; empty at start-up.
extern String255 send_file_name;
// True when the file operation that check_io examined last failed.
extern bool io_failed;

// The module's start-up: no file name, no failure.
void sendfile_init();

// Asks whole / section / screen and sets scope_first and scope_last;
// prompt_exit_key is 27 when the reader cancelled (scope unchanged), else 0.
void choose_output_scope();

// T: asks the scope and the file name, overwrites only when allowed, and
// writes the scope's lines; Esc between lines deletes the file when the
// name gives a plain file directly (never a device, a pipe or a link).
void send_to_file();

// Records in io_failed whether the last file operation failed, and clears
// that failure.
void check_io();

// Marks the byte written to the file for c: kFileDropsChar for nothing.
constexpr int kFileDropsChar = -1;
// The byte written to the file for the line byte c, or kFileDropsChar.
int file_byte(uint8_t c);
