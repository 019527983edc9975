// The code page 437 glyph table: control-byte glyphs, agreement with the
// system's converter for 80h-FFh, the reverse look-up and the ASCII stand-ins.
#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>

namespace {

// Each byte is checked against the glyph the table gives it: 0x00 shows as a space, the control
// bytes 0x01 to 0x1F and 0x7F show pictures rather than control characters, and a plain ASCII byte
// such as 0x41 stands for itself.
TEST(Cp437, ControlBytesShowTheirGlyphs) {
    const struct {
        uint8_t byte;
        char32_t glyph;
    } cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x03, U'♥'}, {0x07, U'•'}, {0x0D, U'♪'}, {0x10, U'►'}, {0x14, U'¶'},
        {0x15, U'§'}, {0x18, U'↑'}, {0x19, U'↓'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'},
        {0xAE, U'«'}, {0xAF, U'»'}, {0xB0, U'░'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xDB, U'█'},
        {0xDA, U'┌'}, {0xD9, U'┘'}, {0xFE, U'■'}, {0x41, U'A'},
    };
    for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << std::hex << int(c.byte);
}

// The system converter knows the upper half; it maps the control bytes to
// control characters, which the table must not do.
TEST(Cp437, UpperHalfAgreesWithSystemConverter) {
    // iconv converts CP437 into UTF-32LE, and each result is read into a uint32_t so it can be
    // compared with the table's char32_t.
    iconv_t cd = iconv_open("UTF-32LE", "CP437");
    // iconv_open returns (iconv_t)-1 when the C library cannot do the conversion, and the test is
    // then skipped rather than failed.
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "the C library has no CP437 converter";
    for (int b = 0x80; b <= 0xFF; ++b) {
        char in = static_cast<char>(b);
        uint32_t out = 0;
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(&out);
        // One input byte and four output bytes allow exactly one code point per call; a return of
        // (size_t)-1 means the byte could not be converted.
        size_t inleft = 1, outleft = sizeof out;
        ASSERT_NE(iconv(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1)) << b;
        EXPECT_EQ(static_cast<uint32_t>(cp437_to_unicode(static_cast<uint8_t>(b))), out) << std::hex << b;
    }
    iconv_close(cd);
    // A result of 0xA0 or above lies past both the C0 and C1 control ranges, so no control byte
    // may map into either.
    for (int b = 0x01; b < 0x20; ++b) EXPECT_GE(cp437_to_unicode(static_cast<uint8_t>(b)), 0xA0u) << b;
}

TEST(Cp437, EveryGlyphIsDistinctAndMapsBack) {
    for (int b = 1; b < 256; ++b) {
        // The loop starts at 1 because byte 0 also shows as a space, like 0x20; bytes 0x20 and
        // 0xFF, the blanks, are skipped.
        if (b == 0x20 || b == 0xFF) continue;  // the blanks
        uint8_t back = 0;
        ASSERT_TRUE(cp437_from_unicode(cp437_to_unicode(static_cast<uint8_t>(b)), back)) << b;
        EXPECT_EQ(back, b);
    }
    uint8_t byte = 0;
    // '€' has no CP437 byte, and U+0001 is a control character that the table never produces, so
    // both reverse look-ups fail.
    EXPECT_FALSE(cp437_from_unicode(U'€', byte));
    EXPECT_FALSE(cp437_from_unicode(U'\x01', byte));
}

TEST(Cp437, AsciiStandInsArePrintable) {
    for (int b = 0; b < 256; ++b) {
        char c = cp437_to_ascii(static_cast<uint8_t>(b));
        // Every byte, including the controls and the upper half, must get a printable ASCII
        // character, and printable ASCII bytes must stand for themselves.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(c, b);
        }
    }
    EXPECT_EQ(cp437_to_ascii(0x82), 'e');  // é
    EXPECT_EQ(cp437_to_ascii(0xC4), '-');  // ─
    EXPECT_EQ(cp437_to_ascii(0xB3), '|');  // │
    EXPECT_EQ(cp437_to_ascii(0xDB), '#');  // █
}

}  // namespace
