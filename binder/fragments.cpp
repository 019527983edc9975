#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

#include "binder/binder.h"
#include "binder/encode.h"

/*
 * The choice of the fragment table. Every substring of one to six bytes
 * that a fragment may hold and that occurs often enough is a candidate.
 * The table starts as the strongest candidates, many more than fit, and is
 * pruned: each step parses the whole book optimally with the current set,
 * counts how often each entry is used, and drops the entries whose uses
 * would be cheapest to write with the others. Once the set fits, it is
 * refined in rounds: each round parses the book, estimates for every
 * candidate the bytes it would save (from the cheapest cost of the line
 * before and after each occurrence) and for the weakest entries the bytes
 * their loss would cost, and swaps the weakest entries for the strongest
 * candidates. The best table seen is kept. The parses of a step are split
 * between two threads; everything is ordered by value and then by bytes,
 * so the same book always gets the same table.
 */

static constexpr std::size_t kMaxFragmentLength = 6;
static constexpr std::size_t kCandidateLimit = 4096;  // fits the 12 bits of an occurrence
static constexpr uint32_t kMinCount = 4;              // rarer substrings are no candidates
static constexpr std::size_t kPruneStart = 1024;      // candidates the pruning starts with
static constexpr std::size_t kPruneShare = 3;         // a step drops a third of the set
static constexpr std::size_t kThreads = 2;
// How many entries each refinement round may swap.
static const std::size_t kSchedule[] = {16, 8, 8, 4, 4, 2, 2, 1, 1, 1};
// Entries whose loss a round measures exactly, per swap it may make.
static constexpr std::size_t kMeasuredPerSwap = 8;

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

// The key of the first length - 1 bytes of a packed substring.
static uint64_t prefix_key(uint64_t key) {
    std::size_t length = key & 0xFF;
    uint64_t bytes = key & ~uint64_t{0xFF} & ((uint64_t{1} << (8 * length)) - 1);
    return bytes | (length - 1);
}

// Calls visit(position, length, key) for every candidate substring of a
// line with a length from `shortest` to `longest`: fragment bytes only,
// after the literal prefix; single bytes only where a literal cannot carry
// them.
template <typename Visit>
static void for_each_substring(std::string_view text, std::size_t shortest, std::size_t longest, Visit visit) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = literal_prefix(text); i < n; ++i) {
        for (std::size_t len = 1; len <= longest && i + len <= n; ++len) {
            if (!fragment_byte_ok(s[i + len - 1])) break;
            if (len < shortest || (len == 1 && literal_byte_ok(s[i], i))) continue;
            visit(i, len, pack(s + i, len));
        }
    }
}

// Runs work(part, first, last) over `count` items split into kThreads
// parts, the first part on this thread.
template <typename Work>
static void split_work(std::size_t count, Work work) {
    std::thread others[kThreads - 1];
    for (std::size_t part = 1; part < kThreads; ++part)
        others[part - 1] = std::thread(work, part, count * part / kThreads, count * (part + 1) / kThreads);
    work(std::size_t{0}, std::size_t{0}, count / kThreads);
    for (std::thread& t : others) t.join();
}

struct Candidate {
    uint64_t key;
    uint64_t score;
};

