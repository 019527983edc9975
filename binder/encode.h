// The line encoder's working parts, shared by the encoder and the choice of
// the fragment table: the matcher over the table and the costs of storing
// a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kNoFragment = -1;
constexpr uint32_t kInfiniteCost = 1u << 30;

// A trie over the fragments of a table, for finding every fragment that
// starts at a position of a line.
struct FragmentTrie {
    struct Node {
        int16_t child[256];
        int16_t fragment;  // the table entry ending here, or kNoFragment
    };
    std::vector<Node> nodes;
};

// Builds the trie of `fragments`.
void trie_build(FragmentTrie& trie, const std::vector<std::string>& fragments);

// True for a byte that means the same inside a fragment as in a line.
bool fragment_byte_ok(uint8_t b);

// True for a byte that an encoded line without the plain marker can hold
// as itself at position `pos`.
bool literal_byte_ok(uint8_t b, std::size_t pos);

// How many leading bytes of a line must be stored as themselves: the
// screen-only marker, or a program line up to its first ']'.
std::size_t literal_prefix(std::string_view text);

// Cheapest stored sizes of a line for a table, without the CR: forward[i]
// for text[0, i), backward[i] for text[i, n). Both kInfiniteCost where no
// encoding exists. `skip` is a table entry to leave out, or kNoFragment.
void line_costs(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& forward,
                std::vector<uint32_t>& backward);

// The backward costs of line_costs alone.
void backward_costs(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& backward);

// The cheapest stored size of a line without the CR (plain marker
// included when that is cheaper), leaving out table entry `skip`.
uint32_t line_cost(std::string_view text, const FragmentTrie& trie, int skip, std::vector<uint32_t>& scratch);

// line_cost leaving out entry `skip`, from `forward` as line_cost filled it
// for the whole table; `first` is a position at or before the first place
// where `skip` occurs in the line.
uint32_t line_cost_from(std::string_view text, const FragmentTrie& trie, int skip, const uint32_t* forward,
                        std::size_t first, std::vector<uint32_t>& scratch);

// The stored form of a line for the table behind `trie`; counts the uses of
// each entry into `uses` when it is not null.
std::string encode_with_trie(std::string_view text, const FragmentTrie& trie, std::vector<uint32_t>* uses);

// The stored form of a line from its backward costs (see line_costs).
std::string encode_from_costs(std::string_view text, const FragmentTrie& trie, const std::vector<uint32_t>& backward,
                              std::vector<uint32_t>* uses);

// Chooses at most 128 fragments for the lines.
std::vector<std::string> choose_fragments(const std::vector<std::string>& lines);
