// The bytes a terminal sends, cut into keys: the key sequences of a table
// (the longest that matches), characters (UTF-8, or single bytes outside a
// UTF-8 locale), and the escape sequences the table lacks, each dropped
// whole. A prefix of a sequence waits for the rest until the caller says no
// more is coming (the escape delay passed): then its first byte is a
// character of its own, as an Esc typed alone is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_sequences.h"

enum class KeyTokenKind : uint8_t {
    none,        // nothing is waiting
    incomplete,  // the start of a sequence or a character: more must come
    sequence,    // a key of the table: `key`
    character,   // a character: `ch`
    ignored,     // an escape sequence of no key, or a byte that is no character
};

struct KeyToken {
    KeyTokenKind kind = KeyTokenKind::none;
    const KeySequence* key = nullptr;
    char32_t ch = 0;
};

struct KeyDecoder {
    std::vector<KeySequence> table;
    bool utf8 = false;
    std::string pending;  // bytes received and not yet taken
};

// A decoder of `table`'s sequences (the first of two that are the same
// wins); `utf8`: characters come in UTF-8.
void key_decoder_start(KeyDecoder& decoder, std::vector<KeySequence> table, bool utf8);
// Bytes as they came from the terminal.
void key_decoder_feed(KeyDecoder& decoder, std::string_view bytes);
// Takes the next key from what was fed. `complete`: no more bytes are
// coming for what is pending, so a prefix is taken as it stands.
KeyToken key_decoder_next(KeyDecoder& decoder, bool complete);
