#include "output/print_setup.h"

#include <cstdio>
#include <string_view>

#include "output/printrun.h"
#include "output/sendfile.h"
#include "platform/console.h"
#include "platform/printer_port.h"
#include "search/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "view/status.h"

// The print set-up owns the chosen family and its profile, the page length
// and the line-drawing option. It checks the printer once, asks its
// questions on the prompt line (the scope question is the output scope's),
// sends the page-length command and hands over to the print run; however
// the run ends, the print ends with it as one job of the printer port.

PrinterProfile printer_profile = {};
bool printer_is_hp = false;
int16_t page_length = kDefaultPageLength;
bool alt_line_drawing = false;

// BIOS printer status bits (int 17h): 80h not busy, 20h out of paper,
// 10h selected, 08h I/O error. Acknowledge (40h) and time-out (01h) are
// not looked at.
constexpr uint8_t kStatusMask = 0xB8;
constexpr uint8_t kStatusReady = 0x90;
constexpr uint8_t kFirstParallelPort = 0;

constexpr uint8_t kBell = 7;
constexpr std::size_t kPageLengthEntryMax = 8;

// The seven slots of each family. PCL: "(s5B"/"(s0B" stroke weight bold and
// medium, "(s1S"/"(s0S" italic and upright, "&dD"/"&d@" fixed underline on
// and off, "&l<n>P" page length in lines. ESC/P: "E"/"F" emphasised,
// "4"/"5" italics, "-" 1/0 underline, "C" <n> page length in lines.
struct ProfileText {
    std::string_view bold_on, bold_off, italic_on, italic_off, underline_on, underline_off, page_length;
};

static constexpr ProfileText kHpProfile = {
    "\x1B(s5B", "\x1B(s0B", "\x1B(s1S", "\x1B(s0S", "\x1B&dD", "\x1B&d@", "\x1B&lP",
};
// ESC "E", ESC "F", ESC "4", ESC "5", ESC "-" 1, ESC "-" 0, ESC "C".
static constexpr ProfileText kEpsonProfile = {
    "\x1B\x45",
    "\x1B\x46",
    "\x1B\x34",
    "\x1B\x35",
    std::string_view("\x1B\x2D\x01", 3),
    std::string_view("\x1B\x2D\x00", 3),
    "\x1B\x43",
};

static bool ask_scope_and_page_length();

void printer_init() {
    printer_profile = PrinterProfile{};
    printer_is_hp = false;
    page_length = kDefaultPageLength;
    alt_line_drawing = false;
}

void load_printer_profile() {
    const ProfileText& p = printer_is_hp ? kHpProfile : kEpsonProfile;
    printer_profile.bold_on = make_pstring<7>(p.bold_on);
    printer_profile.bold_off = make_pstring<7>(p.bold_off);
    printer_profile.italic_on = make_pstring<7>(p.italic_on);
    printer_profile.italic_off = make_pstring<7>(p.italic_off);
    printer_profile.underline_on = make_pstring<7>(p.underline_on);
    printer_profile.underline_off = make_pstring<7>(p.underline_off);
    printer_profile.page_length_template = make_pstring<7>(p.page_length);
    page_length = kDefaultPageLength;
}

PageLengthCommand page_length_command() {
    std::string_view templ = printer_profile.page_length_template.view();
    PageLengthCommand command;
    command.clear();
    if (printer_is_hp) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%d", page_length);
        if (!templ.empty()) command.append(templ.substr(0, templ.size() - 1));
        command.append(digits);
        if (!templ.empty()) command.push(static_cast<uint8_t>(templ.back()));
    } else {
        command.append(templ);
        command.push(static_cast<uint8_t>(page_length));
    }
    return command;
}

bool parse_page_length(const String80& text, int16_t& value) {
    std::size_t i = 0;
    std::size_t n = text.length;
    while (i < n && text.chars[i] == ' ') ++i;
    bool negative = false;
    if (i < n && (text.chars[i] == '+' || text.chars[i] == '-')) {
        negative = text.chars[i] == '-';
        ++i;
    }
    if (i == n) return false;
    int32_t number = 0;
    for (; i < n; ++i) {
        uint8_t c = text.chars[i];
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
        if (number > 32768) return false;
    }
    if (negative) number = -number;
    if (number > 32767) return false;
    value = static_cast<int16_t>(number);
    return true;
}

bool printer_ready() { return (printer_status(kFirstParallelPort) & kStatusMask) == kStatusReady; }

// Scope and page length, asked again until the page length is one from 13
// to 199; false when the reader cancelled either.
static bool ask_scope_and_page_length() {
    for (;;) {
        choose_output_scope();
        if (prompt_exit_key == kKeyEsc) return false;
        char shown[8];
        std::snprintf(shown, sizeof shown, "%d", page_length);
        String80 entry = make_pstring<80>(prompt_text("Printing page length: ", shown).view());
        if (prompt_exit_key == kKeyEsc) return false;
        if (entry.length > kPageLengthEntryMax) entry.length = kPageLengthEntryMax;
        int16_t typed = 0;
        if (!parse_page_length(entry, typed)) {
            page_length = kDefaultPageLength;
            continue;
        }
        page_length = typed;
        if (page_length >= kShortestPage && page_length <= kLongestPage) return true;
    }
}

void print_manuscript() {
    if (!printer_ready()) {
        console_write_char(kBell);
        show_message("Printer not ready");
        draw_status_lines();
        return;
    }
    uint8_t kind = ask_printer_kind();
    if (kind == kChoiceCancelled) return;
    printer_is_hp = kind == 'H';
    load_printer_profile();
    if (!ask_scope_and_page_length()) return;
    draw_status_lines();
    bool pause = false;
    ask_yes_no("Pause after each page", pause);
    ask_yes_no("Use alternative line drawing characters", alt_line_drawing);
    show_printing_banner();
    printer_write(page_length_command().view());
    print_run(pause);
    printer_end_job();
}
