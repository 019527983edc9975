// Printer profiles and the print set-up: the two printer families and their
// command strings, the page length, the line-drawing option, the readiness
// test of the first parallel port and the questions asked before a print.
#pragma once

#include <cstdint>

#include "platform/pstring.h"

// The command strings of one printer family, each at most seven bytes.
struct PrinterProfile {
    PString<7> bold_on = {};
    PString<7> bold_off = {};
    PString<7> italic_on = {};
    PString<7> italic_off = {};
    PString<7> underline_on = {};
    PString<7> underline_off = {};
    PString<7> page_length_template = {};
};

// The page-length command as sent: at most ESC "&l", three digits and "P".
using PageLengthCommand = PString<16>;

constexpr int16_t kDefaultPageLength = 66;
constexpr int16_t kShortestPage = 13;
constexpr int16_t kLongestPage = 199;

// The profile of the family chosen at the last print.
extern PrinterProfile printer_profile;
// The last answer to the printer question: HP laser when true, else Epson.
extern bool printer_is_hp;
// Lines per printed page, 13 to 199 once a print has been set up.
extern int16_t page_length;
// Replace the line-drawing characters by "+", "-" and "|"; remembered.
extern bool alt_line_drawing;

// The module's start-up: Epson, 66 lines, line drawing kept.
void printer_init();

// Fills printer_profile for printer_is_hp and sets page_length to 66.
void load_printer_profile();

// The page-length command for page_length from the profile's template:
// HP ESC "&l" digits "P", Epson ESC "C" and one byte.
PageLengthCommand page_length_command();

// Parses a typed page length: leading blanks, an optional sign, decimal
// digits, a signed 16-bit value. False when the text is not such a number.
bool parse_page_length(const String80& text, int16_t& value);

// True when the first parallel port reports "not busy, paper, selected,
// no error".
bool printer_ready();

// P: checks the printer, asks the family, the scope, the page length, the
// pause and line-drawing options, sends the page length and prints; the
// print is one job of the printer port, ended with the run.
void print_manuscript();
