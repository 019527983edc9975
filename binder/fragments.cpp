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
static const std::size_t kSchedule[] = {16, 16, 16, 16, 16, 16, 16, 16, 8, 8, 4, 4, 4, 2, 2, 2, 2, 1, 1, 1, 1, 1};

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

// Where the candidates occur: for every line, each (position, length,
// candidate) in order of position. Found once; every round reads it.
struct Occurrence {
    uint8_t position;
    uint8_t length;
    uint32_t candidate;
};

struct OccurrenceIndex {
    std::vector<Occurrence> all;
    std::vector<std::size_t> line_start;  // lines + 1 entries
};

static OccurrenceIndex index_occurrences(const std::vector<std::string>& lines, const KeyMap& index) {
    OccurrenceIndex occ;
    occ.line_start.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        occ.line_start.push_back(occ.all.size());
        if (line.size() > 255) continue;  // longer lines are refused before this
        for_each_substring(line, [&](std::size_t i, std::size_t len, uint64_t key) {
            uint32_t c = keymap_find(index, key, UINT32_MAX);
            if (c != UINT32_MAX) occ.all.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(len), c});
        });
    }
    occ.line_start.push_back(occ.all.size());
    return occ;
}

// One round's view of the book under a table.
struct RoundResult {
    uint64_t total = 0;
    std::vector<uint64_t> entry_loss;      // per table entry
    std::vector<uint64_t> candidate_gain;  // per candidate
};

// Parses every line with the table; the gains of the candidates, and the
// losses of the entries when `losses` (only a full table needs them).
static RoundResult evaluate(const std::vector<std::string>& lines, const std::vector<uint64_t>& candidates,
                            const OccurrenceIndex& occ, const std::vector<uint32_t>& table, bool losses) {
    std::vector<std::string> fragments;
    for (uint32_t c : table) fragments.push_back(unpack(candidates[c]));
    FragmentTrie trie;
    trie_build(trie, fragments);

    RoundResult r;
    r.candidate_gain.assign(candidates.size(), 0);
    r.entry_loss.assign(table.size(), 0);
    std::vector<uint8_t> in_table(candidates.size(), 0);
    for (uint32_t c : table) in_table[c] = 1;
    // A candidate is counted once per stretch of a line: an occurrence that
    // overlaps the last counted one of the same candidate is passed over.
    std::vector<uint32_t> seen_line(candidates.size(), UINT32_MAX);
    std::vector<uint32_t> seen_end(candidates.size(), 0);
    std::vector<uint32_t> forward, backward, scratch;
    std::vector<uint32_t> uses(table.size(), 0);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        line_costs(line, trie, kNoFragment, forward, backward);
        const uint64_t plain = line.size() + 1;
        const uint64_t cost = std::min<uint64_t>(backward[0], plain);
        r.total += cost + 1;
        // A candidate's gain at one place: the line's cost with the
        // candidate taken there, against its cost now.
        for (std::size_t o = occ.line_start[n]; o < occ.line_start[n + 1]; ++o) {
            const Occurrence& at = occ.all[o];
            const uint32_t c = at.candidate;
            const uint32_t before = forward[at.position], after = backward[at.position + at.length];
            if (in_table[c] || before == kInfiniteCost || after == kInfiniteCost) continue;
            const uint64_t with = uint64_t{before} + 1 + after;
            if (with >= cost) continue;
            if (seen_line[c] == n && at.position < seen_end[c]) continue;
            seen_line[c] = static_cast<uint32_t>(n);
            seen_end[c] = at.position + at.length;
            r.candidate_gain[c] += cost - with;
        }
        // An entry's loss: what the lines that use it would cost without it.
        if (!losses || cost >= plain) continue;
        std::fill(uses.begin(), uses.end(), 0);
        encode_from_costs(line, trie, backward, &uses);
        for (std::size_t e = 0; e < uses.size(); ++e) {
            if (uses[e] == 0) continue;
            r.entry_loss[e] += line_cost(line, trie, static_cast<int>(e), scratch) - cost;
        }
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
    for (std::size_t c = 0; c < candidates.size(); ++c) keymap_at(index, candidates[c]) = static_cast<uint32_t>(c);
    const OccurrenceIndex occ = index_occurrences(lines, index);

    std::vector<uint32_t> table;
    std::vector<uint32_t> best_table;
    uint64_t best_total = UINT64_MAX;
    // A candidate swapped out may not come back for a few rounds, and an
    // entry just swapped in stays for the next round: that keeps the swaps
    // from going back and forth between two tables.
    std::vector<std::size_t> barred_until(candidates.size(), 0);
    std::vector<std::size_t> entered(kFragmentCount, 0);
    const std::size_t rounds = sizeof kSchedule / sizeof kSchedule[0];
    for (std::size_t round = 0; round <= rounds; ++round) {
        RoundResult r = evaluate(lines, candidates, occ, table, table.size() == kFragmentCount);
        if (r.total < best_total) {
            best_total = r.total;
            best_table = table;
        }
        if (round == rounds) break;
        if (bind_progress) bind_progress(static_cast<int>(100 * (round + 1) / (rounds + 1)));

        // The strongest candidates, best first (ties by candidate order);
        // a round takes at most a few dozen of them.
        std::vector<uint32_t> order;
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (r.candidate_gain[c] > 0 && barred_until[c] <= round) order.push_back(static_cast<uint32_t>(c));
        auto stronger = [&](uint32_t a, uint32_t b) {
            return r.candidate_gain[a] != r.candidate_gain[b] ? r.candidate_gain[a] > r.candidate_gain[b] : a < b;
        };
        const std::size_t keep = std::min<std::size_t>(order.size(), kSchedule[round] * 16);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(), stronger);
        order.resize(keep);
        std::vector<std::size_t> weakest;
        for (std::size_t e = 0; e < table.size(); ++e)
            if (entered[e] + 1 < round + 1) weakest.push_back(e);
        std::stable_sort(weakest.begin(), weakest.end(),
                         [&](std::size_t a, std::size_t b) { return r.entry_loss[a] < r.entry_loss[b]; });

        std::vector<std::string> added;
        std::size_t next_weak = 0;
        for (uint32_t c : order) {
            if (added.size() >= kSchedule[round]) break;
            uint64_t gain = r.candidate_gain[c];
            std::string text = unpack(candidates[c]);
            bool clash = false;
            for (const std::string& a : added) clash = clash || overlapping(a, text);
            if (clash) continue;
            std::size_t slot = table.size();
            if (table.size() < kFragmentCount) {
                table.push_back(c);
            } else {
                if (next_weak >= weakest.size() || r.entry_loss[weakest[next_weak]] >= gain) break;
                slot = weakest[next_weak++];
                barred_until[table[slot]] = round + 4;
                table[slot] = c;
            }
            entered[slot] = round + 1;
            added.push_back(text);
        }
        if (added.empty()) break;
    }

    std::vector<std::string> fragments;
    for (uint32_t c : best_table) fragments.push_back(unpack(candidates[c]));
    std::sort(fragments.begin(), fragments.end());
    return fragments;
}
