// The PC's 16 text colours on a host terminal: their RGB values, the colour
// numbers that come nearest on terminals of 8, 16 or 256 colours, and how an
// attribute byte looks there, down to monochrome terminals and the
// monochrome adapter's own attribute rules.
#pragma once

#include <cstdint>

// What the terminal can show.
enum class ColourDepth : uint8_t { mono, colours8, colours16, colours256 };

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

// The RGB value of PC colour 0-15 (the VGA's text palette).
Rgb palette_rgb(uint8_t colour);

// The terminal's colour number for PC colour 0-15: the nearest of the 256
// colours, or the ANSI colour (red and blue swapped against the PC's
// numbering) on 16- and 8-colour terminals; -1 on monochrome ones.
int palette_colour_number(uint8_t colour, ColourDepth depth);

// How one cell looks on the terminal.
struct CellLook {
    uint8_t fore = 7;  // PC colours the terminal shows (0-7 on 8 colours)
    uint8_t back = 0;
    bool bold = false;  // intensity the colours cannot carry
    bool blink = false;
    bool underline = false;
    bool reverse = false;  // monochrome terminals: reverse video
    bool hidden = false;   // the character does not show at all
};

// The look of attribute `attr` with the blink control in the given state
// (bit 7: blink, or bright background when blinking is off). A monochrome
// adapter reads attributes by its own rules (underline, reverse, invisible).
CellLook palette_look(uint8_t attr, bool blinking, bool mono_adapter, ColourDepth depth);
