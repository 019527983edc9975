// The PC palette on terminals: nearest 256-colour entries, ANSI numbering,
// and how attributes look with blinking on and off, on 8-colour and
// monochrome terminals and with the monochrome adapter's rules.
#include "platform/palette.h"

#include <gtest/gtest.h>

namespace {

// The 256-colour terminal palette's RGB for entries 16-255.
Rgb xterm_rgb(int n) {
    if (n >= 232) {
        uint8_t v = static_cast<uint8_t>(8 + 10 * (n - 232));
        return {v, v, v};
    }
    static const uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    n -= 16;
    return {levels[n / 36], levels[(n / 6) % 6], levels[n % 6]};
}

int distance(Rgb a, Rgb b) {
    int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

TEST(Palette, TwoHundredFiftySixColoursAreTheNearest) {
    for (uint8_t c = 0; c < 16; ++c) {
        int best = 16;
        for (int n = 16; n < 256; ++n)
            if (distance(xterm_rgb(n), palette_rgb(c)) < distance(xterm_rgb(best), palette_rgb(c))) best = n;
        EXPECT_EQ(palette_colour_number(c, ColourDepth::colours256), best) << int(c);
    }
}

TEST(Palette, AnsiNumbersSwapRedAndBlue) {
    const int ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (uint8_t c = 0; c < 16; ++c) {
        EXPECT_EQ(palette_colour_number(c, ColourDepth::colours16), ansi[c]) << int(c);
        EXPECT_EQ(palette_colour_number(c, ColourDepth::colours8), ansi[c & 7]) << int(c);
        EXPECT_EQ(palette_colour_number(c, ColourDepth::mono), -1);
    }
    EXPECT_EQ(palette_rgb(6).g, 0x55);  // brown, not dark yellow
}

struct LookCase {
    uint8_t attr;
    bool blinking;
    bool mono_adapter;
    ColourDepth depth;
    uint8_t fore, back;
    bool bold, blink, underline, reverse, hidden;
};

TEST(Palette, AttributeLooks) {
    using D = ColourDepth;
    const LookCase cases[] = {
        // attr blink  mda    depth           fore back bold   blink  under  rev    hidden
        {0x1F, false, false, D::colours256, 15, 1, false, false, false, false, false},
        {0x9F, false, false, D::colours16, 15, 9, false, false, false, false, false},  // bright background
        {0x9F, true, false, D::colours16, 15, 1, false, true, false, false, false},    // blinking
        {0xF0, false, false, D::colours256, 0, 15, false, false, false, false, false},
        {0x1E, false, false, D::colours8, 6, 1, true, false, false, false, false},  // yellow: brown + bold
        {0xCF, false, false, D::colours8, 7, 4, true, false, false, false, false},  // bright back drops
        {0x77, false, false, D::colours16, 7, 7, false, false, false, false, true},
        {0x07, false, false, D::mono, 7, 0, false, false, false, false, false},
        {0x0F, false, false, D::mono, 7, 0, true, false, false, false, false},
        {0x70, false, false, D::mono, 7, 0, false, false, false, true, false},
        {0x30, false, false, D::mono, 7, 0, false, false, false, true, false},   // black on cyan
        {0x1F, false, false, D::mono, 7, 0, true, false, false, true, false},    // white on blue
        {0x4F, false, false, D::mono, 7, 0, true, false, true, true, false},     // white on red: underlined too
        {0x0E, false, false, D::mono, 7, 0, true, false, true, false, false},    // yellow: bold, underlined
        {0x80, false, false, D::mono, 7, 0, false, false, false, true, false},   // black on dark grey
        {0x80, true, false, D::mono, 7, 0, false, true, false, true, false},     // blinking: still shows
        {0x08, false, false, D::mono, 7, 0, false, false, false, false, false},  // dark grey: no bold
        // Eight colours: a bright background dims; where the text would
        // vanish into it, the dimmed side gives way.
        {0x80, false, false, D::colours8, 0, 7, false, false, false, false, false},
        {0x91, false, false, D::colours8, 1, 7, false, false, false, false, false},
        {0x19, false, false, D::colours8, 7, 1, false, false, false, false, false},
        {0x6E, false, false, D::colours8, 7, 6, false, false, false, false, false},
        {0x6F, false, false, D::colours8, 7, 6, true, false, false, false, false},
        {0x08, false, false, D::colours8, 7, 0, false, false, false, false, false},
        {0xF7, false, false, D::colours8, 7, 0, false, false, false, false, false},
        {0x88, false, false, D::colours8, 0, 0, true, false, false, false, true},
        // The monochrome adapter's own rules.
        {0x01, false, true, D::colours256, 7, 0, false, false, true, false, false},
        {0x09, false, true, D::colours256, 15, 0, false, false, true, false, false},
        {0x70, false, true, D::colours256, 0, 7, false, false, false, false, false},
        {0x00, false, true, D::colours256, 0, 0, false, false, false, false, true},
        {0x88, true, true, D::colours256, 0, 0, false, true, false, false, true},
        {0x1F, false, true, D::colours256, 15, 0, false, false, false, false, false},
        {0x70, false, true, D::mono, 7, 0, false, false, false, true, false},
        {0x0F, false, true, D::mono, 7, 0, true, false, false, false, false},
        {0x01, false, true, D::mono, 7, 0, false, false, true, false, false},
        {0x08, false, true, D::mono, 7, 0, false, false, false, false, true},
        {0x80, false, true, D::mono, 7, 0, false, false, false, true, false},
        {0x80, true, true, D::mono, 7, 0, false, true, false, true, false},
        {0x80, false, true, D::colours256, 0, 7, false, false, false, false, false},
        {0x80, true, true, D::colours256, 0, 0, false, true, false, false, true},
    };
    for (const auto& c : cases) {
        CellLook l = palette_look(c.attr, c.blinking, c.mono_adapter, c.depth);
        SCOPED_TRACE(testing::Message() << std::hex << "attr " << int(c.attr) << " blinking " << c.blinking << " mda "
                                        << c.mono_adapter << " depth " << int(c.depth));
        EXPECT_EQ(l.fore, c.fore);
        EXPECT_EQ(l.back, c.back);
        EXPECT_EQ(l.bold, c.bold);
        EXPECT_EQ(l.blink, c.blink);
        EXPECT_EQ(l.underline, c.underline);
        EXPECT_EQ(l.reverse, c.reverse);
        EXPECT_EQ(l.hidden, c.hidden);
    }
}

}  // namespace
