/*
 * Cuts pending terminal bytes into key tokens. key_decoder_feed only appends to the pending
 * buffer, and key_decoder_next takes one token from its front: the longest table sequence that
 * matches, else an unknown escape sequence to drop whole, else one character. Each taken token's
 * bytes are erased, so a caller feeds and then calls next until it answers none or incomplete.
 * Passing complete means no more bytes are coming, so a prefix that could still grow is taken as
 * it stands.
 */
#include "platform/key_decoder.h"

#include <utility>

namespace {

constexpr char kEsc = '\x1b';

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

KeyToken take(KeyDecoder& decoder, std::size_t length, KeyToken token) {
    decoder.pending.erase(0, length);
    return token;
}

// An escape sequence by its form: ESC [ parameters intermediates final, or
// ESC O and one character. Its length, 0 when the bytes are not one, or -1
// when they are the start of one.
int escape_sequence_length(std::string_view bytes) {
    // A lone ESC answers -1 so that it waits for more; "ab" answers 0.
    if (bytes.size() < 2 || bytes[0] != kEsc) return bytes.size() == 1 && bytes[0] == kEsc ? -1 : 0;
    if (bytes[1] == 'O') {
        if (bytes.size() < 3) return -1;
        return bytes[2] >= 0x40 && bytes[2] <= 0x7E ? 3 : 0;
    }
    if (bytes[1] != '[') return 0;
    std::size_t i = 2;
    while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
    // The bytes ran out before a final byte, as in "\x1b[1;5", so more may follow.
    if (i == bytes.size()) return -1;
    // For "\x1b[1;5C" the loops stop at i = 5 on 'C', giving a length of 6.
    return bytes[i] >= 0x40 && bytes[i] <= 0x7E ? static_cast<int>(i + 1) : 0;
}

// The length of the UTF-8 character `lead` starts, 0 when it starts none.
std::size_t utf8_length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

KeyToken character(KeyDecoder& decoder, bool complete) {
    const auto lead = static_cast<uint8_t>(decoder.pending[0]);
    if (!decoder.utf8 || lead < 0x80) return take(decoder, 1, {KeyTokenKind::character, nullptr, lead});
    const std::size_t length = utf8_length(lead);
    if (length == 0) return take(decoder, 1, {KeyTokenKind::ignored, nullptr, 0});
    // Keeps the lead's payload bits: for length 2 the mask is 0x7F >> 2 = 0x1F, so lead 0xC3
    // contributes 3.
    char32_t ch = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (i == decoder.pending.size()) {
            if (!complete) return {KeyTokenKind::incomplete, nullptr, 0};
            // With no more bytes coming, the truncated character's i bytes are dropped as one
            // ignored token.
            return take(decoder, i, {KeyTokenKind::ignored, nullptr, 0});
        }
        const auto next = static_cast<uint8_t>(decoder.pending[i]);
        // Only the bytes before the bad one are dropped, so that byte is decoded afresh as the
        // start of the next token.
        if ((next & 0xC0) != 0x80) return take(decoder, i, {KeyTokenKind::ignored, nullptr, 0});
        ch = ch << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and what lies past U+10FFFF are no characters.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // E0 80 80 decodes to 0, which is below 0x800, so it is an overlong form and is dropped.
    if (ch < kSmallest[length] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF)
        return take(decoder, length, {KeyTokenKind::ignored, nullptr, 0});
    return take(decoder, length, {KeyTokenKind::character, nullptr, ch});
}

}  // namespace

void key_decoder_start(KeyDecoder& decoder, std::vector<KeySequence> table, bool utf8) {
    decoder = KeyDecoder{};
    decoder.utf8 = utf8;
    decoder.table = std::move(table);
    // An empty sequence would prefix any input and match everywhere.
    std::erase_if(decoder.table, [](const KeySequence& key) { return key.sequence.empty(); });
}

void key_decoder_feed(KeyDecoder& decoder, std::string_view bytes) { decoder.pending.append(bytes); }

KeyToken key_decoder_next(KeyDecoder& decoder, bool complete) {
    const std::string_view pending = decoder.pending;
    if (pending.empty()) return {};
    const KeySequence* best = nullptr;
    bool longer = false;  // a longer sequence may still come
    for (const KeySequence& key : decoder.table) {
        if (starts_with(pending, key.sequence)) {
            // The longest; of two the same, the first.
            if (best == nullptr || key.sequence.size() > best->sequence.size()) best = &key;
        } else if (starts_with(key.sequence, pending)) {
            longer = true;
        }
    }
    // Escape forms are only tried when no table sequence matched.
    const int escape = best == nullptr ? escape_sequence_length(pending) : 0;
    if (!complete && (longer || escape < 0)) return {KeyTokenKind::incomplete, nullptr, 0};
    if (best != nullptr) return take(decoder, best->sequence.size(), {KeyTokenKind::sequence, best, 0});
    if (escape > 0) return take(decoder, static_cast<std::size_t>(escape), {KeyTokenKind::ignored, nullptr, 0});
    return character(decoder, complete);
}
