// The sequences common terminals send: each known once, each giving the key
// the PC gives, in the forms of xterm, VT220, rxvt, the Linux console, tmux
// and screen.
#include "platform/key_sequences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "tests/support/keys.h"

namespace {

std::map<std::string, KeySequence> by_sequence() {
    std::map<std::string, KeySequence> out;
    for (const KeySequence& k : key_sequences()) {
        EXPECT_TRUE(out.emplace(k.sequence, k).second) << k.sequence.substr(1) << " listed twice";
        EXPECT_NE(k.word, 0) << k.sequence.substr(1);
        EXPECT_EQ(k.sequence[0], '\x1b');
    }
    return out;
}

TEST(KeySequences, CommonTerminalsGiveThePcKeys) {
    const std::map<std::string, KeySequence> known = by_sequence();
    // The Alt forms have BIOS codes of their own (97h-A5h for the grey keys,
    // 68h-71h and 8Bh-8Ch for the function keys).
    const struct {
        const char* sequence;
        uint16_t word;
        uint16_t alt_word;
    } cases[] = {
        // Cursor keys, normal and application mode.
        {"\x1b[A", keys::Up, key_extended(0x98)},
        {"\x1bOD", keys::Left, key_extended(0x9B)},
        // Home and End in all their forms: xterm, VT220/tmux/screen/Linux, rxvt.
        {"\x1b[H", keys::Home, key_extended(0x97)},
        {"\x1bOF", keys::End, key_extended(0x9F)},
        {"\x1b[1~", keys::Home, key_extended(0x97)},
        {"\x1b[4~", keys::End, key_extended(0x9F)},
        {"\x1b[7~", keys::Home, key_extended(0x97)},
        {"\x1b[8~", keys::End, key_extended(0x9F)},
        {"\x1b[2~", keys::Ins, key_extended(0xA2)},
        {"\x1b[3~", keys::Del, key_extended(0xA3)},
        {"\x1b[5~", keys::PgUp, key_extended(0x99)},
        {"\x1b[6~", keys::PgDn, key_extended(0xA1)},
        // Modified forms: xterm's parameters, rxvt's finals.
        {"\x1b[1;5C", keys::CtrlRight, key_extended(0x9D)},
        {"\x1b[1;5D", keys::CtrlLeft, key_extended(0x9B)},
        {"\x1b[1;2A", keys::Up, key_extended(0x98)},
        {"\x1b[1;3A", key_extended(0x98), key_extended(0x98)},
        {"\x1bOc", keys::CtrlRight, key_extended(0x9D)},
        {"\x1b[d", keys::Left, key_extended(0x9B)},
        {"\x1b[5;5~", keys::CtrlPgUp, key_extended(0x99)},
        {"\x1b[6;5~", keys::CtrlPgDn, key_extended(0xA1)},
        {"\x1b[5^", keys::CtrlPgUp, key_extended(0x99)},
        {"\x1b[6^", keys::CtrlPgDn, key_extended(0xA1)},
        {"\x1b[3$", keys::Del, key_extended(0xA3)},
        // Function keys: SS3 and CSI forms, the Linux console's, modified.
        {"\x1bOP", keys::F1, key_extended(0x68)},
        {"\x1b[11~", keys::F1, key_extended(0x68)},
        {"\x1b[[A", keys::F1, key_extended(0x68)},
        {"\x1b[[E", key_extended(kScanF5), key_extended(0x6C)},
        {"\x1b[15~", key_extended(kScanF5), key_extended(0x6C)},
        {"\x1b[21~", keys::F10, key_extended(0x71)},
        {"\x1b[24~", key_extended(kScanF12), key_extended(0x8C)},
        {"\x1b[1;2P", key_extended(0x54), key_extended(0x68)},
        {"\x1b[21;5~", key_extended(0x67), key_extended(0x71)},
        {"\x1b[13;2~", key_extended(0x56), key_extended(0x6A)},
        // Shift+Tab.
        {"\x1b[Z", keys::ShiftTab, key_extended(0xA5)},
    };
    for (const auto& c : cases) {
        std::string sequence = c.sequence;
        auto found = known.find(sequence);
        ASSERT_NE(found, known.end()) << sequence.substr(1);
        EXPECT_EQ(found->second.word, c.word) << std::hex << sequence.substr(1);
        EXPECT_EQ(found->second.alt_word, c.alt_word) << std::hex << sequence.substr(1);
    }
}

}  // namespace
