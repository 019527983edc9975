// Length-prefixed strings of the run-time library: a length byte followed by
// a fixed capacity of character bytes. Header fields of the book image are
// laid out this way, so the struct has no padding and no other members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct PString {
    static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
    uint8_t length;
    uint8_t chars[N];

    static constexpr std::size_t capacity = N;

    // Empty string; the character bytes are zeroed.
    void clear() {
        length = 0;
        std::memset(chars, 0, N);
    }
    // Replaces the contents with text, cut to the capacity.
    void assign(std::string_view text) {
        std::size_t n = text.size() < N ? text.size() : N;
        if (n > 0) std::memcpy(chars, text.data(), n);
        length = static_cast<uint8_t>(n);
    }
    // Appends one byte; does nothing when the string is full.
    void push(uint8_t c) {
        if (length < N) chars[length++] = c;
    }
    // Appends text, cut to the capacity.
    void append(std::string_view text) {
        for (char c : text) push(static_cast<uint8_t>(c));
    }
    std::string_view view() const { return std::string_view(reinterpret_cast<const char*>(chars), length); }
    std::string str() const { return std::string(view()); }
    bool empty() const { return length == 0; }
    // 1-based access, as the run-time library indexes strings.
    uint8_t& at1(std::size_t i) { return chars[i - 1]; }
    uint8_t at1(std::size_t i) const { return chars[i - 1]; }
};

template <std::size_t N>
PString<N> make_pstring(std::string_view text) {
    PString<N> s;
    s.clear();
    s.assign(text);
    return s;
}

using String80 = PString<80>;
using String255 = PString<255>;
