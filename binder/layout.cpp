/*
 * Fills a BookImage from a parsed manuscript. build_image encodes the line texts, writes the
 * header and the fragment table, and blanks every area with spaces. It then packs each stored
 * line, ended by a 0x0D byte, into the areas in order, and records in the header where each line
 * and each area ends. bind_manuscript and bind_source only choose the reader that fills a
 * Manuscript before build_image runs. source_format_of picks that reader from the file suffix, and
 * format_stats renders the BindStats that build_image gathers.
 */
#include <cstdio>
#include <cstring>

#include "binder/binder.h"
#include "binder/markdown.h"

/*
 * The image writer: fills a BookImage from a parsed manuscript and its
 * encoded lines. Lines go into the areas in order and never across an
 * area's end; the rest of each area is blanks; string fields are padded
 * with the filler byte.
 */

static constexpr uint8_t kFiller = 0x49;

void (*bind_progress)(int percent) = nullptr;

template <std::size_t N>
static void set_string(PString<N>& field, const std::string& text) {
    // All N bytes get the filler first, so any byte that assign does not write keeps kFiller
    // instead of an older value.
    std::memset(field.chars, kFiller, N);
    field.assign(text);
}

static void write_header(const Manuscript& m, BookHeader& h) {
    // Zeroing first leaves every entry that is not set below at 0, such as section_starts past the
    // last section and line_offsets past the last line.
    std::memset(&h, 0, sizeof h);
    h.left_margin = m.left_margin;
    h.colour_scheme = m.colour_scheme;
    set_string(h.title, m.title);
    h.banner_count = static_cast<uint8_t>(m.banners.size());
    // Slots past the given banners get an empty text, so they hold only filler; the same holds for
    // section titles and info lines below.
    for (std::size_t i = 0; i < 3; ++i) set_string(h.banner_lines[i], i < m.banners.size() ? m.banners[i] : "");
    h.menu_style = m.menu_style;
    h.section_count = static_cast<uint8_t>(m.sections.size());
    for (std::size_t i = 0; i < kMaxSectionTitles; ++i)
        set_string(h.section_titles[i], i < m.sections.size() ? m.sections[i].title : "");
    h.section_start_count = static_cast<uint8_t>(m.sections.size());
    // first_line is the 1-based number that the reader gives the section's first text line.
    for (std::size_t i = 0; i < m.sections.size(); ++i) h.section_starts[i] = m.sections[i].first_line;
    h.encoded = m.encode ? 1 : 0;
    h.info_count = static_cast<uint8_t>(m.infos.size());
    for (std::size_t i = 0; i < 10; ++i) set_string(h.info_lines[i], i < m.infos.size() ? m.infos[i] : "");
    h.output_rights = m.output_rights;
    h.line_count = static_cast<uint16_t>(m.lines.size());
}

static void write_fragments(const std::vector<std::string>& fragments, FragmentEntry* table) {
    for (std::size_t i = 0; i < kFragmentCount; ++i) {
        FragmentEntry& e = table[i];
        std::memset(e.chars, 0, sizeof e.chars);
        if (i < fragments.size()) {
            // The length is stored in one byte, so the count is cut to 8 bits.
            e.length = static_cast<uint8_t>(fragments[i].size());
            std::memcpy(e.chars, fragments[i].data(), fragments[i].size());
        } else {
            e.length = 1;  // an unused code: a blank
            e.chars[0] = ' ';
        }
    }
}

