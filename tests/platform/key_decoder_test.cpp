// Cutting a terminal's bytes into keys: sequences of the table, characters,
// escape sequences of no key, and the prefixes that wait for the escape
// delay.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<KeySequence> kTable = {
    {"\x1b[A", 1, 101},     // Up
    {"\x1b[1;5A", 2, 102},  // Ctrl+Up: a longer sequence sharing a prefix
    {"\x1bOP", 3, 103},     // F1
    {"\x7f", 4, 104},       // Backspace, not started by Esc
    {"\x1b[A", 9, 109},     // the same bytes again: the first row wins
};

// Every key in `bytes`, fed at once, written as "seq:word", "ch:code",
// "ignored"; a prefix left waiting shows as "incomplete". With `complete`
// the wait ends: what is left is taken as it stands.
std::string decode(const std::string& bytes, bool utf8, bool complete) {
    KeyDecoder decoder;
    key_decoder_start(decoder, kTable, utf8);
    key_decoder_feed(decoder, bytes);
    std::string out;
    for (int guard = 0; guard < 64; ++guard) {
        KeyToken token = key_decoder_next(decoder, complete);
        if (token.kind == KeyTokenKind::none) break;
        if (!out.empty()) out += ' ';
        if (token.kind == KeyTokenKind::incomplete) {
            out += "incomplete";
            break;
        }
        if (token.kind == KeyTokenKind::sequence) out += "seq:" + std::to_string(token.key->word);
        if (token.kind == KeyTokenKind::character) out += "ch:" + std::to_string(static_cast<uint32_t>(token.ch));
        if (token.kind == KeyTokenKind::ignored) out += "ignored";
    }
    return out;
}

TEST(KeyDecoder, CutsBytesIntoKeys) {
    const struct {
        const char* bytes;
        bool utf8;
        bool complete;
        const char* keys;
    } cases[] = {
        {"ab", false, false, "ch:97 ch:98"},
        {"\x1b[A", false, false, "seq:1"},
        {"\x1b[1;5A\x1b[A", false, false, "seq:2 seq:1"},
        {"\x1bOPq", false, false, "seq:3 ch:113"},
        {"\x7f", false, false, "seq:4"},
        // Alt+x: Esc and the key in one burst; Esc before a sequence.
        {"\x1bx", false, false, "ch:27 ch:120"},
        {"\x1b\x1b[A", false, false, "ch:27 seq:1"},
        // A lone Esc, or the start of a sequence, waits for the rest ...
        {"\x1b", false, false, "incomplete"},
        {"\x1b[1;", false, false, "incomplete"},
        {"\x1bO", false, false, "incomplete"},
        // ... and once the delay is over it is keys as typed.
        {"\x1b", false, true, "ch:27"},
        {"\x1b[1;", false, true, "ch:27 ch:91 ch:49 ch:59"},
        {"\x1bO", false, true, "ch:27 ch:79"},
        // Escape sequences of no key go whole, not as Alt and letters.
        {"\x1b[200~x", false, false, "ignored ch:120"},
        {"\x1b[1;7A", false, false, "ignored"},
        {"\x1bOE", false, false, "ignored"},
        // Outside UTF-8 a byte is a character, the eighth bit set (Alt).
        {"\xe9", false, false, "ch:233"},
        // UTF-8: whole characters, one waiting for its last byte.
        {"\xc3\xa9", true, false, "ch:233"},
        {"\xe2\x82\xac!", true, false, "ch:8364 ch:33"},
        {"\xe2\x82", true, false, "incomplete"},
        {"\xe2\x82", true, true, "ignored"},
        {"\x1b\xc2\xa3", true, false, "ch:27 ch:163"},
        // Bytes that are no character are dropped, and what follows stays.
        {"\xff"
         "a",
         true, false, "ignored ch:97"},
        {"\xc3(", true, false, "ignored ch:40"},
        {"\xc0\xaf", true, false, "ignored ignored"},
        {"\xed\xa0\x80", true, false, "ignored"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode(c.bytes, c.utf8, c.complete), c.keys)
            << "bytes of length " << std::string(c.bytes).size() << " starting " << +static_cast<uint8_t>(c.bytes[0]);
    }
}

TEST(KeyDecoder, BytesArrivingInPiecesMakeTheSameKey) {
    KeyDecoder decoder;
    key_decoder_start(decoder, kTable, true);
    key_decoder_feed(decoder, "\x1b[1");
    EXPECT_EQ(key_decoder_next(decoder, false).kind, KeyTokenKind::incomplete);
    key_decoder_feed(decoder, ";5A\xe2");
    KeyToken up = key_decoder_next(decoder, false);
    ASSERT_EQ(up.kind, KeyTokenKind::sequence);
    EXPECT_EQ(up.key->alt_word, 102);
    EXPECT_EQ(key_decoder_next(decoder, false).kind, KeyTokenKind::incomplete);
    key_decoder_feed(decoder, "\x82\xac");
    KeyToken euro = key_decoder_next(decoder, false);
    EXPECT_EQ(euro.kind, KeyTokenKind::character);
    EXPECT_EQ(euro.ch, U'\u20ac');
    EXPECT_EQ(key_decoder_next(decoder, false).kind, KeyTokenKind::none);
}

}  // namespace
