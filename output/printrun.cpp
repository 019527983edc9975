#include "output/printrun.h"

#include <cstdio>
#include <string>

#include "image/book.h"
#include "output/print_setup.h"
#include "platform/dos_files.h"
#include "platform/printer_device.h"
#include "platform/printer_port.h"
#include "search/dialogs.h"
#include "search/find.h"
#include "toolkit/keys.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "view/status.h"
#include "view/view_state.h"

// The print run owns the state of one run (page number, text lines on the
// page, the pause option) and continue_answer, which outlives it. The set-up
// (output/print_setup.cpp) has chosen the profile, the page length and the
// options and sent the page-length command; every byte goes from here to
// the printer device, and a refused write is simply lost.

bool continue_answer = true;

// The run in progress.
struct PrintRunState {
    uint16_t page_number = 1;    // printed in the next page header
    uint16_t lines_on_page = 0;  // text lines finished on this page
    bool pause = false;          // ask before every new page
};

static PrintRunState run = {};

// A page is P lines: a six-line header, P - 12 text lines and six more
// lines: empty ones (HP), or the rest of the sheet after a form feed (Epson).
constexpr int kHeaderLines = 6;
constexpr int kFooterLines = 6;
constexpr int kPageNumberWidth = 73;

// The attribute-switch bytes and the profile commands that replace them.
struct AttributeCommand {
    uint8_t byte;
    PString<7> PrinterProfile::*slot;
};

static constexpr AttributeCommand kAttributeCommands[] = {
    {kBoldOn, &PrinterProfile::bold_on},           {kBoldOff, &PrinterProfile::bold_off},
    {kItalicOn, &PrinterProfile::italic_on},       {kItalicOff, &PrinterProfile::italic_off},
    {kUnderlineOn, &PrinterProfile::underline_on}, {kUnderlineOff, &PrinterProfile::underline_off},
};

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kBanner = "  PRINTING (press Esc to cancel)  ";
constexpr uint8_t kBannerFore = 14;  // yellow
constexpr uint8_t kBannerBack = 1;   // blue

// The code page 437 line-drawing characters that have a plain stand-in.
// Only these eighteen: the T-pieces pointing up and down (C1h, C2h), the
// mixed single/double pieces and the blocks are printed as they are.
struct PlainStandIn {
    uint8_t box;
    uint8_t plain;
};

static constexpr PlainStandIn kPlainLineDrawing[] = {
    {0xC4, '-'},  // single horizontal
    {0xCD, '-'},  // double horizontal
    {0xB3, '|'},  // single vertical
    {0xBA, '|'},  // double vertical
    {0xDA, '+'},  // single top left
    {0xBF, '+'},  // single top right
    {0xC0, '+'},  // single bottom left
    {0xD9, '+'},  // single bottom right
    {0xC3, '+'},  // single T pointing right (left side)
    {0xB4, '+'},  // single T pointing left (right side)
    {0xC5, '+'},  // single crossing
    {0xC9, '+'},  // double top left
    {0xBB, '+'},  // double top right
    {0xC8, '+'},  // double bottom left
    {0xBC, '+'},  // double bottom right
    {0xCC, '+'},  // double T pointing right (left side)
    {0xB9, '+'},  // double T pointing left (right side)
    {0xCE, '+'},  // double crossing
};

static bool new_page();
static bool page_break();
static bool mark_is_ignored(LineNumber line);
static void end_full_page();

void printrun_init() {
    continue_answer = true;
    run = PrintRunState{};
}

void printer_write(std::string_view bytes) {
    if (bytes.empty()) return;
    std::size_t done = 0;
    dos_write(printer_handle(), bytes.data(), bytes.size(), done);
}

void show_printing_banner() { put_text(1, screen_rows, make_attr(kBannerFore, kBannerBack), kBanner); }

void print_page_header() {
    char number[kPageNumberWidth + 2];
    std::snprintf(number, sizeof number, "%*u.", kPageNumberWidth, static_cast<unsigned>(run.page_number));
    std::string header = number;
    for (int i = 0; i < kHeaderLines; ++i) header += kCrLf;
    printer_write(header);
}

uint8_t line_drawing_byte(uint8_t c) {
    if (!alt_line_drawing) return c;
    for (const PlainStandIn& s : kPlainLineDrawing)
        if (s.box == c) return s.plain;
    return c;
}

// The steps of every new page: the number, the pause question (No ends the
// run: false), the header.
static bool new_page() {
    ++run.page_number;
    if (run.pause) {
        ask_yes_no("Continue with next page", continue_answer);
        if (!continue_answer) return false;
        show_printing_banner();
    }
    print_page_header();
    run.lines_on_page = 0;
    return true;
}

// A form feed in the text, or a counted "~": a form feed for either family.
static bool page_break() {
    printer_write(std::string_view("\f", 1));
    return new_page();
}

// A "~" breaks no page in the line just before the first section starts,
// nor before a text line has been finished on the page.
static bool mark_is_ignored(LineNumber line) {
    return static_cast<int>(line) + 1 == book->header.section_starts[0] || run.lines_on_page == 0;
}

bool print_char(uint8_t c, LineNumber line) {
    for (const AttributeCommand& a : kAttributeCommands) {
        if (a.byte == c) {
            printer_write((printer_profile.*a.slot).view());
            return true;
        }
    }
    if (c == kLineEnd) {
        printer_write(kCrLf);
        return true;
    }
    if (c == kFormFeed) return page_break();
    if (c == kPageBreakMark) return mark_is_ignored(line) || page_break();
    char byte = static_cast<char>(line_drawing_byte(c));
    printer_write(std::string_view(&byte, 1));
    return true;
}

// HP ends a full page with six empty lines, Epson with a form feed.
static void end_full_page() {
    if (printer_is_hp) {
        std::string lines;
        for (int i = 0; i < kFooterLines; ++i) lines += kCrLf;
        printer_write(lines);
    } else {
        printer_write(std::string_view("\f", 1));
    }
}

void print_run(bool pause) {
    run = PrintRunState{};
    run.pause = pause;
    print_page_header();
    const int text_lines = page_length - kHeaderLines - kFooterLines;
    for (uint32_t l = scope_first; l <= scope_last; ++l) {
        LineNumber line = static_cast<LineNumber>(l);
        if (key_waiting() && read_key() == kKeyEsc) {
            draw_status_lines();
            return;
        }
        if (run.lines_on_page == text_lines) {
            end_full_page();
            if (!new_page()) return;
        }
        line_buffer = fetch_line(line, true);
        if (is_screen_only_line(line_buffer.view())) continue;
        String255 text = make_pstring<255>(margin_text.view());
        text.append(line_buffer.view());
        line_buffer = text;
        for (std::size_t i = 0; i < line_buffer.length; ++i)
            if (!print_char(line_buffer.chars[i], line)) return;
        if (!print_char(kLineEnd, line)) return;
        ++run.lines_on_page;
    }
    std::string fill;
    for (int k = run.lines_on_page + 1; k <= page_length - kFooterLines; ++k) fill += kCrLf;
    printer_write(fill);
    draw_status_lines();
}