// Packs a parsed manuscript into `out`; false with a message when the
// lines do not fit the six areas.
bool build_image(const Manuscript& m, std::string_view file_name, BookImage& out, std::vector<std::string>& errors,
                 BindStats* stats) {
    std::vector<std::string> texts;
    texts.reserve(m.lines.size());
    for (const ManuscriptLine& line : m.lines) texts.push_back(line.text);
    EncodedBook encoded = encode_lines(texts, m.encode);

    write_header(m, out.header);
    write_fragments(encoded.fragments, out.fragments);
    // Filling with spaces first makes the unused tail of each area blanks.
    for (TextBlock& area : out.areas) std::memset(area.bytes, 0x20, kAreaSize);

    BindStats s;
    s.lines = m.lines.size();
    s.sections = m.sections.size();
    BookHeader& h = out.header;
    std::size_t area = 0;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < encoded.stored.size(); ++i) {
        const std::string& stored = encoded.stored[i];
        // The + 1 counts the 0x0D byte that ends each stored line.
        s.plain_bytes += texts[i].size() + 1;
        s.stored_bytes += stored.size() + 1;
        // A line never crosses an area's end. With 1000-byte areas, a line of 9 stored bytes at
        // offset 991 needs 10 bytes but only 9 remain, so it opens the next area. Here i is both
        // the 0-based index of the line that moves on and the 1-based number of the closed area's
        // last line.
        if (area < kAreaCount && offset + stored.size() + 1 > kAreaSize) {
            h.area_last_line[area] = static_cast<uint16_t>(i);
            ++area;
            offset = 0;
        }
        // Once every area is full, the bytes of this and all later lines are summed for the
        // message. The function then returns false with out only partly written.
        if (area >= kAreaCount) {
            std::size_t left = 0;
            for (std::size_t j = i; j < encoded.stored.size(); ++j) left += encoded.stored[j].size() + 1;
            errors.push_back(std::string(file_name) + ":" + std::to_string(m.lines[i].source_line) +
                             ":1: error: the book does not fit the six areas: " + std::to_string(left) +
                             " bytes of lines from here on are left over");
            return false;
        }
        // The offset is relative to its own area; area_last_line tells which area a line is in.
        h.line_offsets[i] = static_cast<uint16_t>(offset);
        std::memcpy(out.areas[area].bytes + offset, stored.data(), stored.size());
        out.areas[area].bytes[offset + stored.size()] = 0x0D;
        offset += stored.size() + 1;
        // This records how far the area is filled, for format_stats.
        s.area_bytes[area] = offset;
    }
    // The area of the last line and every later one end at the last line;
    // the seventh word is 0.
    for (std::size_t k = area; k < kAreaCount; ++k) h.area_last_line[k] = h.line_count;
    h.area_last_line[kAreaCount] = 0;
    s.fragments_used = encoded.fragments.size();
    // stats may be null; the counts are still gathered in s.
    if (stats) *stats = s;
    return true;
}

// Parses, encodes and packs a manuscript into `out` (all of it rewritten).
bool bind_manuscript(std::string_view text, std::string_view file_name, BookImage& out,
                     std::vector<std::string>& errors, BindStats* stats) {
    Manuscript m;
    if (!parse_manuscript(text, file_name, m, errors)) return false;
    return build_image(m, file_name, out, errors, stats);
}

bool bind_source(std::string_view text, std::string_view file_name, const SourceOptions& options, BookImage& out,
                 std::vector<std::string>& errors, BindStats* stats) {
    Manuscript m;
    bool read = false;
    switch (options.format) {
        case SourceFormat::manuscript:
            read = parse_manuscript(text, file_name, m, errors);
            break;
        case SourceFormat::markdown:
            read = read_markdown(text, file_name, options, m, errors);
            break;
        case SourceFormat::text:
            read = read_plain_text(text, file_name, options, m, errors);
            break;
    }
    // build_image runs only when reading succeeded; the messages of both steps go to the same
    // errors list.
    return read && build_image(m, file_name, out, errors, stats);
}

SourceFormat source_format_of(std::string_view file_name) {
    auto ends_with = [&](std::string_view suffix) {
        if (file_name.size() < suffix.size()) return false;
        std::string_view tail = file_name.substr(file_name.size() - suffix.size());
        for (std::size_t i = 0; i < suffix.size(); ++i) {
            char c = tail[i];
            // Only the file name is lowered, since the suffixes are written in lower case:
            // "Notes.MD" gives markdown, and "notes.txt" gives manuscript, so the text format is
            // never chosen here.
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != suffix[i]) return false;
        }
        return true;
    };
    return ends_with(".md") || ends_with(".markdown") ? SourceFormat::markdown : SourceFormat::manuscript;
}

// The statistics report that --check prints.
std::string format_stats(const BindStats& s) {
    char buf[160];
    std::string out;
    std::snprintf(buf, sizeof buf, "lines:         %zu\nsections:      %zu\n", s.lines, s.sections);
    out += buf;
    std::snprintf(buf, sizeof buf, "plain bytes:   %zu\nstored bytes:  %zu\n", s.plain_bytes, s.stored_bytes);
    out += buf;
    // When there are no plain bytes, the ratio is 0 rather than a division by zero. For example,
    // 800 stored bytes of 1000 plain bytes print as 80.0%.
    double ratio =
        s.plain_bytes ? 100.0 * static_cast<double>(s.stored_bytes) / static_cast<double>(s.plain_bytes) : 0.0;
    std::snprintf(buf, sizeof buf, "ratio:         %.1f%%\nfragments:     %zu\n", ratio, s.fragments_used);
    out += buf;
    for (std::size_t k = 0; k < kAreaCount; ++k) {
        std::snprintf(buf, sizeof buf, "area %zu:        %zu of %zu bytes (%.1f%%)\n", k + 1, s.area_bytes[k],
                      kAreaSize, 100.0 * static_cast<double>(s.area_bytes[k]) / kAreaSize);
        out += buf;
    }
    return out;
}
