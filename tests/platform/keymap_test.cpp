// The key table: characters and named key sequences to BIOS key words,
// with the Shift, Ctrl and Alt forms the viewer relies on.
#include "platform/keymap.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(Keymap, CharactersGiveTheirKeys) {
    const struct {
        char32_t ch;
        bool alt;
        uint16_t word;
    } cases[] = {
        {U'a', false, 0x1E61},
        {U'A', false, 0x1E41},
        {U'q', false, 0x1071},
        {U'm', false, 0x326D},
        {U'1', false, 0x0231},
        {U'!', false, 0x0221},
        {U' ', false, 0x3920},
        {U'~', false, 0x297E},
        {U'\r', false, 0x1C0D},
        {0x1B, false, 0x011B},
        {0x09, false, 0x0F09},
        {0x7F, false, 0x0E08},
        {0x08, false, 0x0E08},
        {0x01, false, 0x1E01},
        {0x1A, false, 0x2C1A},
        {0x03, false, kBreakWord},
        {0x00, false, 0x0300},
        {0x1C, false, 0x2B1C},
        // Alt by an Esc prefix, either case.
        {U'c', true, 0x2E00},
        {U'C', true, 0x2E00},
        {U'x', true, 0x2D00},
        {U'1', true, 0x7800},
        {U'0', true, 0x8100},
        {U'=', true, 0x8300},
        {0x7F, true, 0x0E00},
        {0x1B, true, 0x0100},
        // Alt as the eighth bit: E3h is Alt+C, C3h Alt+Shift+C, B1h Alt+1.
        {0xE3, false, 0x2E00},
        {0xC3, false, 0x2E00},
        {0xB1, false, 0x7800},
        {U'é', false, 0x1700},  // E9h: Alt+I
        // Other characters beyond ASCII: their code page 437 byte.
        {U'«', false, 0x00AE},
        {U'£', false, 0x009C},
        {U'€', false, 0},
        {U'é', true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keymap_char(c.ch, c.alt), c.word) << std::hex << "char " << uint32_t(c.ch) << " alt " << c.alt;
}

// Typed in UTF-8, a character from 80h up is never Alt: it is its code
// page byte, and one the PC set lacks (or has only as the glyph of a
// control byte) gives no key.
TEST(Keymap, Utf8CharactersGiveTheirPcBytes) {
    const struct {
        char32_t ch;
        uint16_t word;
    } cases[] = {
        {U'a', 0x1E61}, {U'\r', 0x1C0D}, {0x7F, 0x0E08}, {U'é', 0x0082}, {U'ã', 0},
        {U'ü', 0x0081}, {U'ß', 0x00E1},  {U'½', 0x00AB}, {U'╬', 0x00CE}, {0x00A0, 0x00FF},
        {U'€', 0},      {U'♪', 0},       {U'☺', 0},      {U'⌂', 0},      {0x1F600, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(keymap_text_char(c.ch), c.word) << std::hex << "char " << uint32_t(c.ch);
}

TEST(Keymap, NamedSequencesGiveExtendedKeys) {
    std::map<std::string, KeyBinding> by_name;
    for (const KeyBinding& b : keymap_bindings()) {
        EXPECT_TRUE(by_name.emplace(b.capability, b).second) << b.capability << " bound twice";
    }
    const struct {
        const char* cap;
        uint16_t word;
        uint16_t alt_word;
    } cases[] = {
        {"kcuu1", 0x4800, 0x9800}, {"kcud1", 0x5000, 0xA000}, {"kcub1", 0x4B00, 0x9B00}, {"kcuf1", 0x4D00, 0x9D00},
        {"khome", 0x4700, 0x9700}, {"kend", 0x4F00, 0x9F00},  {"kpp", 0x4900, 0x9900},   {"knp", 0x5100, 0xA100},
        {"kich1", 0x5200, 0xA200}, {"kdch1", 0x5300, 0xA300}, {"kLFT5", 0x7300, 0x9B00}, {"kRIT5", 0x7400, 0x9D00},
        {"kPRV5", 0x8400, 0x9900}, {"kNXT5", 0x7600, 0xA100}, {"kHOM5", 0x7700, 0x9700}, {"kEND5", 0x7500, 0x9F00},
        {"kLFT", 0x4B00, 0x9B00},  {"kri", 0x4800, 0x9800},   {"kUP3", 0x9800, 0x9800},  {"kNXT6", 0x7600, 0xA100},
        {"kcbt", 0x0F00, 0xA500},  {"kf1", 0x3B00, 0x6800},   {"kf10", 0x4400, 0x7100},  {"kf12", 0x8600, 0x8C00},
        {"kf13", 0x5400, 0x6800},  {"kf22", 0x5D00, 0x7100},  {"kf25", 0x5E00, 0x6800},  {"kf34", 0x6700, 0x7100},
        {"kf37", 0x5E00, 0x6800},  {"kf49", 0x6800, 0x6800},  {"kf58", 0x7100, 0x7100},
    };
    for (const auto& c : cases) {
        auto it = by_name.find(c.cap);
        ASSERT_NE(it, by_name.end()) << c.cap;
        EXPECT_EQ(it->second.word, c.word) << c.cap;
        EXPECT_EQ(it->second.alt_word, c.alt_word) << c.cap;
    }
}

}  // namespace
