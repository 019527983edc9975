#include "search/scan.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

/*
 * The search's line test. A whole-book search decodes every line of the
 * scope, so the decoding is done here as one table walk per stored byte:
 * each byte value maps to the (at most eight) capital characters it stands
 * for, written eight at a time, and to how many of them count. Two tables
 * serve the two kinds of line: an encoded line expands the fragment codes,
 * a plain one (or any line of a book that is not encoded) keeps them as
 * characters. The result is the text fetch_line gives (attribute switches
 * left out, tabs as eight blanks, at most 255 characters) in capitals; the
 * key is then looked for with a Horspool skip table built once per search.
 * The tables follow the fragment table of the book in use when the search
 * is prepared.
 */

static constexpr std::size_t kLineMax = 255;
static constexpr std::size_t kWriteSlack = 8;

// What one stored byte becomes: up to eight characters, of which `len` count.
struct ExpandTable {
    uint64_t chars[256] = {};
    uint8_t len[256] = {};
};

using KeySearcher = std::boyer_moore_horspool_searcher<std::string::const_iterator>;

struct ScanState {
    ExpandTable coded;  // a line of an encoded book without the plain marker
    ExpandTable plain;  // a plain-marked line, or any line of a plain book
    std::string key;
    std::optional<KeySearcher> searcher;
};

static ScanState scan;

static bool is_attribute_switch(unsigned c);
static uint8_t capital(unsigned c);
static void set_entry(ExpandTable& t, unsigned c, const uint8_t* chars, std::size_t n);
static void build_tables();
static std::size_t decode_line(LineNumber line, uint8_t* out);

static bool is_attribute_switch(unsigned c) {
    return c == 0x03 || c == 0x04 || c == 0x05 || c == 0x06 || c == 0x10 || c == 0x11;
}

static uint8_t capital(unsigned c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c); }

static void set_entry(ExpandTable& t, unsigned c, const uint8_t* chars, std::size_t n) {
    uint8_t word[8] = {};
    for (std::size_t i = 0; i < n && i < 8; ++i) word[i] = capital(chars[i]);
    std::memcpy(&t.chars[c], word, 8);
    t.len[c] = static_cast<uint8_t>(n);
}

static void build_tables() {
    static const uint8_t kTabBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    for (unsigned c = 0; c < 256; ++c) {
        uint8_t ch = static_cast<uint8_t>(c);
        if (c == 0x09)
            set_entry(scan.plain, c, kTabBlanks, 8);
        else if (is_attribute_switch(c))
            set_entry(scan.plain, c, &ch, 0);
        else
            set_entry(scan.plain, c, &ch, 1);
        scan.coded.chars[c] = scan.plain.chars[c];
        scan.coded.len[c] = scan.plain.len[c];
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
    const uint8_t* cr = static_cast<const uint8_t*>(std::memchr(area + p, 0x0D, kAreaSize - p));
    const uint8_t* end = cr ? cr : area + kAreaSize;
    const uint8_t* s = area + p;
    const ExpandTable* t = &scan.plain;
    if (h.encoded != 0) {
        if (s < end && *s == kPlainMarker)
            ++s;
        else
            t = &scan.coded;
    }
    std::size_t n = 0;
    for (; s < end; ++s) {
        std::memcpy(out + n, &t->chars[*s], 8);
        n += t->len[*s];
        if (n >= kLineMax) return kLineMax;
    }
    return n;
}

void scan_prepare(std::string_view key) {
    build_tables();
    scan.key.assign(key);
    scan.searcher.reset();
    if (!scan.key.empty()) scan.searcher.emplace(scan.key.cbegin(), scan.key.cend());
}

bool scan_line_holds(LineNumber line) {
    if (!scan.searcher) return false;
    uint8_t text[kLineMax + kWriteSlack];
    std::size_t n = decode_line(line, text);
    if (n < scan.key.size()) return false;
    const char* first = reinterpret_cast<const char*>(text);
    const char* last = first + n;
    return std::search(first, last, *scan.searcher) != last;
}

String255 scan_line_text(LineNumber line) {
    uint8_t text[kLineMax + kWriteSlack];
    std::size_t n = decode_line(line, text);
    String255 out;
    out.clear();
    out.assign(std::string_view(reinterpret_cast<const char*>(text), n));
    return out;
}
