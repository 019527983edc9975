// The print run: the lines of the scope laid out in pages with a page-number
// header, page breaks at full pages, form feeds and page-break marks, the
// attribute switches turned into the printer's commands, the optional plain
// line drawing, the pause between pages and Esc between lines.
#pragma once

#include <cstdint>
#include <string_view>

#include "image/book.h"

// The last answer to "Continue with next page", offered next time.
extern bool continue_answer;

// The module's start-up: continue_answer is yes.
void printrun_init();

// Prints scope_first..scope_last with the chosen profile and page length;
// `pause` asks before every new page. Ends at the last line, at Esc between
// lines, or at No to the pause question.
void print_run(bool pause);

// Writes the page header: the page number right-aligned in 73 columns, ".",
// then five empty lines.
void print_page_header();

// Sends one character of `line` as the printer wants it, breaking the page
// at a form feed or a counted "~". False when the reader stopped the run at
// the pause question.
bool print_char(uint8_t c, LineNumber line);

// The byte printed for c: the plain ASCII stand-in of the eighteen single
// and double line-drawing characters when alt_line_drawing, else c itself.
uint8_t line_drawing_byte(uint8_t c);

// "  PRINTING (press Esc to cancel)  " on row R in yellow on blue.
void show_printing_banner();

// Sends bytes to the printer device at once; a refused write is not noticed.
void printer_write(std::string_view bytes);
