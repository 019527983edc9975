#include <cstdio>
#include <string>

#include "binder/binder.h"
#include "platform/cp437.h"

/*
 * The manuscript reader: splits the UTF-8 text into lines, reads the
 * directives, turns escapes and characters into code page 437 bytes, and
 * checks every limit the book image sets. Each fault becomes one message
 * "FILE:LINE:COLUMN: error: ..."; reading goes on so that an author sees
 * them all (up to a cap, so that a huge broken file stays quick).
 */

static constexpr std::size_t kMaxErrors = 100;
static constexpr std::size_t kTitleMax = 30;
static constexpr std::size_t kBannerMax = 40;
static constexpr std::size_t kInfoMax = 58;
static constexpr std::size_t kSectionTitleMax = 40;
static constexpr std::size_t kMaxBanners = 3;
static constexpr std::size_t kMaxInfos = 10;
static constexpr std::size_t kMaxLineWidth = 255;

// Reading state of one manuscript.
struct Reader {
    std::string_view file_name;
    std::vector<std::string>* errors = nullptr;
    std::size_t error_count = 0;
    uint32_t line_number = 0;
    bool seen_text = false;
    bool seen[8] = {};  // which single-valued settings were given
    Manuscript* out = nullptr;
    std::size_t pending_sections = 0;  // sections waiting for their first line
    uint32_t pending_section_line = 0;
};

static void report(Reader& r, std::size_t column, const std::string& message);
static bool decode_utf8(std::string_view s, std::size_t& i, uint32_t& cp);
static bool convert_text(Reader& r, std::string_view s, std::size_t column0, bool line_escapes, std::string& out);
static void read_directive(Reader& r, std::string_view line);
static void read_text_line(Reader& r, std::string_view line);

static void report(Reader& r, std::size_t column, const std::string& message) {
    ++r.error_count;
    if (r.error_count > kMaxErrors) return;
    std::string m(r.file_name);
    m += ":" + std::to_string(r.line_number) + ":" + std::to_string(column) + ": error: ";
    m += r.error_count == kMaxErrors ? std::string("too many errors; the rest are not shown") : message;
    r.errors->push_back(m);
}

// One code point from UTF-8 at s[i]; advances i. False for a malformed,
// overlong or surrogate sequence (i then moves past one byte).
static bool decode_utf8(std::string_view s, std::size_t& i, uint32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
        ++i;
        return true;
    } else if ((c & 0xE0) == 0xC0) {
        n = 1;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 2;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 3;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + n >= s.size()) {
        ++i;
        return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    i += n + 1;
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

static std::string hex_byte(unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02Xh", value & 0xFF);
    return buf;
}

static std::string code_point_name(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes that stand for themselves nowhere in a stored line: the
// attribute switches, tab, form feed and carriage return. A glyph of one of
// them is refused in a text line; the escapes or a tab stand for them.
static bool has_line_meaning(int b) {
    return b == 0x03 || b == 0x04 || b == 0x05 || b == 0x06 || b == 0x09 || b == 0x0C || b == 0x0D || b == 0x10 ||
           b == 0x11;
}

struct LineEscape {
    const char* name;
    uint8_t byte;
};

static const LineEscape kLineEscapes[] = {
    {"b", 0x06},  {"/b", 0x05},  // bold highlight on, off
    {"i", 0x10},  {"/i", 0x11},  // italic highlight on, off
    {"u", 0x03},  {"/u", 0x04},  // underline highlight on, off
    {"ff", 0x0C},                // page-break mark (form feed)
};

// Turns manuscript text into code page 437 bytes. Text lines know every
// escape; directive texts only {{ and {xHH}. `column0` is the column of s[0].
static bool convert_text(Reader& r, std::string_view s, std::size_t column0, bool line_escapes, std::string& out) {
    bool ok = true;
    std::size_t i = 0;
    std::size_t column = column0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '{') {
            if (i + 1 < s.size() && s[i + 1] == '{') {
                out.push_back('{');
                i += 2;
                column += 2;
                continue;
            }
            std::size_t close = s.find('}', i + 1);
            if (close == std::string_view::npos || close - i > 8) {
                report(r, column, "'{' does not start an escape; write {{ for a literal '{'");
                ok = false;
                ++i;
                ++column;
                continue;
            }
            std::string_view name = s.substr(i + 1, close - i - 1);
            bool known = false;
            if (name.size() == 3 && (name[0] == 'x' || name[0] == 'X') && hex_digit(name[1]) >= 0 &&
                hex_digit(name[2]) >= 0) {
                known = true;
                int b = hex_digit(name[1]) * 16 + hex_digit(name[2]);
                if (b == 0x0D && line_escapes) {
                    report(r, column, "byte 0Dh ends a stored line and cannot be written");
                    ok = false;
                } else {
                    out.push_back(static_cast<char>(b));
                }
            } else if (line_escapes) {
                for (const LineEscape& e : kLineEscapes) {
                    if (name == e.name) {
                        out.push_back(static_cast<char>(e.byte));
                        known = true;
                    }
                }
            }
            if (!known) {
                report(r, column, "unknown escape {" + std::string(name) + "}");
                ok = false;
            }
            column += close - i + 1;
            i = close + 1;
            continue;
        }
        if (c == '\t' && line_escapes) {
            out.push_back('\t');
            ++i;
            ++column;
            continue;
        }
        uint32_t cp = 0;
        if (!decode_utf8(s, i, cp)) {
            report(r, column, "invalid UTF-8");
            ok = false;
            ++column;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) {
            report(r, column,
                   "control character " + code_point_name(cp) + "; write its glyph or {x" + hex_byte(cp).substr(0, 2) +
                       "}");
            ok = false;
        } else {
            uint8_t byte = 0;
            int b = cp437_from_unicode(static_cast<char32_t>(cp), byte) ? byte : -1;
            if (b < 0) {
                report(r, column, "character " + code_point_name(cp) + " is not in code page 437");
                ok = false;
            } else if (line_escapes && has_line_meaning(b)) {
                report(r, column,
                       "character " + code_point_name(cp) + " is the byte " + hex_byte(b) +
                           ", which has a meaning of its own in a line; use its escape");
                ok = false;
            } else {
                out.push_back(static_cast<char>(b));
            }
        }
        ++column;
    }
    return ok;
}