// The most promising substrings by a first estimate of their savings.
// Counted a length at a time, a longer substring only where its prefix is
// frequent, so that the counts stay small.
static std::vector<uint64_t> gather_candidates(const std::vector<std::string>& lines) {
    std::vector<Candidate> all;
    KeyMap shorter;
    for (std::size_t length = 1; length <= kMaxFragmentLength; ++length) {
        KeyMap counts;
        keymap_init(counts, 4096);
        for (const std::string& line : lines) {
            for_each_substring(line, length, length, [&](std::size_t, std::size_t, uint64_t key) {
                if (length <= 2 || keymap_find(shorter, prefix_key(key), 0) >= kMinCount) ++keymap_at(counts, key);
            });
        }
        for (std::size_t i = 0; i < counts.keys.size(); ++i) {
            uint64_t count = counts.values[i];
            if (counts.keys[i] == 0 || count < kMinCount) continue;
            all.push_back({counts.keys[i], length == 1 ? count : count * (length - 1)});
        }
        shorter = std::move(counts);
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

// Where the candidates occur: for every line, each occurrence in order of
// position, packed as candidate (12 bits), length (4 bits) and position
// (8 bits). Found once; every round reads it.
struct OccurrenceIndex {
    std::vector<uint32_t> all;
    std::vector<uint32_t> line_start;  // lines + 1 entries
};

static uint32_t occ_candidate(uint32_t o) { return o >> 12; }
static uint32_t occ_length(uint32_t o) { return (o >> 8) & 0xF; }
static uint32_t occ_position(uint32_t o) { return o & 0xFF; }

static OccurrenceIndex index_occurrences(const std::vector<std::string>& lines, const KeyMap& index) {
    OccurrenceIndex occ;
    occ.line_start.reserve(lines.size() + 1);
    for (const std::string& line : lines) {
        occ.line_start.push_back(static_cast<uint32_t>(occ.all.size()));
        if (line.size() > 255) continue;  // longer lines are refused before this
        for_each_substring(line, 1, kMaxFragmentLength, [&](std::size_t i, std::size_t len, uint64_t key) {
            uint32_t c = keymap_find(index, key, UINT32_MAX);
            if (c != UINT32_MAX)
                occ.all.push_back(c << 12 | static_cast<uint32_t>(len) << 8 | static_cast<uint32_t>(i));
        });
    }
    occ.line_start.push_back(static_cast<uint32_t>(occ.all.size()));
    return occ;
}

// A table under test: its candidates and the trie of their texts.
struct TableView {
    std::vector<std::string> fragments;
    FragmentTrie trie;
};

static void view_build(TableView& v, const std::vector<uint64_t>& candidates, const std::vector<uint32_t>& table) {
    v.fragments.clear();
    for (uint32_t c : table) v.fragments.push_back(unpack(candidates[c]));
    trie_build(v.trie, v.fragments);
}

// The cheapest way to write an entry's text with the other entries and
// literals: what losing the entry costs at each of its uses, if the parse
// around it stayed as it is.
static uint32_t cover_cost(const TableView& v, std::size_t entry) {
    const std::string& text = v.fragments[entry];
    const std::size_t n = text.size();
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    uint32_t best[kMaxFragmentLength + 1];
    std::fill(best, best + n + 1, kInfiniteCost);
    best[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (best[i] == kInfiniteCost) continue;
        if (literal_byte_ok(s[i], 1)) best[i + 1] = std::min(best[i + 1], best[i] + 1);
        std::size_t node = 0;
        for (std::size_t j = i; j < n; ++j) {
            int16_t next = v.trie.nodes[node].child[s[j]];
            if (next < 0) break;
            node = static_cast<std::size_t>(next);
            int f = v.trie.nodes[node].fragment;
            if (f != kNoFragment && static_cast<std::size_t>(f) != entry)
                best[j + 1] = std::min(best[j + 1], best[i] + 1);
        }
    }
    return best[n];
}

// The estimated loss of each entry: its uses times what writing its text
// otherwise costs beyond the one byte it takes now.
static std::vector<uint64_t> estimated_losses(const TableView& v, const std::vector<uint64_t>& uses) {
    std::vector<uint64_t> loss(uses.size());
    for (std::size_t e = 0; e < uses.size(); ++e) {
        uint32_t other = cover_cost(v, e);
        // Bytes that nothing else can carry send the line to plain storage.
        loss[e] = uses[e] * (other >= kInfiniteCost ? 64 : other - 1);
    }
    return loss;
}

// Parses every line with the set: the book's stored size and the uses of
// each entry.
static uint64_t count_uses(const std::vector<std::string>& lines, const TableView& v, std::vector<uint64_t>& uses) {
    std::vector<std::vector<uint32_t>> part_uses(kThreads, std::vector<uint32_t>(v.fragments.size(), 0));
    uint64_t part_total[kThreads] = {};
    split_work(lines.size(), [&](std::size_t part, std::size_t first, std::size_t last) {
        std::vector<uint32_t> backward;
        for (std::size_t n = first; n < last; ++n) {
            const std::string& line = lines[n];
            backward_costs(line, v.trie, kNoFragment, backward);
            part_total[part] += std::min<uint64_t>(backward[0], line.size() + 1) + 1;
            if (backward[0] < line.size() + 1) encode_from_costs(line, v.trie, backward, &part_uses[part]);
        }
    });
    uses.assign(v.fragments.size(), 0);
    uint64_t total = 0;
    for (std::size_t p = 0; p < kThreads; ++p) {
        total += part_total[p];
        for (std::size_t e = 0; e < uses.size(); ++e) uses[e] += part_uses[p][e];
    }
    return total;
}

// Prunes the strongest candidates down to a full table.
static std::vector<uint32_t> prune_table(const std::vector<std::string>& lines,
                                         const std::vector<uint64_t>& candidates) {
    std::vector<uint32_t> table;
    for (std::size_t c = 0; c < candidates.size() && c < kPruneStart; ++c) table.push_back(static_cast<uint32_t>(c));
    TableView v;
    std::vector<uint64_t> uses;
    while (table.size() > kFragmentCount) {
        view_build(v, candidates, table);
        count_uses(lines, v, uses);
        const std::vector<uint64_t> loss = estimated_losses(v, uses);
        std::vector<std::size_t> order(table.size());
        for (std::size_t e = 0; e < order.size(); ++e) order[e] = e;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return loss[a] < loss[b]; });
        const std::size_t drop =
            std::min(std::max<std::size_t>(1, table.size() / kPruneShare), table.size() - kFragmentCount);
        std::vector<uint8_t> gone(table.size(), 0);
        for (std::size_t k = 0; k < drop; ++k) gone[order[k]] = 1;
        std::vector<uint32_t> kept;
        for (std::size_t e = 0; e < table.size(); ++e)
            if (!gone[e]) kept.push_back(table[e]);
        table = std::move(kept);
        if (bind_progress)
            bind_progress(static_cast<int>(50 * (kPruneStart - table.size()) / (kPruneStart - kFragmentCount)));
    }
    return table;
}

