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
// invisible cells; it reads the colour bits by these rules.
void apply_mono_adapter(uint8_t attr, CellLook& look) {
    bool bright = (attr & 0x08) != 0;
    switch (attr & 0x77) {
        case 0x00:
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
    if (mono_adapter) apply_mono_adapter(attr, look);
    if (look.fore == look.back) look.hidden = true;

    switch (depth) {
        case ColourDepth::colours256:
        case ColourDepth::colours16:
            break;
        case ColourDepth::colours8:
            look.bold = look.fore >= 8;
            look.fore &= 7;
            look.back &= 7;
            break;
        case ColourDepth::mono:
            // Light on dark is the terminal's normal video, dark on light its
            // reverse video; a bright foreground (not dark grey) shows as bold.
            look.reverse = luminance(look.back) > luminance(look.fore);
            look.bold = !look.reverse && look.fore > 8;
            look.fore = 7;
            look.back = 0;
            break;
    }
    return look;
}
