#include "platform/palette.h"

// The PC text palette and its translation to terminal colours. Attribute
// byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink or bright
// background. Colour numbers: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 light grey, 8-15 their bright forms.

namespace {

// clang-format off
constexpr Rgb kPcRgb[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// Nearest entries of the 256-colour terminal palette: 16-231 are the 6x6x6
// cube (levels 0, 95, 135, 175, 215, 255), 232-255 the grey ramp (8 + 10n).
// AAh lies nearest level 175, 55h nearest 95; the two greys fit the ramp best.
constexpr int kNearest256[16] = {
     16,  19,  34,  37, 124, 127, 130, 248,
    240,  63,  83,  87, 203, 207, 227, 231,
};
// clang-format on

// ANSI colour numbers count red as 1 and blue as 4; the PC the other way.
int ansi_colour(uint8_t colour) { return (colour & 0x0A) | ((colour & 1) << 2) | ((colour & 4) >> 2); }

int luminance(uint8_t colour) {
    const Rgb& c = kPcRgb[colour & 15];
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// The monochrome adapter knows only normal, bright, underlined, reverse and
// invisible cells; it reads the colour bits by these rules. Black on a
// bright background (80h with blinking off) shows as reverse video, so that
// a title line in that attribute stays readable.
void apply_mono_adapter(uint8_t attr, CellLook& look) {
    bool bright = (attr & 0x08) != 0;
    switch (attr & 0x77) {
        case 0x00:
            if (!bright && look.back >= 8) {
                look.fore = 0;
                look.back = 7;
                break;
            }
            look.fore = 0;
            look.back = 0;
            look.hidden = true;
            break;
        case 0x70:
            look.fore = 0;
            look.back = look.back >= 8 ? 15 : 7;
            break;
        default:
            look.fore = bright ? 15 : 7;
            look.back = 0;
            look.underline = (attr & 0x07) == 1;
            break;
    }
}

bool dark(uint8_t colour) { return luminance(colour) < 110; }

// Eight colours: a bright background shows as its dim form, a bright
// foreground as bold. Where that leaves the text in the colour of its
// background, the colour that was dimmed gives way to black or light grey,
// whichever stands out from the other: black on dark grey becomes black on
// light grey (the terminal's reverse video), light blue on blue and yellow
// on brown light grey on blue and on brown (not bold, so that white on the
// same background still differs).
void dim_to_eight_colours(CellLook& look) {
    bool clash = !look.hidden && (look.fore & 7) == (look.back & 7);
    look.bold = look.fore >= 8;
    if (clash && look.back >= 8) {
        look.back = dark(look.fore & 7) ? 7 : 0;
    } else if (clash) {
        look.bold = false;
        look.fore = dark(look.back) ? 7 : 0;
    }
    look.fore &= 7;
    look.back &= 7;
}

// Foregrounds that a terminal without colours underlines: the yellows, the
// cyans and light green, which the colour schemes set beside white, grey or
// green for text and highlight.
bool marked_foreground(uint8_t colour) {
    switch (colour) {
        case 3:
        case 6:
        case 10:
        case 11:
        case 14:
            return true;
        default:
            return false;
    }
}

// A red, magenta or brown background, which a terminal without colours can
// only show as reverse video like a blue one: the underline rule is turned
// over on it, so that white on red and white on blue still differ.
bool warm_background(uint8_t colour) {
    uint8_t dim = colour & 7;
    return dim == 4 || dim == 5 || dim == 6;
}

// No colours: any background but black is reverse video, a bright
// foreground (not dark grey) bold, and the underline tells apart the
// colours that would otherwise look alike. Bit 7 counts as a bright
// background here even while it blinks, so that black text on it still
// shows. The monochrome adapter keeps its own invisible cells and its
// underline for blue on black.
void to_no_colours(uint8_t attr, bool mono_adapter, CellLook& look) {
    uint8_t fore = attr & 0x0F;
    uint8_t back = attr >> 4;
    look.fore = 7;
    look.back = 0;
    if (fore == back || (mono_adapter && (attr & 0x77) == 0 && back == 0)) {
        look.hidden = true;
        return;
    }
    look.reverse = back != 0;
    look.bold = fore >= 9;
    look.underline = marked_foreground(fore) != warm_background(back);
    if (mono_adapter && (fore & 7) == 1 && back == 0) look.underline = true;
}

}  // namespace

Rgb palette_rgb(uint8_t colour) { return kPcRgb[colour & 15]; }

int palette_colour_number(uint8_t colour, ColourDepth depth) {
    colour &= 15;
    switch (depth) {
        case ColourDepth::colours256:
            return kNearest256[colour];
        case ColourDepth::colours16:
            return ansi_colour(colour);
        case ColourDepth::colours8:
            return ansi_colour(colour & 7);
        case ColourDepth::mono:
            break;
    }
    return -1;
}

CellLook palette_look(uint8_t attr, bool blinking, bool mono_adapter, ColourDepth depth) {
    CellLook look;
    look.fore = attr & 0x0F;
    look.back = (attr >> 4) & 0x07;
    if (attr & 0x80) {
        if (blinking) {
            look.blink = true;
        } else {
            look.back |= 0x08;
        }
    }
    if (depth == ColourDepth::mono) {
        to_no_colours(attr, mono_adapter, look);
        return look;
    }
    if (mono_adapter) apply_mono_adapter(attr, look);
    if (look.fore == look.back) look.hidden = true;
    if (depth == ColourDepth::colours8) dim_to_eight_colours(look);
    return look;
}
