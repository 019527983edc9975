#include "view/colours.h"

#include <string>

#include "image/book.h"
#include "platform/runtime.h"
#include "toolkit/screen.h"

// The viewer's attribute variables and the colour scheme table. A colour
// display takes its scheme from the book header, a monochrome one scheme 0;
// one command-line parameter 0..18 overrides either. The colour-cycling key
// steps the header byte and calls apply_colour_scheme and set_dialog_attr.

uint8_t text_attr = 0x07;
uint8_t highlight_attr = 0x0E;
uint8_t status_attr = 0x70;
uint8_t dialog_attr = 0x1F;
uint8_t find_attr = 0x30;
uint8_t draw_attr = 0x07;

struct SchemeAttrs {
    uint8_t text, highlight, status;
};

// Attribute bytes: background * 16 + foreground; bit 7 a bright background
// (blinking is off while the viewer runs).
static constexpr SchemeAttrs kSchemes[kLastColourScheme + 1] = {
    //  text  highlight status
    {0x07, 0x0E, 0x70},  //  0 grey on black, yellow; black on grey
    {0x07, 0x0C, 0x80},  //  1 grey on black, light red; black on dark grey
    {0x07, 0x0C, 0x40},  //  2 grey on black, light red; black on red
    {0x07, 0x0E, 0x80},  //  3 grey on black, yellow; black on dark grey
    {0x07, 0x0F, 0x1E},  //  4 grey on black, white; yellow on blue
    {0x0F, 0x0E, 0x4F},  //  5 white on black, yellow; white on red
    {0x02, 0x03, 0x80},  //  6 green on black, cyan; black on dark grey
    {0x0E, 0x0F, 0x1F},  //  7 yellow on black, white; white on blue
    {0x03, 0x0F, 0x90},  //  8 cyan on black, white; black on light blue
    {0x03, 0x0F, 0x30},  //  9 cyan on black, white; black on cyan
    {0x1F, 0x1E, 0x90},  // 10 white on blue, yellow; black on light blue
    {0x1F, 0x1E, 0x70},  // 11 white on blue, yellow; black on grey
    {0x1F, 0x1E, 0x30},  // 12 white on blue, yellow; black on cyan
    {0x1E, 0x1F, 0x70},  // 13 yellow on blue, white; black on grey
    {0x1A, 0x1F, 0x90},  // 14 light green on blue, white; black on light blue
    {0x9F, 0x9E, 0x70},  // 15 white on light blue, yellow; black on grey
    {0x5E, 0x5F, 0x40},  // 16 yellow on magenta, white; black on red
    {0x8F, 0x8E, 0x70},  // 17 white on dark grey, yellow; black on grey
    {0x6E, 0x6F, 0x40},  // 18 yellow on brown, white; black on red
};

static constexpr uint8_t kDialogOnBlack = 0x0F;
static constexpr uint8_t kDialogOnBlue = 0x1F;
static constexpr std::size_t kParamDigits = 6;

static bool read_scheme_number(const std::string& param, ColourScheme& scheme);

void apply_colour_scheme(ColourScheme scheme) {
    const SchemeAttrs& s = kSchemes[scheme > kLastColourScheme ? kLastColourScheme : scheme];
    text_attr = s.text;
    highlight_attr = s.highlight;
    status_attr = s.status;
}

void set_dialog_attr() {
    uint8_t scheme = book->header.colour_scheme;
    dialog_attr = (scheme == 4 || scheme == 7) ? kDialogOnBlack : kDialogOnBlue;
}

bool init_colours() {
    apply_colour_scheme(is_colour_display() ? book->header.colour_scheme : 0);
    if (param_count() != 1) return true;
    ColourScheme scheme = 0;
    if (!read_scheme_number(param_str(1).substr(0, kParamDigits), scheme)) return false;
    apply_colour_scheme(scheme);
    return true;
}

// A whole number in decimal: an optional sign, then digits only. Values
// outside 0..18 are refused, leading zeros are fine.
static bool read_scheme_number(const std::string& param, ColourScheme& scheme) {
    std::size_t i = 0;
    bool negative = false;
    if (i < param.size() && (param[i] == '+' || param[i] == '-')) negative = param[i++] == '-';
    if (i == param.size()) return false;
    long value = 0;
    for (; i < param.size(); ++i) {
        if (param[i] < '0' || param[i] > '9') return false;
        value = value * 10 + (param[i] - '0');
    }
    if (negative) value = -value;
    if (value < 0 || value > kLastColourScheme) return false;
    scheme = static_cast<ColourScheme>(value);
    return true;
}