// One round's view of the book under a full table.
struct RoundResult {
    uint64_t total = 0;
    std::vector<uint64_t> entry_loss;      // per table entry; UINT64_MAX where not measured
    std::vector<uint64_t> candidate_gain;  // per candidate
};

// Parses every line with the table: the gains of the candidates, and the
// exact losses of the `measured` weakest entries by their estimate.
static RoundResult evaluate(const std::vector<std::string>& lines, const std::vector<uint64_t>& candidates,
                            const OccurrenceIndex& occ, const std::vector<uint32_t>& table,
                            const std::vector<uint8_t>& may_leave, std::size_t measured) {
    TableView v;
    view_build(v, candidates, table);
    std::vector<uint8_t> in_table(candidates.size(), 0);
    for (uint32_t c : table) in_table[c] = 1;

    struct Part {
        uint64_t total = 0;
        std::vector<uint64_t> gain;
        std::vector<uint32_t> uses;
    };
    std::vector<Part> parts(kThreads);
    std::vector<uint32_t> line_cost_now(lines.size(), 0);
    // Every line's forward costs, kept for measuring the losses.
    std::vector<std::size_t> forward_at(lines.size() + 1, 0);
    for (std::size_t n = 0; n < lines.size(); ++n) forward_at[n + 1] = forward_at[n] + lines[n].size() + 1;
    std::vector<uint32_t> forward_all(forward_at.back());
    // Which entries each line's parse uses, one bit per entry.
    std::vector<std::array<uint64_t, kFragmentCount / 64>> line_uses(lines.size());
    split_work(lines.size(), [&](std::size_t part, std::size_t first, std::size_t last) {
        Part& p = parts[part];
        p.gain.assign(candidates.size(), 0);
        p.uses.assign(table.size(), 0);
        // A candidate is counted once per stretch of a line: an occurrence
        // that overlaps the last counted one of the same candidate is
        // passed over.
        std::vector<uint32_t> seen_line(candidates.size(), UINT32_MAX);
        std::vector<uint32_t> seen_end(candidates.size(), 0);
        std::vector<uint32_t> forward, backward, here(table.size(), 0);
        for (std::size_t n = first; n < last; ++n) {
            const std::string& line = lines[n];
            line_costs(line, v.trie, kNoFragment, forward, backward);
            std::copy(forward.begin(), forward.end(), forward_all.begin() + static_cast<std::ptrdiff_t>(forward_at[n]));
            const uint64_t plain = line.size() + 1;
            const uint64_t cost = std::min<uint64_t>(backward[0], plain);
            line_cost_now[n] = static_cast<uint32_t>(cost);
            p.total += cost + 1;
            // A candidate's gain at one place: the line's cost with the
            // candidate taken there, against its cost now.
            for (std::size_t o = occ.line_start[n]; o < occ.line_start[n + 1]; ++o) {
                const uint32_t c = occ_candidate(occ.all[o]);
                const uint32_t at = occ_position(occ.all[o]), end = at + occ_length(occ.all[o]);
                const uint32_t before = forward[at], after = backward[end];
                if (in_table[c] || before == kInfiniteCost || after == kInfiniteCost) continue;
                const uint64_t with = uint64_t{before} + 1 + after;
                if (with >= cost) continue;
                if (seen_line[c] == n && at < seen_end[c]) continue;
                seen_line[c] = static_cast<uint32_t>(n);
                seen_end[c] = end;
                p.gain[c] += cost - with;
            }
            if (cost < plain) {
                std::fill(here.begin(), here.end(), 0);
                encode_from_costs(line, v.trie, backward, &here);
                for (std::size_t e = 0; e < here.size(); ++e) {
                    if (here[e] == 0) continue;
                    p.uses[e] += here[e];
                    line_uses[n][e / 64] |= uint64_t{1} << (e % 64);
                }
            }
        }
    });

    RoundResult r;
    r.candidate_gain.assign(candidates.size(), 0);
    std::vector<uint64_t> uses(table.size(), 0);
    for (const Part& p : parts) {
        r.total += p.total;
        for (std::size_t c = 0; c < candidates.size(); ++c) r.candidate_gain[c] += p.gain[c];
        for (std::size_t e = 0; e < table.size(); ++e) uses[e] += p.uses[e];
    }

    // The exact loss, by parsing the lines without the entry, only for the
    // weakest entries by estimate: those are the ones a round may swap out.
    const std::vector<uint64_t> estimate = estimated_losses(v, uses);
    std::vector<std::size_t> order;
    for (std::size_t e = 0; e < table.size(); ++e)
        if (may_leave[e]) order.push_back(e);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return estimate[a] < estimate[b]; });
    if (order.size() > measured) order.resize(measured);
    r.entry_loss.assign(table.size(), UINT64_MAX);
    if (order.empty()) return r;
    std::array<uint64_t, kFragmentCount / 64> measured_mask{};
    for (std::size_t e : order) measured_mask[e / 64] |= uint64_t{1} << (e % 64);
    std::vector<int16_t> slot_of(table.size(), -1);
    for (std::size_t k = 0; k < order.size(); ++k) slot_of[order[k]] = static_cast<int16_t>(k);
    std::vector<std::vector<uint64_t>> part_loss(kThreads, std::vector<uint64_t>(order.size(), 0));
    split_work(lines.size(), [&](std::size_t part, std::size_t first, std::size_t last) {
        std::vector<uint32_t> scratch;
        for (std::size_t n = first; n < last; ++n) {
            bool measured_here = false;
            for (std::size_t w = 0; w < measured_mask.size(); ++w)
                measured_here |= (line_uses[n][w] & measured_mask[w]) != 0;
            if (!measured_here) continue;
            const std::string& line = lines[n];
            const uint32_t* forward = forward_all.data() + forward_at[n];
            for (std::size_t e = 0; e < table.size(); ++e) {
                if (!(line_uses[n][e / 64] >> (e % 64) & 1) || slot_of[e] < 0) continue;
                // Nothing before the entry's first place in the line changes.
                std::size_t at = 0;
                for (std::size_t o = occ.line_start[n]; o < occ.line_start[n + 1]; ++o) {
                    if (occ_candidate(occ.all[o]) == table[e]) {
                        at = occ_position(occ.all[o]);
                        break;
                    }
                }
                part_loss[part][static_cast<std::size_t>(slot_of[e])] +=
                    line_cost_from(line, v.trie, static_cast<int>(e), forward, at, scratch) - line_cost_now[n];
            }
        }
    });
    for (std::size_t k = 0; k < order.size(); ++k) {
        uint64_t loss = 0;
        for (std::size_t p = 0; p < kThreads; ++p) loss += part_loss[p][k];
        r.entry_loss[order[k]] = loss;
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
    std::vector<uint32_t> table = prune_table(lines, candidates);
    KeyMap index;
    keymap_init(index, candidates.size());
    for (std::size_t c = 0; c < candidates.size(); ++c) keymap_at(index, candidates[c]) = static_cast<uint32_t>(c);
    const OccurrenceIndex occ = index_occurrences(lines, index);

    std::vector<uint32_t> best_table = table;
    uint64_t best_total = UINT64_MAX;
    // A candidate swapped out may not come back for a few rounds, and an
    // entry just swapped in stays for the next round: that keeps the swaps
    // from going back and forth between two tables.
    std::vector<std::size_t> barred_until(candidates.size(), 0);
    std::vector<std::size_t> entered(kFragmentCount, 0);  // round + 1 of its arrival; 0 from the pruning
    const std::size_t rounds = sizeof kSchedule / sizeof kSchedule[0];
    for (std::size_t round = 0; round <= rounds; ++round) {
        const bool full = table.size() == kFragmentCount;
        std::vector<uint8_t> may_leave(table.size(), 0);
        for (std::size_t e = 0; e < table.size(); ++e) may_leave[e] = full && (entered[e] == 0 || entered[e] < round);
        const std::size_t swaps = round < rounds ? kSchedule[round] : 0;
        RoundResult r = evaluate(lines, candidates, occ, table, may_leave, swaps * kMeasuredPerSwap);
        if (r.total < best_total) {
            best_total = r.total;
            best_table = table;
        }
        if (round == rounds) break;
        if (bind_progress) bind_progress(static_cast<int>(50 + 50 * (round + 1) / (rounds + 1)));

        // The strongest candidates, best first (ties by candidate order);
        // a round takes at most a few dozen of them.
        std::vector<uint32_t> order;
        for (std::size_t c = 0; c < candidates.size(); ++c)
            if (r.candidate_gain[c] > 0 && barred_until[c] <= round) order.push_back(static_cast<uint32_t>(c));
        auto stronger = [&](uint32_t a, uint32_t b) {
            return r.candidate_gain[a] != r.candidate_gain[b] ? r.candidate_gain[a] > r.candidate_gain[b] : a < b;
        };
        const std::size_t keep = std::min<std::size_t>(order.size(), swaps * 16);
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end(), stronger);
        order.resize(keep);
        std::vector<std::size_t> weakest;
        for (std::size_t e = 0; e < table.size(); ++e)
            if (r.entry_loss[e] != UINT64_MAX) weakest.push_back(e);
        std::stable_sort(weakest.begin(), weakest.end(),
                         [&](std::size_t a, std::size_t b) { return r.entry_loss[a] < r.entry_loss[b]; });

        std::vector<std::string> added;
        std::size_t next_weak = 0;
        for (uint32_t c : order) {
            if (added.size() >= swaps) break;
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
