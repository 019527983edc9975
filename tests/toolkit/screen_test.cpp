// Screen output on the emulated adapters: display detection, attribute
// bytes, direct writes, frames, panels and centred text, and the retrace
// wait on a CGA.
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ports.h"
#include "platform/video.h"
#include "tests/support/machine.h"

namespace {

// Boots the emulated machine and initialises only the screen module, not the regions.
void start(AdapterType adapter = AdapterType::vga, int rows = 25) {
    start_machine(adapter, rows);
    screen_init();
}

// Characters of row `row` from column `from` to column `to`.
std::string cells(int row, int from, int to) { return headless_row(row).substr(from - 1, to - from + 1); }

TEST(MakeAttr, PacksBackgroundAndForegroundWithoutClamping) {
    struct Case {
        uint8_t fore, back, attr;
    } cases[] = {
        {15, 1, 0x1F}, {0, 3, 0x30}, {0, 7, 0x70},
        {14, 0, 0x0E}, {7, 8, 0x87}, {17, 0, 0x11},  // a foreground above 15 spills into the background bits
        {0, 16, 0x00},                               // background bits above bit 7 are lost
    };
    // make_attr packs back << 4 | fore into one byte. So (7,8) gives 0x87, and (17,0) gives 0x11
    // because 17 sets bit 4. (0,16) gives 0x100, whose only set bit falls outside the byte.
    for (const Case& c : cases) EXPECT_EQ(make_attr(c.fore, c.back), c.attr) << int(c.fore) << "," << int(c.back);
}

TEST(DetectDisplay, SegmentAndRetraceFollowTheAdapter) {
    struct Case {
        AdapterType adapter;
        uint16_t base;
        bool snow, ega_vga;
    } cases[] = {
        {AdapterType::monochrome, 0xB000, false, false},
        {AdapterType::cga, 0xB800, true, false},
        {AdapterType::ega, 0xB800, false, true},
        {AdapterType::vga, 0xB800, false, true},
    };
    // Only the monochrome adapter uses segment B000h, and only the CGA checks for snow.
    // is_colour_display follows the segment.
    for (const Case& c : cases) {
        start(c.adapter);
        EXPECT_EQ(display_info.screen_base, c.base);
        EXPECT_EQ(display_info.snow_check, c.snow);
        EXPECT_EQ(has_ega_or_vga(), c.ega_vga);
        EXPECT_EQ(is_colour_display(), c.base == 0xB800);
    }
}

TEST(DetectDisplay, MonochromeOutputLandsInTheMonochromeMemory) {
    start(AdapterType::monochrome);
    put_text(1, 1, 0x70, "mono");
    // Cell (1,1) sits at offset 0 of the monochrome memory: first the character, then the
    // attribute.
    EXPECT_EQ(video_memory(0xB000)[0], 'm');
    EXPECT_EQ(video_memory(0xB000)[1], 0x70);
    EXPECT_EQ(cells(1, 1, 4), "mono");
}

TEST(PutText, WritesCellsAndRunsOnIntoTheNextRow) {
    start();
    // Ninety characters from column 1 fill row 3 and run ten cells into row 4. The eleventh cell
    // of row 4 keeps the start-up blank with attribute 0x07.
    put_text(1, 3, 0x1F, std::string(90, 'x'));
    EXPECT_EQ(headless_row(3), std::string(80, 'x'));
    EXPECT_EQ(cells(4, 1, 11), std::string(10, 'x') + ' ');
    EXPECT_EQ(headless_attr(10, 4), 0x1F);
    EXPECT_EQ(headless_attr(11, 4), 0x07);

    // An empty string stores nothing, not even its attribute.
    put_text(5, 5, 0x4E, "");
    EXPECT_EQ(headless_char(5, 5), ' ');
    EXPECT_EQ(headless_attr(5, 5), 0x07);
}

TEST(PutText, CharsAndAttrsLeaveTheOtherByte) {
    start();
    put_text(1, 1, 0x1F, "abcd");
    // put_chars keeps each attribute and put_attrs keeps each character. A count of 0 writes no
    // attribute, so cell 1 keeps 0x1F.
    put_chars(2, 1, "XY");
    put_attrs(3, 1, 0x4E, 2);
    put_attrs(1, 1, 0x70, 0);
    EXPECT_EQ(cells(1, 1, 4), "aXYd");
    const uint8_t attrs[] = {0x1F, 0x1F, 0x4E, 0x4E};
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(headless_attr(x, 1), attrs[x - 1]) << x;
}

TEST(Rectangles, PaintAndBlankWithinBoundsOnly) {
    start();
    put_text(1, 5, 0x07, std::string(80, 'z'));
    // The right edge 95 is clipped to column 80 instead of wrapping into row 6. The attribute is
    // make_attr(14,1) = 0x1E.
    blank_rect(70, 5, 95, 5, 14, 1);
    EXPECT_EQ(cells(5, 1, 69), std::string(69, 'z'));
    EXPECT_EQ(cells(5, 70, 80), std::string(11, ' '));
    EXPECT_EQ(headless_attr(70, 5), 0x1E);
    EXPECT_EQ(headless_attr(80, 5), 0x1E);
    EXPECT_EQ(headless_char(1, 6), ' ');  // nothing ran on into row 6
    EXPECT_EQ(headless_attr(1, 6), 0x07);

    // paint_rect sets only attributes, here 0x70 over columns 2 to 4 of rows 7 and 8.
    paint_rect(2, 7, 4, 8, 0, 7);
    EXPECT_EQ(headless_attr(1, 7), 0x07);
    EXPECT_EQ(headless_attr(2, 7), 0x70);
    EXPECT_EQ(headless_attr(4, 8), 0x70);
    EXPECT_EQ(headless_attr(5, 8), 0x07);

    std::string before = headless_dump();
    // A top row below the bottom row makes both calls change nothing.
    paint_rect(1, 10, 80, 9, 0, 7);
    blank_rect(1, 10, 80, 9, 0, 7);
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(headless_attr(1, 9), 0x07);
    EXPECT_EQ(headless_attr(1, 10), 0x07);
}

TEST(RepeatChar, CountsUpToEighty) {
    // The count is clamped to 80, so 200 gives length 80 and 0 gives an empty string.
    EXPECT_EQ(repeat_char(0, 'a').length, 0);
    EXPECT_EQ(repeat_char(3, 0xC4).view(), "\xC4\xC4\xC4");
    EXPECT_EQ(repeat_char(200, 'a').length, 80);
}

TEST(DrawFrame, SingleLineFrameAroundTheWholeScreen) {
    start();
    put_text(2, 2, 0x07, "inside");
    // The frame takes the whole screen's edges in attribute 0x1F, while the text inside keeps its
    // own 0x07.
    draw_frame(1, 1, 80, 25, 15, 1, kFrameSingle);
    EXPECT_EQ(headless_row(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(headless_row(25), "\xC0" + std::string(78, '\xC4') + "\xD9");
    for (int y = 2; y <= 24; ++y) {
        EXPECT_EQ(headless_char(1, y), 0xB3) << y;
        EXPECT_EQ(headless_char(80, y), 0xB3) << y;
        EXPECT_EQ(headless_attr(80, y), 0x1F) << y;
    }
    EXPECT_EQ(cells(2, 2, 7), "inside");
    EXPECT_EQ(headless_attr(2, 2), 0x07);
}

TEST(DrawFrame, EveryStyleHasItsSixCharacters) {
    // Corners TL TR BL BR, then horizontal and vertical.
    struct Case {
        uint8_t style;
        const char* chars;
    } cases[] = {
        {0, "      "},
        {1, "\xDA\xBF\xC0\xD9\xC4\xB3"},
        {2, "\xC9\xBB\xC8\xBC\xCD\xBA"},
        {3, "\xD6\xB7\xD3\xBD\xC4\xBA"},
        {4, "\xD5\xB8\xD4\xBE\xCD\xB3"},
        {'*', "******"},
        {0xB1, "\xB1\xB1\xB1\xB1\xB1\xB1"},
    };
    // Style 0 draws blanks and styles 1 to 4 use their own sets. Any other style value is drawn as
    // the character for all six positions.
    for (const Case& c : cases) {
        start();
        // Six rows of dots make every cell the frame leaves untouched visible.
        put_text(1, 1, 0x07, std::string(80 * 6, '.'));
        draw_frame(3, 2, 8, 5, 7, 0, c.style);
        std::string got;
        got += char(headless_char(3, 2));
        got += char(headless_char(8, 2));
        got += char(headless_char(3, 5));
        got += char(headless_char(8, 5));
        got += char(headless_char(4, 2));
        got += char(headless_char(3, 3));
        EXPECT_EQ(got, c.chars) << "style " << int(c.style);
        // The bottom edge between the corners uses the horizontal character, and the right edge at
        // (8,4) uses the vertical one.
        EXPECT_EQ(cells(5, 4, 7), std::string(4, c.chars[4])) << "style " << int(c.style);
        EXPECT_EQ(headless_char(8, 4), uint8_t(c.chars[5]));
        EXPECT_EQ(cells(3, 4, 7), "....");  // the inside is left alone
        EXPECT_EQ(headless_char(2, 2), '.');
        EXPECT_EQ(headless_char(9, 5), '.');
    }
}

TEST(DrawPanel, BlanksTheRectangleAndFramesOneColumnInside) {
    start();
    put_text(1, 1, 0x07, std::string(80 * 25, '.'));
    // The rectangle 8..72 by 6..20 is blanked in 0x1F. The frame is drawn one column inside, at
    // columns 9 and 71, but on the same rows 6 and 20.
    draw_panel(8, 6, 72, 20, 15, 1, kFrameSingle);
    EXPECT_EQ(headless_char(7, 6), '.');
    EXPECT_EQ(headless_char(73, 20), '.');
    EXPECT_EQ(headless_char(8, 6), ' ');
    EXPECT_EQ(headless_char(9, 6), 0xDA);
    EXPECT_EQ(headless_char(71, 6), 0xBF);
    EXPECT_EQ(headless_char(9, 20), 0xC0);
    EXPECT_EQ(headless_char(71, 20), 0xD9);
    EXPECT_EQ(headless_char(72, 13), ' ');
    EXPECT_EQ(headless_char(71, 13), 0xB3);
    EXPECT_EQ(cells(13, 10, 70), std::string(61, ' '));
    for (int y = 6; y <= 20; ++y) {
        EXPECT_EQ(headless_attr(8, y), 0x1F) << y;
        EXPECT_EQ(headless_attr(72, y), 0x1F) << y;
    }
    EXPECT_EQ(headless_char(8, 5), '.');
    EXPECT_EQ(headless_char(8, 21), '.');
}

TEST(ShowCentred, OddSpareColumnGoesRightAndLongTextStartsAtLeft) {
    struct Case {
        uint8_t left, right;
        std::size_t length;
        int column;
    } cases[] = {
        {1, 80, 9, 36},   {1, 80, 80, 1},   {1, 80, 79, 1},   {1, 80, 78, 2},
        {10, 70, 61, 10}, {10, 70, 70, 10}, {10, 70, 60, 10},
    };
    // The start column is left + (width - length) / 2, so an odd spare column goes to the right.
    // For 1..80 and length 9 that is 1 + 71/2 = 36, and length 78 gives 1 + 1 = 2. The range
    // 10..70 is 61 columns wide, so lengths 60, 61 and 70 all start at 10.
    for (const Case& c : cases) {
        start();
        std::string text(c.length, 'm');
        show_centred(c.left, c.right, 4, 0, 7, text);
        // find gives a 0-based index; adding 1 turns it into a screen column.
        int first = static_cast<int>(headless_row(4).find('m')) + 1;
        EXPECT_EQ(first, c.column) << int(c.left) << ".." << int(c.right) << " len " << c.length;
        EXPECT_EQ(headless_attr(c.column, 4), 0x70);
    }
}

TEST(ShowText, NeverWritesMoreThanEightyCharacters) {
    start();
    // show_text stops at 80 characters, so, unlike put_text, nothing runs on into row 3.
    show_text(1, 2, 7, 0, std::string(100, 'q'));
    EXPECT_EQ(headless_row(2), std::string(80, 'q'));
    EXPECT_EQ(headless_char(1, 3), ' ');
    show_centred(1, 80, 5, 7, 0, std::string(100, 'r'));
    EXPECT_EQ(headless_row(5), std::string(80, 'r'));
    EXPECT_EQ(headless_char(1, 6), ' ');
}

TEST(RetraceWait, OnlyTheCgaWaitsAndInterruptsComeBackOn) {
    start(AdapterType::vga);
    // On the VGA, no write reads the CRT status port.
    uint32_t reads = crt_status_reads();
    put_text(1, 1, 0x07, "abc");
    EXPECT_EQ(crt_status_reads(), reads);

    start(AdapterType::cga);
    reads = crt_status_reads();
    // Three cells through each of the three writers make nine stores in all.
    put_text(1, 1, 0x1F, "abc");
    put_attrs(1, 2, 0x4E, 3);
    put_chars(1, 3, "xyz");
    EXPECT_GE(crt_status_reads(), reads + 9);  // at least one status read per store
    EXPECT_TRUE(cpu_interrupts_enabled());
    EXPECT_EQ(cells(1, 1, 3), "abc");
    EXPECT_EQ(headless_attr(3, 1), 0x1F);
    EXPECT_EQ(headless_attr(3, 2), 0x4E);
    EXPECT_EQ(cells(3, 1, 3), "xyz");
}

}  // namespace
