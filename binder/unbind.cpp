#include <cstdio>

#include "binder/binder.h"
#include "platform/cp437.h"

/*
 * Unbinding: writes a manuscript back from a book image. Settings first,
 * then the lines with each @section before its first line. Lines are
 * decoded here rather than through fetch_line so that a tab stays a tab;
 * a line is cut where fetch_line would cut it. Bytes are written as their
 * glyphs, the attribute switches and the form feed as escapes. A fragment
 * that holds a tab, an attribute switch or "~" (no table the binder makes
 * does) has no manuscript form that decodes the same; its bytes are
 * written as if they stood in the line.
 */

static void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

static void append_hex_escape(std::string& out, uint8_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "{x%02X}", b);
    out += buf;
}

// One byte as manuscript text; `in_line` selects the escapes of text lines.
static void append_byte(std::string& out, uint8_t b, bool in_line) {
    if (in_line) {
        switch (b) {
            case kBoldOn:
                out += "{b}";
                return;
            case kBoldOff:
                out += "{/b}";
                return;
            case kItalicOn:
                out += "{i}";
                return;
            case kItalicOff:
                out += "{/i}";
                return;
            case kUnderlineOn:
                out += "{u}";
                return;
            case kUnderlineOff:
                out += "{/u}";
                return;
            case kFormFeed:
                out += "{ff}";
                return;
            case kTab:
                out += "\t";
                return;
            default:
                break;
        }
    }
    if (b == '{') {
        out += "{{";
    } else if (b == 0x00 || b == kLineEnd || b == 0xFF) {
        append_hex_escape(out, b);  // no glyph, or one easily lost
    } else {
        append_utf8(out, static_cast<uint32_t>(cp437_to_unicode(b)));
    }
}

template <std::size_t N>
static std::string field_text(const PString<N>& s) {
    std::string out;
    std::size_t n = s.length < N ? s.length : N;
    for (std::size_t i = 0; i < n; ++i) append_byte(out, s.chars[i], false);
    return out;
}

// The bytes of a stored line, fragments expanded and tabs kept, cut at the
// 255 columns that fetch_line keeps.
static std::string decode_line(const BookImage& image, LineNumber line) {
    const BookHeader& h = image.header;
    const uint8_t* bytes = image.areas[area_index(h, line)].bytes;
    std::size_t p = h.line_offsets[line - 1];
    bool plain = false;
    if (h.encoded && p < kAreaSize && bytes[p] == kPlainMarker) {
        plain = true;
        ++p;
    }
    std::string out;
    std::size_t width = 0;
    for (; p < kAreaSize && bytes[p] != kLineEnd && width < 255; ++p) {
        uint8_t c = bytes[p];
        if (c == kTab) {
            if (width + kTabWidth > 255) break;
            out.push_back('\t');
            width += kTabWidth;
        } else if (h.encoded && !plain && c >= kFirstFragmentCode && c <= kLastFragmentCode) {
            const FragmentEntry& f = image.fragments[c - kFirstFragmentCode];
            for (std::size_t i = 0; i < f.length && i < 6 && width < 255; ++i, ++width)
                out.push_back(static_cast<char>(f.chars[i]));
        } else {
            out.push_back(static_cast<char>(c));
            ++width;
        }
    }
    return out;
}

// A manuscript that binds to a book with the same header texts and settings
// and the same text for every line.
std::string unbind_book(const BookImage& image) {
    static const char* const kRights[] = {"none", "print", "file", "both"};
    const BookHeader& h = image.header;
    std::string out;
    out += "@title " + field_text(h.title) + "\n";
    for (std::size_t i = 0; i < h.banner_count && i < 3; ++i) out += "@banner " + field_text(h.banner_lines[i]) + "\n";
    for (std::size_t i = 0; i < h.info_count && i < 10; ++i) out += "@info " + field_text(h.info_lines[i]) + "\n";
    out += "@colours " + std::to_string(h.colour_scheme) + "\n";
    out += "@margin " + std::to_string(h.left_margin) + "\n";
    out += "@menu-style " + std::to_string(h.menu_style) + "\n";
    out += std::string("@output ") + kRights[h.output_rights & 3] + "\n";
    out += std::string("@encode ") + (h.encoded ? "on" : "off") + "\n";

    std::size_t sections = h.section_count < kMaxSectionTitles ? h.section_count : kMaxSectionTitles;
    std::size_t next_section = 0;
    std::size_t lines = h.line_count < kMaxLines ? h.line_count : kMaxLines;
    for (std::size_t n = 1; n <= lines; ++n) {
        while (next_section < sections && h.section_starts[next_section] <= n) {
            out += "@section " + field_text(h.section_titles[next_section]) + "\n";
            ++next_section;
        }
        std::string text = decode_line(image, static_cast<LineNumber>(n));
        if (!text.empty() && text[0] == '@') out += "@";
        for (char c : text) append_byte(out, static_cast<uint8_t>(c), true);
        out += "\n";
    }
    return out;
}
