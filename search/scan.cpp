#include "search/scan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "platform/pstring.h"

/*
 * The search's line test. A whole-book search decodes every line of the
 * scope, so the decoding is done here as one table walk per stored byte:
 * each byte value maps to the (at most eight) capital characters it stands
 * for, written eight at a time, and to how many of them count. Two tables
 * serve the two kinds of line: an encoded line expands the fragment codes,
 * a plain one (or any line of a book that is not encoded) keeps them as
 * characters. The result is the text fetch_line gives (attribute switches
 * left out, tabs as eight blanks, at most 255 characters) in capitals.
 *
 * A run of lines (the find loop hands over the lines between two keyboard
 * polls) is decoded into one buffer, each line followed by a separator byte
 * that the key does not hold, so that no match runs across two lines; one
 * search over the buffer then finds the leftmost match, which lies in the
 * first line that holds the key. The search tests eight positions at a
 * time for the key's first and last characters (find_key).
 *
 * In a well-formed book the lines of a run lie back to back in one area, so
 * the run is decoded in a single walk in which the carriage return itself
 * stays as the separator. The walk is taken only when the run is seen to
 * be laid out so (each line starts right after a carriage return, none is
 * plain-marked, no other carriage return lies in between) and no decoded
 * text can hold a carriage return; otherwise the lines are decoded one by
 * one. The walk does not cut a line at 255 characters, so a line it names
 * may hold the key only past the cut; the find loop checks every hit
 * against fetch_line and goes on after a line that does not hold it. The
 * tables follow the fragment table of the book in use when the search is
 * prepared.
 */

static constexpr std::size_t kLineMax = 255;
static constexpr std::size_t kWriteSlack = 8;
static constexpr std::size_t kShortLine = kLineMax / 8;  // stored bytes that cannot reach 255
static constexpr std::size_t kWalkStoredMax = 8192;      // stored bytes of a run walked at once
static constexpr std::size_t kRunBytes = kWalkStoredMax * 8 + kWriteSlack;
static constexpr uint64_t kLowSevenBytes = 0x00FFFFFFFFFFFFFFull;

static_assert(kScanRunMax * (kLineMax + 1) + kWriteSlack <= kRunBytes, "a run decoded line by line fits");

// What one stored byte becomes: up to eight characters, of which `len` count.
// `packed` holds the first seven characters with the count in the top byte,
// for every byte but the tab, whose eight blanks leave no room for it.
struct ExpandTable {
    uint64_t chars[256] = {};
    uint8_t len[256] = {};
    uint64_t packed[256] = {};
};

struct ScanState {
    ExpandTable coded;  // a line of an encoded book without the plain marker
    ExpandTable plain;  // a plain-marked line, or any line of a plain book
    String255 key = {};            // the search key, in capitals
    uint8_t separator = 0;         // a byte the key does not hold, chosen by scan_prepare
    bool walk_allowed = false;     // no decoded text holds a carriage return
    uint8_t run[kRunBytes] = {};
    uint32_t line_end[kScanRunMax] = {};  // where each line ends in `run`, after its separator
};

// All zeros until the first search: no start-up code writes it, so its
// pages are not taken from the host before a search needs them.
constinit static ScanState scan = {};

static uint8_t capital(unsigned c);
static void set_entry(ExpandTable& t, unsigned c, const uint8_t* chars, std::size_t n);
static void build_tables();
static std::size_t decode_line(LineNumber line, uint8_t* out);
static std::size_t decode_lines(LineNumber first, LineNumber last);
static std::size_t walk_run(LineNumber first, LineNumber last);
static const uint8_t* find_key(const uint8_t* begin, const uint8_t* end);

static uint8_t capital(unsigned c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c); }

static void set_entry(ExpandTable& t, unsigned c, const uint8_t* chars, std::size_t n) {
    uint8_t word[8] = {};
    for (std::size_t i = 0; i < n && i < 8; ++i) word[i] = capital(chars[i]);
    std::memcpy(&t.chars[c], word, 8);
    t.len[c] = static_cast<uint8_t>(n);
    t.packed[c] = (t.chars[c] & kLowSevenBytes) | static_cast<uint64_t>(n) << 56;
}

