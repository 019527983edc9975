// The sequences common terminals send: each known once, each giving the key
// the PC gives, in the forms of xterm, VT220, rxvt, the Linux console, tmux
// and screen.
#include "platform/key_sequences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/keyboard.h"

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
    const struct {
        const char* sequence;
        uint16_t word;
        uint16_t alt_word;
    } cases[] = {
        // Cursor keys, normal and application mode.
        {"\x1b[A", key_extended(0x48), key_extended(0x98)},
        {"\x1bOD", key_extended(0x4B), key_extended(0x9B)},
        // Home and End in all their forms: xterm, VT220/tmux/screen/Linux, rxvt.
        {"\x1b[H", key_extended(0x47), key_extended(0x97)},
        {"\x1bOF", key_extended(0x4F), key_extended(0x9F)},
        {"\x1b[1~", key_extended(0x47), key_extended(0x97)},
        {"\x1b[4~", key_extended(0x4F), key_extended(0x9F)},
        {"\x1b[7~", key_extended(0x47), key_extended(0x97)},
        {"\x1b[8~", key_extended(0x4F), key_extended(0x9F)},
        {"\x1b[2~", key_extended(0x52), key_extended(0xA2)},
        {"\x1b[3~", key_extended(0x53), key_extended(0xA3)},
        {"\x1b[5~", key_extended(0x49), key_extended(0x99)},
        {"\x1b[6~", key_extended(0x51), key_extended(0xA1)},
        // Modified forms: xterm's parameters, rxvt's finals.
        {"\x1b[1;5C", key_extended(0x74), key_extended(0x9D)},
        {"\x1b[1;5D", key_extended(0x73), key_extended(0x9B)},
        {"\x1b[1;2A", key_extended(0x48), key_extended(0x98)},
        {"\x1b[1;3A", key_extended(0x98), key_extended(0x98)},
        {"\x1bOc", key_extended(0x74), key_extended(0x9D)},
        {"\x1b[d", key_extended(0x4B), key_extended(0x9B)},
        {"\x1b[5;5~", key_extended(0x84), key_extended(0x99)},
        {"\x1b[6;5~", key_extended(0x76), key_extended(0xA1)},
        {"\x1b[5^", key_extended(0x84), key_extended(0x99)},
        {"\x1b[6^", key_extended(0x76), key_extended(0xA1)},
        {"\x1b[3$", key_extended(0x53), key_extended(0xA3)},
        // Function keys: SS3 and CSI forms, the Linux console's, modified.
        {"\x1bOP", key_extended(0x3B), key_extended(0x68)},
        {"\x1b[11~", key_extended(0x3B), key_extended(0x68)},
        {"\x1b[[A", key_extended(0x3B), key_extended(0x68)},
        {"\x1b[[E", key_extended(0x3F), key_extended(0x6C)},
        {"\x1b[15~", key_extended(0x3F), key_extended(0x6C)},
        {"\x1b[21~", key_extended(0x44), key_extended(0x71)},
        {"\x1b[24~", key_extended(0x86), key_extended(0x8C)},
        {"\x1b[1;2P", key_extended(0x54), key_extended(0x68)},
        {"\x1b[21;5~", key_extended(0x67), key_extended(0x71)},
        {"\x1b[13;2~", key_extended(0x56), key_extended(0x6A)},
        // Shift+Tab.
        {"\x1b[Z", key_extended(0x0F), key_extended(0xA5)},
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