static bool parse_number(std::string_view s, unsigned& value) {
    if (s.empty() || s.size() > 5) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// A directive's text, converted and checked against its capacity.
static bool directive_text(Reader& r, std::string_view arg, std::size_t column, std::size_t max, const char* what,
                           std::string& out) {
    out.clear();
    if (!convert_text(r, arg, column, false, out)) return false;
    if (out.size() > max) {
        report(r, column,
               what + std::string(" has ") + std::to_string(out.size()) + " characters; at most " +
                   std::to_string(max) + " fit");
        return false;
    }
    return true;
}

enum Setting { kTitle, kColours, kMargin, kMenuStyle, kOutput, kEncode };

static bool once(Reader& r, Setting s, std::string_view name) {
    if (r.seen[s]) {
        report(r, 1, "@" + std::string(name) + " is given twice");
        return false;
    }
    r.seen[s] = true;
    return true;
}

static void read_directive(Reader& r, std::string_view line) {
    std::size_t end = line.find(' ');
    std::string_view name = line.substr(1, end == std::string_view::npos ? line.npos : end - 1);
    std::string_view arg = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    std::size_t arg_column = name.size() + 3;
    Manuscript& m = *r.out;

    if (name == "section") {
        if (m.sections.size() + r.pending_sections >= kMaxSectionTitles) {
            report(r, 1, "too many sections; a book holds at most 56");
            return;
        }
        if (r.pending_sections > 0) {
            report(r, 1, "the section before this one has no lines");
            return;
        }
        std::string title;
        if (!directive_text(r, arg, arg_column, kSectionTitleMax, "section title", title)) return;
        m.sections.push_back({title, 0});
        r.pending_sections = 1;
        r.pending_section_line = r.line_number;
        return;
    }

    static const char* const kSettings[] = {"title",  "banner",     "info",   "colours",
                                            "margin", "menu-style", "output", "encode"};
    bool is_setting = false;
    for (const char* s : kSettings) is_setting = is_setting || name == s;
    if (!is_setting) {
        report(r, 2, "unknown directive @" + std::string(name) + " (write @@ for a literal '@')");
        return;
    }
    if (r.seen_text) {
        report(r, 1, "@" + std::string(name) + " must come before the first text line");
        return;
    }

    std::string text;
    unsigned n = 0;
    if (name == "title") {
        if (once(r, kTitle, name) && directive_text(r, arg, arg_column, kTitleMax, "title", text)) m.title = text;
    } else if (name == "banner") {
        if (m.banners.size() >= kMaxBanners)
            report(r, 1, "too many banner lines; at most 3");
        else if (directive_text(r, arg, arg_column, kBannerMax, "banner line", text))
            m.banners.push_back(text);
    } else if (name == "info") {
        if (m.infos.size() >= kMaxInfos)
            report(r, 1, "too many info lines; at most 10");
        else if (directive_text(r, arg, arg_column, kInfoMax, "info line", text))
            m.infos.push_back(text);
    } else if (name == "colours") {
        if (!parse_number(arg, n) || n > 18)
            report(r, arg_column, "@colours needs a number from 0 to 18");
        else if (once(r, kColours, name))
            m.colour_scheme = static_cast<uint8_t>(n);
    } else if (name == "margin") {
        if (!parse_number(arg, n) || n > 80)
            report(r, arg_column, "@margin needs a number from 0 to 80");
        else if (once(r, kMargin, name))
            m.left_margin = static_cast<uint8_t>(n);
    } else if (name == "menu-style") {
        if (!parse_number(arg, n) || n < 1 || n > 3)
            report(r, arg_column, "@menu-style needs a number from 1 to 3");
        else if (once(r, kMenuStyle, name))
            m.menu_style = static_cast<uint8_t>(n);
    } else if (name == "output") {
        static const char* const kRights[] = {"none", "print", "file", "both"};
        int rights = -1;
        for (int k = 0; k < 4; ++k)
            if (arg == kRights[k]) rights = k;
        if (rights < 0)
            report(r, arg_column, "@output needs none, print, file or both");
        else if (once(r, kOutput, name))
            m.output_rights = static_cast<uint8_t>(rights);
    } else if (name == "encode") {
        if (arg != "on" && arg != "off")
            report(r, arg_column, "@encode needs on or off");
        else if (once(r, kEncode, name))
            m.encode = arg == "on";
    }
}

static void read_text_line(Reader& r, std::string_view line) {
    Manuscript& m = *r.out;
    r.seen_text = true;
    if (m.lines.size() >= kMaxLines) {
        if (m.lines.size() == kMaxLines) {
            report(r, 1, "too many lines; a book holds at most 16800");
            m.lines.push_back({});  // marks the limit as reported
        }
        return;
    }
    ManuscriptLine out;
    out.source_line = r.line_number;
    bool ok = convert_text(r, line, 1, true, out.text);
    if (ok) {
        std::size_t width = out.text.size();
        for (char c : out.text)
            if (c == '\t') width += 7;
        if (width > kMaxLineWidth) {
            report(r, 1, "line expands to " + std::to_string(width) + " characters; at most 255 fit");
            ok = false;
        }
        if (out.text.compare(0, 3, "[X:") == 0 && out.text.find(']') == std::string::npos) {
            report(r, 1, "program line has no ']'");
            ok = false;
        }
    }
    if (r.pending_sections > 0) {
        m.sections.back().first_line = static_cast<LineNumber>(m.lines.size() + 1);
        r.pending_sections = 0;
    }
    m.lines.push_back(std::move(out));
}

// Reads a manuscript; appends "FILE:LINE:COLUMN: error: ..." messages and
// returns false when it has faults.
bool parse_manuscript(std::string_view text, std::string_view file_name, Manuscript& out,
                      std::vector<std::string>& errors) {
    out = Manuscript{};
    Reader r;
    r.file_name = file_name;
    r.errors = &errors;
    r.out = &out;

    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark
    while (pos < text.size() && r.error_count <= kMaxErrors) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++r.line_number;

        if (line.size() >= 2 && line[0] == '@' && line[1] == '@')
            read_text_line(r, line.substr(1));
        else if (!line.empty() && line[0] == '@')
            read_directive(r, line);
        else
            read_text_line(r, line);
    }
    if (out.lines.size() > kMaxLines) out.lines.resize(kMaxLines);
    if (r.pending_sections > 0) {
        r.line_number = r.pending_section_line;
        report(r, 1, "section has no lines");
    }
    if (out.lines.empty() && r.error_count == 0) {
        r.line_number = r.line_number == 0 ? 1 : r.line_number;
        report(r, 1, "the manuscript has no text lines");
    }
    return r.error_count == 0;
}
