#include "binder/encode.h"

#include <algorithm>

#include "binder/binder.h"
#include "image/line_format.h"

/*
 * The line encoder: an optimal parse of each line over the fragment table
 * (fewest stored bytes, by shortest path over the positions of the line),
 * with the plain marker as the fallback when that is shorter or when the
 * line has bytes that neither a literal nor a fragment can carry.
 */

// Builds the trie of `fragments`.
void trie_build(FragmentTrie& trie, const std::vector<std::string>& fragments) {
    FragmentTrie::Node empty;
    std::fill(std::begin(empty.child), std::end(empty.child), int16_t{-1});
    empty.fragment = kNoFragment;
    trie.nodes.assign(1, empty);
    for (std::size_t f = 0; f < fragments.size(); ++f) {
        std::size_t node = 0;
        for (char ch : fragments[f]) {
            uint8_t c = static_cast<uint8_t>(ch);
            if (trie.nodes[node].child[c] < 0) {
                trie.nodes[node].child[c] = static_cast<int16_t>(trie.nodes.size());
                trie.nodes.push_back(empty);
            }
            node = static_cast<std::size_t>(trie.nodes[node].child[c]);
        }
        if (trie.nodes[node].fragment == kNoFragment) trie.nodes[node].fragment = static_cast<int16_t>(f);
    }
}

// True for a byte that means the same inside a fragment as in a line.
bool fragment_byte_ok(uint8_t b) {
    switch (b) {
        case kTab:
        case kFormFeed:
        case kLineEnd:
        case kPageBreakMark:
            return false;
        default:
            return !is_attribute_switch(b);
    }
}

// True for a byte that an encoded line without the plain marker can hold
// as itself at position `pos`.
bool literal_byte_ok(uint8_t b, std::size_t pos) {
    if (b >= kFirstFragmentCode && b <= kLastFragmentCode) return false;  // would be read as a fragment code
    if (pos == 0 && b == kPlainMarker) return false;                      // would be read as the plain marker
    return b != kLineEnd;
}

// How many leading bytes of a line must be stored as themselves: the
// screen-only marker, or a program line up to its first ']'.
std::size_t literal_prefix(std::string_view text) { return hidden_prefix_length(text); }

// The forward pass of the cheapest parse from position `first` on:
// forward[0..first] must hold their final costs, the rest kInfiniteCost.
// Fragments from the six positions before `first` still reach past it.
static void forward_from(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& forward,
                         std::size_t first) {
    const std::size_t n = text.size();
    const std::size_t k = literal_prefix(text);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    for (std::size_t i = first > 5 ? first - 5 : 0; i < n; ++i) {
        const uint32_t here = forward[i];
        if (here == kInfiniteCost) continue;
        if (literal_byte_ok(s[i], i) && here + 1 < forward[i + 1]) forward[i + 1] = here + 1;
        if (i < k) continue;
        std::size_t node = 0;
        for (std::size_t j = i; j < n && j < i + 6; ++j) {
            int16_t next = trie.nodes[node].child[s[j]];
            if (next < 0) break;
            node = static_cast<std::size_t>(next);
            int f = trie.nodes[node].fragment;
            if (f != kNoFragment && f != skip && here + 1 < forward[j + 1]) forward[j + 1] = here + 1;
        }
    }
}

// The cheapest stored size of a line, leaving out table entry `skip`.
uint32_t line_cost(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& forward) {
    const std::size_t n = text.size();
    forward.assign(n + 1, kInfiniteCost);
    forward[0] = 0;
    forward_from(text, trie, skip, forward, 0);
    return std::min<uint32_t>(forward[n], static_cast<uint32_t>(n + 1));
}

// line_cost with entry `skip` left out, from the forward costs of the whole
// table: nothing before `first` changes when `skip` occurs nowhere before.
uint32_t line_cost_from(std::string_view text, const FragmentTrie& trie, int skip, const uint32_t* forward,
                        std::size_t first, std::vector<uint32_t>& scratch) {
    const std::size_t n = text.size();
    scratch.assign(forward, forward + first + 1);
    scratch.resize(n + 1, kInfiniteCost);
    forward_from(text, trie, skip, scratch, first);
    return std::min<uint32_t>(scratch[n], static_cast<uint32_t>(n + 1));
}

