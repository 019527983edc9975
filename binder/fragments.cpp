#include <algorithm>
#include <cstring>

#include "binder/binder.h"
#include "binder/encode.h"

/*
 * The choice of the fragment table. Every substring of one to six bytes
 * that a fragment may hold is a candidate; the most promising ones are
 * kept. The table then grows and is refined in rounds: each round parses
 * the whole book optimally with the current table, estimates for every
 * candidate the bytes it would save (from the cheapest cost of the line
 * before and after each occurrence) and for every entry the bytes its loss
 * would cost, and swaps the weakest entries for the strongest candidates.
 * The best table seen is kept. Everything is ordered by value and then by
 * bytes, so the same book always gets the same table.
 */

static constexpr std::size_t kMaxFragmentLength = 6;
static constexpr std::size_t kCandidateLimit = 24000;
static const std::size_t kSchedule[] = {32, 32, 32, 32, 16, 16, 12, 8, 8, 6, 4, 4, 4,
                                        3, 2, 2, 2, 1, 1, 1, 1, 1};

// Open-addressing map from a packed substring to a 32-bit value.
struct KeyMap {
    std::vector<uint64_t> keys;
    std::vector<uint32_t> values;
    std::size_t used = 0;
};

static void keymap_init(KeyMap& m, std::size_t capacity) {
    std::size_t size = 1024;
    while (size < capacity * 2) size *= 2;
    m.keys.assign(size, 0);
    m.values.assign(size, 0);
    m.used = 0;
}

static std::size_t keymap_slot(const KeyMap& m, uint64_t key) {
    uint64_t h = key * 0x9E3779B97F4A7C15ull;
    std::size_t mask = m.keys.size() - 1;
    std::size_t i = static_cast<std::size_t>(h >> 20) & mask;
    while (m.keys[i] != 0 && m.keys[i] != key) i = (i + 1) & mask;
    return i;
}

static void keymap_grow(KeyMap& m) {
    KeyMap bigger;
    keymap_init(bigger, m.keys.size());
    for (std::size_t i = 0; i < m.keys.size(); ++i) {
        if (m.keys[i] == 0) continue;
        std::size_t s = keymap_slot(bigger, m.keys[i]);
        bigger.keys[s] = m.keys[i];
        bigger.values[s] = m.values[i];
        ++bigger.used;
    }
    m = std::move(bigger);
}

// The value slot of `key`, created with value 0 when absent.
static uint32_t& keymap_at(KeyMap& m, uint64_t key) {
    if ((m.used + 1) * 2 > m.keys.size()) keymap_grow(m);
    std::size_t s = keymap_slot(m, key);
    if (m.keys[s] == 0) {
        m.keys[s] = key;
        ++m.used;
    }
    return m.values[s];
}

// The value of `key`, or `absent`.
static uint32_t keymap_find(const KeyMap& m, uint64_t key, uint32_t absent) {
    std::size_t s = keymap_slot(m, key);
    return m.keys[s] == key ? m.values[s] : absent;
}

// A substring of up to six bytes as one number: the length in the low byte.
static uint64_t pack(const uint8_t* s, std::size_t length) {
    uint64_t key = length;
    for (std::size_t i = 0; i < length; ++i) key |= static_cast<uint64_t>(s[i]) << (8 * (i + 1));
    return key;
}

static std::string unpack(uint64_t key) {
    std::string s;
    std::size_t length = key & 0xFF;
    for (std::size_t i = 0; i < length; ++i) s.push_back(static_cast<char>((key >> (8 * (i + 1))) & 0xFF));
    return s;
}

// Calls visit(position, length, key) for every candidate substring of a
// line: fragment bytes only, after the literal prefix; single bytes only
// where a literal cannot carry them.
template <typename Visit>
static void for_each_substring(std::string_view text, Visit visit) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = literal_prefix(text); i < n; ++i) {
        for (std::size_t len = 1; len <= kMaxFragmentLength && i + len <= n; ++len) {
            if (!fragment_byte_ok(s[i + len - 1])) break;
            if (len == 1 && literal_byte_ok(s[i], i)) continue;
            visit(i, len, pack(s + i, len));
        }
    }
}

struct Candidate {
    uint64_t key;
    uint64_t score;
};

// The most promising substrings by a first estimate of their savings.
static std::vector<uint64_t> gather_candidates(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines) total += line.size();
    KeyMap counts;
    keymap_init(counts, std::min<std::size_t>(total * 2 + 16, 1u << 23));
    for (const std::string& line : lines)
        for_each_substring(line, [&](std::size_t, std::size_t, uint64_t key) { ++keymap_at(counts, key); });

    std::vector<Candidate> all;
    all.reserve(counts.used);
    for (std::size_t i = 0; i < counts.keys.size(); ++i) {
        uint64_t key = counts.keys[i];
        if (key == 0) continue;
        std::size_t length = key & 0xFF;
        uint64_t count = counts.values[i];
        uint64_t score = length == 1 ? count : count * (length - 1);
        all.push_back({key, score});
    }
    auto better = [](const Candidate& a, const Candidate& b) {
        return a.score != b.score ? a.score > b.score : a.key < b.key;
    };
    if (all.size() > kCandidateLimit) {
        std::nth_element(all.begin(), all.begin() + kCandidateLimit, all.end(), better);
        all.resize(kCandidateLimit);
    }
    std::sort(all.begin(), all.end(), better);
    std::vector<uint64_t> keys;
    keys.reserve(all.size());
    for (const Candidate& c : all) keys.push_back(c.key);
    return keys;
}

