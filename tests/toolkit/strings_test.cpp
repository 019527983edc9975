// String utilities: repeated characters and the leftmost-match search,
// checked against a plain scan on many generated cases.
#include "toolkit/strings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// char_string builds a length-prefixed String255 of the given number of copies. A count of 0 gives
// length 0, and the full 255 copies fit.
TEST(CharString, BuildsUpTo255Copies) {
    EXPECT_EQ(char_string(0x20, 0).length, 0);
    String255 s = char_string(0xDF, 41);
    EXPECT_EQ(s.view(), std::string(41, '\xDF'));
    EXPECT_EQ(char_string('a', 255).view(), std::string(255, 'a'));
}

TEST(LocateSubstring, Cases) {
    std::string long_text(254, 'a');
    long_text += 'b';
    struct Case {
        std::string pattern, text;
        int position;
    } cases[] = {
        {"", "abc", 0},
        {"abc", "", 0},
        {"", "", 0},
        {"abcd", "abc", 0},
        {"abc", "abc", 1},
        {"lo", "hello hello", 4},
        {"[X:", "[X:prog]", 1},
        {"[X:", "see [X:prog]", 5},
        {"b", long_text, 255},
        {"ab", long_text, 254},
        {"A", "aaaa", 0},
        {"AB", "abab", 0},
        {"aab", "aaaab", 3},
        {"abcab", "abcabcab", 1},
        {"cab", "abcabcab", 3},
        {"xyz", "xyxyxyz", 5},
        {"zz", "z", 0},
    };
    // locate_substring returns the 1-based position of the leftmost match. It returns 0 when
    // either string is empty, when the pattern is longer than the text, or when nothing matches.
    // Case counts, so "A" is not found in "aaaa". In the 255-character text, the single 'b' is at
    // position 255.
    for (const Case& c : cases)
        EXPECT_EQ(locate_substring(c.pattern, c.text), c.position) << '"' << c.pattern << "\" in \"" << c.text << '"';
}

// The leftmost match on every length and alphabet size the find command can meet.
TEST(LocateSubstring, AgreesWithAPlainScan) {
    // A fixed seed makes every round repeatable, so a failing round number can be rerun.
    std::mt19937 random(12345);
    for (int round = 0; round < 20000; ++round) {
        int alphabet = 1 + static_cast<int>(random() % 4);
        auto make = [&](std::size_t n) {
            std::string s;
            // Alphabets of one to four byte values make repeated prefixes and partial matches
            // common.
            for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(0xFD + random() % alphabet);
            return s;
        };
        // The last 1000 rounds use texts of up to 255 characters; the others stay under 20.
        std::string text = make(random() % (round < 19000 ? 20 : 256));
        std::string pattern = make(random() % 6);
        // Like locate_substring, the reference treats an empty pattern or text as no match, and it
        // shifts find's index to 1-based.
        std::size_t found = pattern.empty() || text.empty() ? std::string::npos : text.find(pattern);
        int expected = found == std::string::npos ? 0 : static_cast<int>(found) + 1;
        ASSERT_EQ(locate_substring(pattern, text), expected) << "round " << round;
    }
}

}  // namespace