// The carriage return, never decoded as part of a line, stands for the
// separator in the single walk.
static void build_tables() {
    static const uint8_t kTabBlanks[kTabWidth] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (unsigned c = 0; c < 256; ++c) {
        uint8_t ch = static_cast<uint8_t>(c);
        if (c == kTab)
            set_entry(scan.plain, c, kTabBlanks, kTabWidth);
        else if (is_attribute_switch(ch))
            set_entry(scan.plain, c, &ch, 0);
        else if (c == kLineEnd)
            set_entry(scan.plain, c, &scan.separator, 1);
        else
            set_entry(scan.plain, c, &ch, 1);
        scan.coded.chars[c] = scan.plain.chars[c];
        scan.coded.len[c] = scan.plain.len[c];
        scan.coded.packed[c] = scan.plain.packed[c];
    }
    for (unsigned c = kFirstFragmentCode; c <= kLastFragmentCode; ++c) {
        const FragmentEntry& f = book->fragments[c - kFirstFragmentCode];
        set_entry(scan.coded, c, f.chars, f.length < 6 ? f.length : 6);
    }
}

// Decodes line into out (room for 255 + 8 bytes); returns the length.
static std::size_t decode_line(LineNumber line, uint8_t* out) {
    const BookHeader& h = book->header;
    if (line == 0 || line > h.line_count || line > kMaxLines) return 0;
    select_area(line);
    const uint8_t* area = current_area;
    std::size_t p = h.line_offsets[line - 1];
    if (p >= kAreaSize) return 0;
    const uint8_t* cr = static_cast<const uint8_t*>(std::memchr(area + p, kLineEnd, kAreaSize - p));
    const uint8_t* end = cr ? cr : area + kAreaSize;
    const uint8_t* s = area + p;
    const ExpandTable* t = &scan.plain;
    if (h.encoded != 0) {
        if (s < end && *s == kPlainMarker)
            ++s;
        else
            t = &scan.coded;
    }
    // Each byte is read once, before the store that could alias it.
    std::size_t n = 0;
    if (static_cast<std::size_t>(end - s) <= kShortLine) {
        for (; s < end; ++s) {
            unsigned c = *s;
            uint64_t chars = t->chars[c];
            std::size_t len = t->len[c];
            std::memcpy(out + n, &chars, 8);
            n += len;
        }
        return n;
    }
    for (; s < end; ++s) {
        unsigned c = *s;
        uint64_t chars = t->chars[c];
        std::size_t len = t->len[c];
        std::memcpy(out + n, &chars, 8);
        n += len;
        if (n >= kLineMax) return kLineMax;
    }
    return n;
}

// The run decoded line by line into scan.run; returns its length.
static std::size_t decode_lines(LineNumber first, LineNumber last) {
    std::size_t n = 0;
    for (LineNumber line = first;; ++line) {
        n += decode_line(line, scan.run + n);
        scan.run[n++] = scan.separator;
        scan.line_end[line - first] = static_cast<uint32_t>(n);
        if (line == last) break;
    }
    return n;
}

// The run decoded in one walk over its stored bytes, each carriage return
// left in as the separator; returns its length, or 0 when the run is not
// laid out for it (then nothing is decided). Lines are not cut at 255
// characters here: a cut line only loses matches, and the caller checks a
// hit against fetch_line.
static std::size_t walk_run(LineNumber first, LineNumber last) {
    const BookHeader& h = book->header;
    if (!scan.walk_allowed || last > h.line_count || last > kMaxLines) return 0;
    select_area(last);
    const uint8_t* area = current_area;
    select_area(first);
    if (current_area != area) return 0;
    const bool encoded = h.encoded != 0;
    for (LineNumber line = first; line < last; ++line) {
        std::size_t start = h.line_offsets[line - 1];
        std::size_t next = h.line_offsets[line];
        if (next <= start || next > kAreaSize || area[next - 1] != kLineEnd) return 0;
        if (encoded && area[start] == kPlainMarker) return 0;
    }
    std::size_t start = h.line_offsets[first - 1];
    std::size_t last_start = h.line_offsets[last - 1];
    if (last_start >= kAreaSize || (encoded && area[last_start] == kPlainMarker)) return 0;
    const uint8_t* cr = static_cast<const uint8_t*>(std::memchr(area + last_start, kLineEnd, kAreaSize - last_start));
    if (!cr || static_cast<std::size_t>(cr - area) + 1 - start > kWalkStoredMax) return 0;

    // Another carriage return inside a line would end that line early.
    const uint8_t* s = area + start;
    const uint8_t* end = cr + 1;
    if (static_cast<std::size_t>(std::count(s, end, kLineEnd)) != static_cast<std::size_t>(last - first) + 1) return 0;

    // One table look-up per byte where no tab needs all eight bytes.
    const ExpandTable* t = encoded ? &scan.coded : &scan.plain;
    std::size_t n = 0;
    if (!std::memchr(s, kTab, static_cast<std::size_t>(end - s))) {
        for (; s < end; ++s) {
            uint64_t word = t->packed[*s];
            std::memcpy(scan.run + n, &word, 8);
            n += word >> 56;
        }
        return n;
    }
    for (; s < end; ++s) {
        unsigned c = *s;
        uint64_t chars = t->chars[c];
        std::size_t len = t->len[c];
        std::memcpy(scan.run + n, &chars, 8);
        n += len;
    }
    return n;
}

