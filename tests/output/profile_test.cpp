// The pure pieces of the output commands: both printer profiles byte for
// byte, the page-length command, the typed page length, the file's
// character translation and the plain line-drawing stand-ins.
#include <gtest/gtest.h>

#include <string>

#include "output/print_setup.h"
#include "output/printrun.h"
#include "output/sendfile.h"

namespace {

// This turns the fixed-size PString into std::string so EXPECT_EQ compares and prints the bytes.
std::string bytes(const PString<7>& s) { return s.str(); }

TEST(PrinterProfile, HpSlotsAreThePclCommands) {
    // The profile state is global, so each test resets it first.
    printer_init();
    printer_is_hp = true;
    // A value other than 66 shows that load_printer_profile resets page_length to 66.
    page_length = 100;
    load_printer_profile();
    EXPECT_EQ(bytes(printer_profile.bold_on), std::string("\x1B(s5B"));
    EXPECT_EQ(bytes(printer_profile.bold_off), std::string("\x1B(s0B"));
    EXPECT_EQ(bytes(printer_profile.italic_on), std::string("\x1B(s1S"));
    EXPECT_EQ(bytes(printer_profile.italic_off), std::string("\x1B(s0S"));
    EXPECT_EQ(bytes(printer_profile.underline_on), std::string("\x1B&dD"));
    EXPECT_EQ(bytes(printer_profile.underline_off), std::string("\x1B&d@"));
    EXPECT_EQ(bytes(printer_profile.page_length_template), std::string("\x1B&lP"));
    EXPECT_EQ(page_length, 66);
}

TEST(PrinterProfile, EpsonSlotsAreTheEscPCommands) {
    printer_init();
    printer_is_hp = true;
    load_printer_profile();  // a previous HP profile must be replaced completely
    printer_is_hp = false;
    // 20 is set before the load for the same reason, to see it reset to 66.
    page_length = 20;
    load_printer_profile();
    EXPECT_EQ(bytes(printer_profile.bold_on), std::string("\x1B\x45", 2));
    EXPECT_EQ(bytes(printer_profile.bold_off), std::string("\x1B\x46", 2));
    EXPECT_EQ(bytes(printer_profile.italic_on), std::string("\x1B\x34", 2));
    EXPECT_EQ(bytes(printer_profile.italic_off), std::string("\x1B\x35", 2));
    EXPECT_EQ(bytes(printer_profile.underline_on), std::string("\x1B\x2D\x01", 3));
    EXPECT_EQ(bytes(printer_profile.underline_off), std::string("\x1B\x2D\x00", 3));
    EXPECT_EQ(bytes(printer_profile.page_length_template), std::string("\x1B\x43", 2));
    EXPECT_EQ(page_length, 66);
}

TEST(PrinterProfile, PageLengthCommandForBothFamilies) {
    struct Case {
        bool hp;
        int16_t lines;
        std::string command;
    };
    // HP writes the length as decimal digits between ESC &l and P, so 66 gives "66". Epson sends
    // ESC C then one byte holding the value, so 66 gives 0x42 and 199 gives 0xC7.
    const Case cases[] = {
        {true, 66, std::string("\x1B\x26\x6C\x36\x36\x50", 6)},
        {true, 13, std::string("\x1B&l13P")},
        {true, 199, std::string("\x1B&l199P")},
        {false, 66, std::string("\x1B\x43\x42", 3)},
        {false, 13, std::string("\x1B\x43\x0D", 3)},
        {false, 128, std::string("\x1B\x43\x80", 3)},  // above 127: one byte, unchanged
        {false, 199, std::string("\x1B\x43\xC7", 3)},
    };
    for (const Case& c : cases) {
        printer_is_hp = c.hp;
        load_printer_profile();
        // page_length is set after loading, because loading resets it to 66.
        page_length = c.lines;
        EXPECT_EQ(page_length_command().str(), c.command) << (c.hp ? "HP " : "Epson ") << c.lines;
    }
}

TEST(PrinterProfile, TypedPageLength) {
    struct Case {
        const char* text;
        bool number;
        int16_t value;
    };
    // A sign and leading spaces are accepted. Trailing characters, empty or blank text, a lone
    // sign and values outside int16 are refused. Ranges such as 13 to 199 are not checked here.
    const Case cases[] = {
        {"66", true, 66},    {"  13", true, 13},     {"-5", true, -5},         {"+7", true, 7},
        {"199", true, 199},  {"32767", true, 32767}, {"-32768", true, -32768}, {"abc", false, 0},
        {"", false, 0},      {"   ", false, 0},      {"12a", false, 0},        {"66 ", false, 0},
        {"32768", false, 0}, {"99999999", false, 0}, {"-", false, 0},
    };
    for (const Case& c : cases) {
        // 1234 is a sentinel, and value is checked only when parsing succeeds.
        int16_t value = 1234;
        EXPECT_EQ(parse_page_length(make_pstring<80>(c.text), value), c.number) << '"' << c.text << '"';
        if (c.number) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(SendFileFormat, CharacterTranslation) {
    // The control bytes 3, 6 and 0x10 become '<', and 4, 5 and 0x11 become '>'.
    for (uint8_t on : {0x03, 0x06, 0x10}) EXPECT_EQ(file_byte(on), '<') << int(on);
    for (uint8_t off : {0x04, 0x05, 0x11}) EXPECT_EQ(file_byte(off), '>') << int(off);
    EXPECT_EQ(file_byte(0x0C), ' ');
    EXPECT_EQ(file_byte('~'), kFileDropsChar);
    int same = 0;
    for (int c = 0; c < 256; ++c) {
        // The eight translated bytes are skipped, leaving 256 - 8 = 248 that pass unchanged.
        if (c == 3 || c == 4 || c == 5 || c == 6 || c == 0x10 || c == 0x11 || c == 0x0C || c == '~') continue;
        EXPECT_EQ(file_byte(static_cast<uint8_t>(c)), c) << c;
        ++same;
    }
    EXPECT_EQ(same, 248);
}

TEST(PrintRunFormat, PlainLineDrawingOnlyForTheEighteenBytes) {
    // The three groups hold 2 + 2 + 14 = 18 bytes, which the count of replaced bytes below must
    // match.
    const std::string dashes = "\xC4\xCD";
    const std::string bars = "\xB3\xBA";
    const std::string crosses = "\xB4\xB9\xBB\xBC\xBF\xC0\xC3\xC5\xC8\xC9\xCC\xCE\xD9\xDA";
    auto stand_in = [&](int c) -> int {
        if (dashes.find(static_cast<char>(c)) != std::string::npos) return '-';
        if (bars.find(static_cast<char>(c)) != std::string::npos) return '|';
        if (crosses.find(static_cast<char>(c)) != std::string::npos) return '+';
        return c;
    };
    printer_init();
    alt_line_drawing = true;
    int replaced = 0;
    for (int c = 0; c < 256; ++c) {
        uint8_t b = static_cast<uint8_t>(c);
        EXPECT_EQ(line_drawing_byte(b), stand_in(c)) << std::hex << c;
        if (line_drawing_byte(b) != b) ++replaced;
    }
    EXPECT_EQ(replaced, 18);
    // The T-pieces C1h and C2h keep their bytes even with plain line drawing on.
    EXPECT_EQ(line_drawing_byte(0xC1), 0xC1);
    EXPECT_EQ(line_drawing_byte(0xC2), 0xC2);
    // With plain drawing off, every byte passes through unchanged.
    alt_line_drawing = false;
    for (int c = 0; c < 256; ++c) EXPECT_EQ(line_drawing_byte(static_cast<uint8_t>(c)), c);
}

}  // namespace