// Cheapest stored sizes of a line for a table, without the CR: forward[i]
// for its first i bytes (as line_cost fills it), backward[i] for the rest
// from byte i on.
void line_costs(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& forward,
                std::vector<uint32_t>& backward) {
    line_cost(text, trie, skip, forward);
    backward_costs(text, trie, skip, backward);
}

// The backward half of line_costs alone: what encoding a line needs.
void backward_costs(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& backward) {
    const std::size_t n = text.size();
    const std::size_t k = literal_prefix(text);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    backward.assign(n + 1, kInfiniteCost);
    backward[n] = 0;
    for (std::size_t i = n; i-- > 0;) {
        uint32_t best = kInfiniteCost;
        if (literal_byte_ok(s[i], i) && backward[i + 1] != kInfiniteCost) best = backward[i + 1] + 1;
        if (i >= k) {
            std::size_t node = 0;
            for (std::size_t j = i; j < n && j < i + 6; ++j) {
                int16_t next = trie.nodes[node].child[s[j]];
                if (next < 0) break;
                node = static_cast<std::size_t>(next);
                int f = trie.nodes[node].fragment;
                if (f != kNoFragment && f != skip && backward[j + 1] != kInfiniteCost)
                    best = std::min(best, backward[j + 1] + 1);
            }
        }
        backward[i] = best;
    }
}

// The stored form of a line for the table behind `trie`.
std::string encode_with_trie(std::string_view text, const FragmentTrie& trie, std::vector<uint32_t>* uses) {
    std::vector<uint32_t> backward;
    backward_costs(text, trie, kNoFragment, backward);
    return encode_from_costs(text, trie, backward, uses);
}

// The stored form of a line from its backward costs (see line_costs).
std::string encode_from_costs(std::string_view text, const FragmentTrie& trie, const std::vector<uint32_t>& backward,
                              std::vector<uint32_t>* uses) {
    const std::size_t n = text.size();
    const std::size_t k = literal_prefix(text);
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    if (backward[0] == kInfiniteCost || backward[0] >= n + 1) {
        std::string plain(1, static_cast<char>(kPlainMarker));
        plain.append(text);
        return plain;
    }
    // Walk forward along the backward costs: at each position take the
    // first step (a literal, then the shortest fragment) that keeps the
    // remaining cost optimal. That fixes one parse per table.
    std::string out;
    std::size_t i = 0;
    while (i < n) {
        uint32_t need = backward[i] - 1;
        if (literal_byte_ok(s[i], i) && backward[i + 1] == need) {
            out.push_back(static_cast<char>(s[i]));
            ++i;
            continue;
        }
        std::size_t node = 0;
        std::size_t step = 0;
        int code = kNoFragment;
        for (std::size_t j = i; i >= k && j < n && j < i + 6; ++j) {
            int16_t next = trie.nodes[node].child[s[j]];
            if (next < 0) break;
            node = static_cast<std::size_t>(next);
            int f = trie.nodes[node].fragment;
            if (f != kNoFragment && backward[j + 1] == need) {
                code = f;
                step = j + 1 - i;
                break;
            }
        }
        // backward[i] is reached by a literal or by a fragment, so a step
        // is always found here.
        out.push_back(static_cast<char>(kFirstFragmentCode + code));
        if (uses) ++(*uses)[static_cast<std::size_t>(code)];
        i += step;
    }
    return out;
}

// The stored form of one line for a given table (no CR).
std::string encode_line(std::string_view text, const std::vector<std::string>& fragments) {
    FragmentTrie trie;
    trie_build(trie, fragments);
    return encode_with_trie(text, trie, nullptr);
}

// Chooses the fragment table for the lines and stores each line in the
// fewest bytes; plain storage for every line when `encode` is false.
EncodedBook encode_lines(const std::vector<std::string>& lines, bool encode) {
    EncodedBook out;
    if (!encode) {
        out.stored = lines;
        return out;
    }
    out.fragments = choose_fragments(lines);
    FragmentTrie trie;
    trie_build(trie, out.fragments);
    out.stored.reserve(lines.size());
    for (const std::string& line : lines) out.stored.push_back(encode_with_trie(line, trie, nullptr));
    return out;
}