// One round's view of the book under a table.
struct RoundResult {
    uint64_t total = 0;
    std::vector<uint64_t> entry_loss;      // per table entry
    std::vector<uint64_t> candidate_gain;  // per candidate
};

static RoundResult evaluate(const std::vector<std::string>& lines, const std::vector<uint64_t>& candidates,
                            const KeyMap& index, const std::vector<uint32_t>& table) {
    std::vector<std::string> fragments;
    for (uint32_t c : table) fragments.push_back(unpack(candidates[c]));
    FragmentTrie trie;
    trie_build(trie, fragments);

    RoundResult r;
    r.candidate_gain.assign(candidates.size(), 0);
    std::vector<uint8_t> in_table(candidates.size(), 0);
    for (uint32_t c : table) in_table[c] = 1;
    std::vector<uint32_t> uses(table.size(), 0);
    std::vector<uint32_t> forward, backward;
    for (const std::string& line : lines) {
        line_costs(line, trie, kNoFragment, forward, backward);
        const uint64_t plain = line.size() + 1;
        const uint64_t cost = std::min<uint64_t>(backward[0], plain);
        r.total += cost + 1;
        if (cost < plain) encode_with_trie(line, trie, &uses);
        for_each_substring(line, [&](std::size_t i, std::size_t len, uint64_t key) {
            if (forward[i] == kInfiniteCost || backward[i + len] == kInfiniteCost) return;
            uint64_t with = uint64_t{forward[i]} + 1 + backward[i + len];
            if (with >= cost) return;
            uint32_t c = keymap_find(index, key, UINT32_MAX);
            if (c != UINT32_MAX && !in_table[c]) r.candidate_gain[c] += cost - with;
        });
    }
    // An entry's loss: each use then costs what its text costs without it.
    r.entry_loss.assign(table.size(), 0);
    for (std::size_t e = 0; e < table.size(); ++e) {
        const std::string& text = fragments[e];
        line_costs(text, trie, static_cast<int>(e), forward, backward);
        uint64_t alt = std::min<uint64_t>(backward[0], text.size() + 1);
        r.entry_loss[e] = uint64_t{uses[e]} * (alt > 1 ? alt - 1 : 0);
    }
    return r;
}

// True when two candidates would compete for the same text: one holds the
// other, or they overlap by two bytes or more.
static bool overlapping(const std::string& a, const std::string& b) {
    if (a.find(b) != std::string::npos || b.find(a) != std::string::npos) return true;
    for (std::size_t k = 2; k < a.size() && k < b.size(); ++k) {
        if (a.compare(a.size() - k, k, b, 0, k) == 0) return true;
        if (b.compare(b.size() - k, k, a, 0, k) == 0) return true;
    }
    return false;
}

// Chooses at most 128 fragments for the lines.
std::vector<std::string> choose_fragments(const std::vector<std::string>& lines) {
    const std::vector<uint64_t> candidates = gather_candidates(lines);
    if (candidates.empty()) return {};
    KeyMap index;
    keymap_init(index, candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c)
        keymap_at(index, candidates[c]) = static_cast<uint32_t>(c);

    std::vector<uint32_t> table;
    std::vector<uint32_t> best_table;
    uint64_t best_total = UINT64_MAX;
    const std::size_t rounds = sizeof kSchedule / sizeof kSchedule[0];
    for (std::size_t round = 0; round <= rounds; ++round) {
        RoundResult r = evaluate(lines, candidates, index, table);
        if (r.total < best_total) {
            best_total = r.total;
            best_table = table;
        }
        if (round == rounds) break;

        std::vector<uint32_t> order(candidates.size());
        for (std::size_t c = 0; c < order.size(); ++c) order[c] = static_cast<uint32_t>(c);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return r.candidate_gain[a] > r.candidate_gain[b];
        });
        std::vector<std::size_t> weakest(table.size());
        for (std::size_t e = 0; e < weakest.size(); ++e) weakest[e] = e;
        std::stable_sort(weakest.begin(), weakest.end(), [&](std::size_t a, std::size_t b) {
            return r.entry_loss[a] < r.entry_loss[b];
        });

        std::vector<std::string> added;
        std::size_t next_weak = 0;
        bool changed = false;
        for (uint32_t c : order) {
            if (added.size() >= kSchedule[round]) break;
            uint64_t gain = r.candidate_gain[c];
            if (gain == 0) break;
            std::string text = unpack(candidates[c]);
            bool clash = false;
            for (const std::string& a : added) clash = clash || overlapping(a, text);
            if (clash) continue;
            if (table.size() < kFragmentCount) {
                table.push_back(c);
            } else {
                if (next_weak >= weakest.size() || r.entry_loss[weakest[next_weak]] >= gain) break;
                table[weakest[next_weak++]] = c;
            }
            added.push_back(text);
            changed = true;
        }
        if (!changed) break;
    }

    std::vector<std::string> fragments;
    for (uint32_t c : best_table) fragments.push_back(unpack(candidates[c]));
    std::sort(fragments.begin(), fragments.end());
    return fragments;
}
