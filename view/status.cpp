/*
 * Builds row 1 and row R from the book header and the view state and writes them in status_attr.
 * draw_status_lines assembles row 1 as the title padded to 64 columns plus a 16-column reminder.
 * It then assembles row R from fixed key names and an output-rights reminder padded to a fixed
 * width, and ends with draw_position. draw_position writes the line figures into blanks left in
 * row R and the current section title into the middle of row 1.
 */
#include "view/status.h"

#include <cstdio>

#include "image/book.h"
#include "platform/console.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/colours.h"
#include "view/view_state.h"

// The title line and the key-help line, both in status_attr and both drawn
// from the view state alone, so any command that wrote over row 1 or row R
// puts them back with draw_status_lines. The position (columns 4 to 13 of
// row R) and the section title (centred in columns 23 to 64 of row 1) are
// refreshed after every key.

static constexpr std::string_view kMenuReminder = " <I>nfo, <M>enu ";
static constexpr std::string_view kInfoReminder = "         <I>nfo ";
static constexpr std::string_view kPrintReminder = "<P>rint, ";
static constexpr std::string_view kFileReminder = "<T>o file,";
static constexpr std::string_view kBothReminder = "<P>rint, <T>o file,";
static constexpr std::string_view kHelpStart = " L: ";
static constexpr std::string_view kArrowSeparator = ", ";
static constexpr std::string_view kHelpKeys = "PgUp/Dn,Hm,End, <F>ind, <R>epeat, ";
static constexpr std::string_view kHelpEnd = " <Q>uit ";
static constexpr uint8_t kArrowUp = 0x18;
static constexpr uint8_t kArrowDown = 0x19;
static constexpr uint8_t kSectionSign = 0x15;
// 64 plus the 16 characters of either reminder gives the 80 columns. pad_to only lengthens, so a
// longer title pushes the reminder right.
static constexpr std::size_t kTitleSpan = 64;
// The length of kBothReminder, so row R keeps one length whatever the output rights.
static constexpr std::size_t kReminderSpan = 19;

static void pad_to(String80& s, std::size_t width);

void draw_status_lines() {
    const BookHeader& h = book->header;

    String80 top;
    top.clear();
    top.append(h.title.view());
    pad_to(top, kTitleSpan);
    top.append(h.section_count > 0 ? kMenuReminder : kInfoReminder);
    put_text(1, 1, status_attr, top.view());

    String80 reminder;
    reminder.clear();
    // Rights 0, or any value above 3, leave 19 blanks.
    switch (h.output_rights) {
        case 1:
            reminder.append(kPrintReminder);
            break;
        case 2:
            reminder.append(kFileReminder);
            break;
        case 3:
            reminder.append(kBothReminder);
            break;
        default:
            break;
    }
    pad_to(reminder, kReminderSpan);

    String80 help;
    help.clear();
    help.append(kHelpStart);
    // The help row totals 80 characters, so write_centred starts it at column 1 and leaves blanks
    // in columns 5..14. The figures of draw_position then fill columns 4..13.
    pad_to(help, kHelpStart.size() + 10);
    help.push(kArrowUp);
    help.push('/');
    help.push(kArrowDown);
    help.append(kArrowSeparator);
    help.append(kHelpKeys);
    help.append(reminder.view());
    help.append(kHelpEnd);
    write_centred(1, 80, screen_rows, status_attr, help.view());

    draw_position();
}

void draw_position() {
    const BookHeader& h = book->header;
    // The line on row R-1: with 25 rows and lines_above 0 this is 23, lowered to line_count for a
    // short book.
    unsigned last = lines_above + screen_rows - 2u;
    if (last > line_count) last = line_count;
    // Nearest whole per cent, a half rounding up.
    unsigned percent = line_count == 0 ? 0 : (last * 200u + line_count) / (2u * line_count);
    char figures[24];
    std::snprintf(figures, sizeof figures, "%5u%4u%%", last, percent);
    put_text(4, screen_rows, status_attr, figures);

    if (h.section_count == 0) return;
    std::size_t count = h.section_count < kMaxSectionTitles ? h.section_count : kMaxSectionTitles;
    // The result indexes the titles with s - 1, so it counts from 1.
    std::size_t s = section_holding(h, top_line, count);
    String80 title;
    title.clear();
    title.push(kSectionSign);
    title.push('-');
    title.append(h.section_titles[s - 1].view());
    // pad_section_titles gives every title one length, so a new title covers the old one
    // completely.
    write_centred(23, 64, 1, status_attr, title.view());
}

void write_centred(uint8_t x1, uint8_t x2, uint8_t row, uint8_t attr, std::string_view text) {
    int span = x2 - x1 + 1;
    int n = static_cast<int>(text.size());
    // With span 42 and 20 characters the text starts at 23 + 11 = 34. Text wider than the span
    // starts at x1 and runs past x2.
    int col = n < span ? x1 + (span - n) / 2 : x1;
    put_text(static_cast<uint8_t>(col), row, attr, text);
}

void write_prompt(std::string_view text) {
    uint8_t c = cursor_column();
    uint8_t r = cursor_row();
    put_text(c, r, console_attr, text);
    move_cursor(static_cast<uint8_t>(c + text.size()), r);
}

void use_text_attr() { console_attr = text_attr; }

static void pad_to(String80& s, std::size_t width) {
    while (s.length < width) s.push(' ');
}