void scan_prepare(std::string_view key) {
    scan.key.assign(key);
    bool in_key[256] = {};
    for (char c : scan.key.view()) in_key[static_cast<uint8_t>(c)] = true;
    unsigned sep = kLineEnd;
    while (in_key[sep]) sep = (sep + 1) & 0xFF;
    scan.separator = static_cast<uint8_t>(sep);
    scan.walk_allowed = sep == kLineEnd;
    for (const FragmentEntry& f : book->fragments)
        for (std::size_t i = 0; i < f.length && i < 6; ++i)
            if (f.chars[i] == kLineEnd) scan.walk_allowed = false;
    build_tables();
}

// The leftmost occurrence of the key in [begin, end), or end. Eight
// positions are tested at a time for the key's first and last characters
// (a zero byte of x | y below marks both); only those positions are then
// compared in full. The zero-byte test may also mark a position above a
// true one, never miss one, and every mark is compared, so the first equal
// comparison is the leftmost occurrence. The key holds no separator, so
// an occurrence never runs across two lines.
static const uint8_t* find_key(const uint8_t* begin, const uint8_t* end) {
    const std::size_t m = scan.key.length;
    const uint8_t* key = scan.key.chars;
    if (static_cast<std::size_t>(end - begin) < m) return end;
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    const uint64_t first = kOnes * key[0];
    const uint64_t last = kOnes * key[m - 1];
    const uint8_t* p = begin;
    const uint8_t* stop = end - (m - 1);  // positions where the key can start
    for (; stop - p >= 8; p += 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + m - 1, 8);
        uint64_t v = (a ^ first) | (b ^ last);
        uint64_t marks = (v - kOnes) & ~v & kHighs;
        while (marks != 0) {
            const uint8_t* at = p + std::countr_zero(marks) / 8;
            if (std::memcmp(at, key, m) == 0) return at;
            marks &= marks - 1;
        }
    }
    for (; p < stop; ++p)
        if (*p == key[0] && std::memcmp(p, key, m) == 0) return p;
    return end;
}

LineNumber scan_lines(LineNumber first, LineNumber last) {
    if (scan.key.empty() || first == 0 || last < first) return 0;
    if (last - first >= kScanRunMax) last = static_cast<LineNumber>(first + kScanRunMax - 1);
    std::size_t n = walk_run(first, last);
    const bool walked = n != 0;
    if (!walked) n = decode_lines(first, last);
    const uint8_t* hit = find_key(scan.run, scan.run + n);
    if (hit == scan.run + n) return 0;
    std::size_t at = static_cast<std::size_t>(hit - scan.run);
    if (walked)
        return static_cast<LineNumber>(first + std::count(static_cast<const uint8_t*>(scan.run), hit, kLineEnd));
    std::size_t k = 0;
    while (scan.line_end[k] <= at) ++k;
    return static_cast<LineNumber>(first + k);
}

String255 scan_line_text(LineNumber line) {
    uint8_t text[kLineMax + kWriteSlack];
    std::size_t n = decode_line(line, text);
    String255 out;
    out.clear();
    out.assign(std::string_view(reinterpret_cast<const char*>(text), n));
    return out;
}
