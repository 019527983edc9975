#include <algorithm>
#include <cstdio>
#include <string>

#include "binder/binder.h"
#include "binder/source_text.h"
#include "image/line_format.h"

/*
 * The manuscript reader: splits the UTF-8 text into lines, reads the
 * directives, turns escapes and characters into code page 437 bytes, and
 * checks every limit the book image sets. Each fault becomes one message
 * "FILE:LINE:COLUMN: error: ..." (or "warning:" for what binds but is
 * likely a slip); reading goes on to the end so that an author learns of
 * them all (binder/source_text keeps the first hundred and counts the
 * rest), and they come out in line order. The directives are one table:
 * name, limits and reader, and the messages take their limits from it.
 */

static constexpr std::size_t kMaxLineWidth = 255;

struct Directive;

// Reading state of one manuscript.
struct Reader {
    MessageLog log;
    uint32_t line_number = 0;
    bool seen_text = false;
    std::vector<const Directive*> given;  // single-valued settings seen so far
    Manuscript* out = nullptr;
    bool section_pending = false;  // the last section waits for its first line
    uint32_t pending_section_line = 0;
    std::size_t open_highlight_column = 0;  // of a highlight still on, or 0
    std::string open_highlight;             // its escape
};

static void report(Reader& r, std::size_t column, const std::string& message);
static void warn(Reader& r, std::size_t column, const std::string& message);
static bool convert_text(Reader& r, std::string_view s, std::size_t column0, bool line_escapes, std::string& out);
static void read_directive(Reader& r, std::string_view line);
static void read_text_line(Reader& r, std::string_view line, std::size_t column0);

static void report(Reader& r, std::size_t column, const std::string& message) {
    log_error(r.log, r.line_number, column, message);
}

static void warn(Reader& r, std::size_t column, const std::string& message) {
    log_warning(r.log, r.line_number, column, message);
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct LineEscape {
    const char* name;
    uint8_t byte;
};

// clang-format off
static const LineEscape kLineEscapes[] = {
    {"b",  kBoldOn},      {"/b", kBoldOff},
    {"i",  kItalicOn},    {"/i", kItalicOff},
    {"u",  kUnderlineOn}, {"/u", kUnderlineOff},
    {"ff", kFormFeed},  // page-break mark
};
// clang-format on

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
            const std::size_t size_before = out.size();
            if (name.size() == 3 && (name[0] == 'x' || name[0] == 'X') && hex_digit(name[1]) >= 0 &&
                hex_digit(name[2]) >= 0) {
                known = true;
                int b = hex_digit(name[1]) * 16 + hex_digit(name[2]);
                if (b == kLineEnd && line_escapes) {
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
            if (line_escapes && out.size() > size_before) {
                uint8_t b = static_cast<uint8_t>(out.back());
                if (is_highlight_on(b)) {
                    r.open_highlight_column = column;
                    r.open_highlight = std::string(1, '{').append(name).append("}");
                } else if (is_highlight_off(b)) {
                    r.open_highlight_column = 0;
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
        if (cp == '\r') {
            report(r, column, "a carriage return alone in a line; lines end with LF or CR LF");
            ok = false;
        } else if (cp < 0x20 || cp == 0x7F) {
            report(r, column,
                   "control character " + code_point_name(cp) + "; write its glyph or {x" + hex_byte(cp).substr(0, 2) +
                       "}");
            ok = false;
        } else if (!line_escapes && charmap_lookup(static_cast<char32_t>(cp)).kind == CharKind::exact) {
            // A header text is shown as it is: "~" and the glyphs of the
            // switch bytes are characters there.
            out.append(charmap_lookup(static_cast<char32_t>(cp)).bytes);
        } else if (!append_character(r.log, r.line_number, column, static_cast<char32_t>(cp), out)) {
            ok = false;
        }
        ++column;
    }
    return ok;
}

// A directive's name as the author writes it.
static std::string at_name(std::string_view name) { return std::string(1, '@').append(name); }

static bool parse_number(std::string_view s, unsigned& value) {
    if (s.empty() || s.size() > 5) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// What a directive reads: its name, what it sets (for messages), its
// limits and its reader. `most` is the largest number for a number, the
// most characters for a text; `count` how often it may be given; `words`
// the words a choice takes, in the order of their values.
struct Directive {
    const char* name;
    const char* what;
    unsigned least;
    unsigned most;
    std::size_t count;
    bool anywhere;  // may follow text lines
    const char* const* words;
    void (*read)(Reader& r, const Directive& d, std::string_view arg, std::size_t column);
    void (*set)(Manuscript& m, unsigned value);  // for a number or a word
    const char* argument;                        // for --help; a choice shows its words
    const char* help;                            // %L, %M and %C stand for least, most, count
};

static void read_section(Reader& r, const Directive& d, std::string_view arg, std::size_t column);
static void read_title(Reader& r, const Directive& d, std::string_view arg, std::size_t column);
static void read_banner(Reader& r, const Directive& d, std::string_view arg, std::size_t column);
static void read_info(Reader& r, const Directive& d, std::string_view arg, std::size_t column);
static void read_number(Reader& r, const Directive& d, std::string_view arg, std::size_t column);
static void read_word(Reader& r, const Directive& d, std::string_view arg, std::size_t column);

static const char* const kRightsWords[] = {"none", "print", "file", "both", nullptr};  // output_rights 0..3
static const char* const kEncodeWords[] = {"on", "off", nullptr};                      // encode: the first

static void set_colours(Manuscript& m, unsigned v) { m.colour_scheme = static_cast<uint8_t>(v); }
static void set_margin(Manuscript& m, unsigned v) { m.left_margin = static_cast<uint8_t>(v); }
static void set_menu_style(Manuscript& m, unsigned v) { m.menu_style = static_cast<uint8_t>(v); }
static void set_output(Manuscript& m, unsigned v) { m.output_rights = static_cast<uint8_t>(v); }
static void set_encode(Manuscript& m, unsigned v) { m.encode = v == 0; }

// clang-format off
static const Directive kDirectives[] = {
    // name         what             least most count              anywhere words         read          set
    {"title",      "title",          0,    30,  1,                 false,   nullptr,      read_title,   nullptr,
     "TEXT",  "book title, up to %M characters"},
    {"banner",     "banner line",    0,    40,  3,                 false,   nullptr,      read_banner,  nullptr,
     "TEXT",  "banner line of the section menu (up to %C, %M chars)"},
    {"info",       "info line",      0,    58,  10,                false,   nullptr,      read_info,    nullptr,
     "TEXT",  "line of the information screen (up to %C, %M chars)"},
    {"colours",    "colour scheme",  0,    18,  1,                 false,   nullptr,      read_number,  set_colours,
     "N",     "colour scheme %L..%M (default 0)"},
    {"margin",     "left margin",    0,    80,  1,                 false,   nullptr,      read_number,  set_margin,
     "N",     "left margin in columns, %L..%M (default 0)"},
    {"menu-style", "menu style",     1,    3,   1,                 false,   nullptr,      read_number,  set_menu_style,
     "N",     "section menu style %L..%M (default 1)"},
    {"output",     "output rights",  0,    0,   1,                 false,   kRightsWords, read_word,    set_output,
     nullptr, "output the reader may use (default both)"},
    {"encode",     "encoding",       0,    0,   1,                 false,   kEncodeWords, read_word,    set_encode,
     nullptr, "store lines compactly (default on)"},
    {"section",    "section title",  0,    40,  kMaxSectionTitles, true,    nullptr,      read_section, nullptr,
     "TITLE", "the next text line starts a section (up to %C, titles up to %M characters)"},
};
// clang-format on

// A directive's text, converted and checked against its capacity.
static bool directive_text(Reader& r, const Directive& d, std::string_view arg, std::size_t column, std::string& out) {
    out.clear();
    if (!convert_text(r, arg, column, false, out)) return false;
    if (out.size() > d.most) {
        report(r, column,
               std::string(d.what) + " has " + std::to_string(out.size()) + " characters; at most " +
                   std::to_string(d.most) + " fit");
        return false;
    }
    return true;
}

// True the first time a single-valued setting is given.
static bool once(Reader& r, const Directive& d) {
    for (const Directive* g : r.given) {
        if (g == &d) {
            report(r, 1, at_name(d.name) + " is given twice");
            return false;
        }
    }
    r.given.push_back(&d);
    return true;
}

// True while a directive that may be given `d.count` times has room.
static bool room_for(Reader& r, const Directive& d, std::size_t have) {
    if (have < d.count) return true;
    report(r, 1, "too many @" + std::string(d.name) + " lines; a book holds at most " + std::to_string(d.count));
    return false;
}

static void read_section(Reader& r, const Directive& d, std::string_view arg, std::size_t column) {
    Manuscript& m = *r.out;
    if (r.section_pending) {
        // The section before has no lines: said once, at its own line.
        uint32_t here = r.line_number;
        r.line_number = r.pending_section_line;
        report(r, 1, "section has no lines");
        r.line_number = here;
        m.sections.pop_back();
        r.section_pending = false;
    }
    std::string title;
    if (!room_for(r, d, m.sections.size()) || !directive_text(r, d, arg, column, title)) return;
    // It binds, as a blank row of the section menu that still leads there;
    // the author is told, since a blank row names nothing to the reader.
    if (title.find_first_not_of(' ') == std::string::npos)
        warn(r, 1, "section has no title; its row in the section menu is blank");
    m.sections.push_back({title, 0});
    r.section_pending = true;
    r.pending_section_line = r.line_number;
}

static void read_title(Reader& r, const Directive& d, std::string_view arg, std::size_t column) {
    std::string text;
    if (once(r, d) && directive_text(r, d, arg, column, text)) r.out->title = text;
}

static void read_banner(Reader& r, const Directive& d, std::string_view arg, std::size_t column) {
    std::string text;
    if (room_for(r, d, r.out->banners.size()) && directive_text(r, d, arg, column, text))
        r.out->banners.push_back(text);
}

static void read_info(Reader& r, const Directive& d, std::string_view arg, std::size_t column) {
    std::string text;
    if (room_for(r, d, r.out->infos.size()) && directive_text(r, d, arg, column, text)) r.out->infos.push_back(text);
}

static void read_number(Reader& r, const Directive& d, std::string_view arg, std::size_t column) {
    unsigned n = 0;
    if (!parse_number(arg, n) || n < d.least || n > d.most) {
        report(r, column,
               at_name(d.name) + " needs a number from " + std::to_string(d.least) + " to " + std::to_string(d.most));
        return;
    }
    if (once(r, d)) d.set(*r.out, n);
}

static void read_word(Reader& r, const Directive& d, std::string_view arg, std::size_t column) {
    std::string list;
    for (int k = 0; d.words[k]; ++k) {
        if (arg == d.words[k]) {
            if (once(r, d)) d.set(*r.out, static_cast<unsigned>(k));
            return;
        }
        list += k == 0 ? "" : d.words[k + 1] ? ", " : " or ";
        list += d.words[k];
    }
    report(r, column, at_name(d.name) + " needs " + list);
}

// The directives and the limits of a manuscript, as --help shows them.
std::string manuscript_help() {
    std::string out;
    for (const Directive& d : kDirectives) {
        std::string head = std::string("  @").append(d.name).append(" ");
        if (d.argument) {
            head += d.argument;
        } else {
            for (int k = 0; d.words[k]; ++k) head.append(k ? "|" : "").append(d.words[k]);
        }
        std::string help;
        for (const char* c = d.help; *c; ++c) {
            if (*c == '%' && (c[1] == 'L' || c[1] == 'M' || c[1] == 'C')) {
                ++c;
                help += std::to_string(*c == 'L' ? d.least : *c == 'M' ? d.most : d.count);
            } else {
                help += *c;
            }
        }
        // The help starts in column 24 and wraps at a blank before column 79.
        constexpr std::size_t kIndent = 23, kWidth = 78;
        std::string line = head.size() < kIndent ? head + std::string(kIndent - head.size(), ' ') : head + "   ";
        std::size_t at = 0;
        for (;;) {
            const std::size_t room = kWidth > line.size() ? kWidth - line.size() : 0;
            std::size_t cut = help.size() - at <= room ? std::string::npos : help.rfind(' ', at + room);
            if (cut != std::string::npos && cut <= at) cut = help.find(' ', at + 1);  // a word wider than the room
            if (cut == std::string::npos) {
                out += line + help.substr(at) + "\n";
                break;
            }
            out += line + help.substr(at, cut - at) + "\n";
            at = cut + 1;
            line = std::string(kIndent, ' ');
        }
    }
    out += "Settings come before the first text line; @section may come anywhere.\n";
    out += "A book holds at most " + std::to_string(kMaxLines) + " lines of at most " + std::to_string(kMaxLineWidth) +
           " characters each.\n";
    return out;
}

// Edits (insert, delete, change, swap two neighbours) between two names,
// letters compared without case.
static std::size_t edit_distance(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// The known directive nearest to an unknown name, or null when none is
// close: at most two edits (one for names of up to four letters).
static const Directive* nearest_directive(std::string_view name) {
    if (name.size() > 20) return nullptr;
    const Directive* best = nullptr;
    std::size_t best_distance = name.size() <= 4 ? 2 : 3;
    for (const Directive& d : kDirectives) {
        std::size_t distance = edit_distance(name, d.name);
        if (distance < best_distance) {
            best = &d;
            best_distance = distance;
        }
    }
    return best;
}

static void read_directive(Reader& r, std::string_view line) {
    std::size_t end = line.find(' ');
    std::string_view name = line.substr(1, end == std::string_view::npos ? line.npos : end - 1);
    std::string_view arg = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
    const std::size_t arg_column = name.size() + 3;
    for (const Directive& d : kDirectives) {
        if (name != d.name) continue;
        if (r.seen_text && !d.anywhere) {
            report(r, 1, at_name(name) + " must come before the first text line");
            return;
        }
        d.read(r, d, arg, arg_column);
        return;
    }
    std::string message = "unknown directive @" + std::string(name);
    if (const Directive* near = nearest_directive(name)) message += "; did you mean @" + std::string(near->name) + "?";
    report(r, 2, message + " (write @@ for a literal '@')");
}

// The name a program line runs: its reference up to the first blank.
static std::string_view program_name(std::string_view text) {
    std::string_view reference = program_reference(text);
    return reference.substr(0, reference.find(' '));
}

static void read_text_line(Reader& r, std::string_view line, std::size_t column0) {
    Manuscript& m = *r.out;
    r.seen_text = true;
    if (m.lines.size() >= kMaxLines) {
        if (m.lines.size() == kMaxLines) {
            report(r, 1, "too many lines; a book holds at most " + std::to_string(kMaxLines));
            m.lines.push_back({});  // marks the limit as reported
        }
        return;
    }
    ManuscriptLine out;
    out.source_line = r.line_number;
    r.open_highlight_column = 0;
    bool ok = convert_text(r, line, column0, true, out.text);
    if (ok) {
        std::size_t width = out.text.size();
        for (char c : out.text)
            if (c == '\t') width += 7;
        if (width > kMaxLineWidth) {
            report(r, 1,
                   "line expands to " + std::to_string(width) + " characters; at most " +
                       std::to_string(kMaxLineWidth) + " fit");
            ok = false;
        }
        if (is_program_text(out.text)) {
            if (out.text.find(kProgramEnd) == std::string::npos) {
                report(r, 1, "program line has no ']'");
                ok = false;
            } else if (program_name(out.text).empty()) {
                report(r, column0 + kProgramMarker.size(), "program line names no program");
                ok = false;
            }
        }
        if (ok) check_line_reach(r.log, r.line_number, out.text, m.left_margin);
        if (r.open_highlight_column != 0)
            warn(r, r.open_highlight_column,
                 "highlight " + r.open_highlight +
                     " is still on at the end of the line; it paints the rest of "
                     "the row (close it with its {/...})");
    }
    if (r.section_pending) {
        m.sections.back().first_line = static_cast<LineNumber>(m.lines.size() + 1);
        r.section_pending = false;
    }
    m.lines.push_back(std::move(out));
}

// Reads a manuscript; appends its messages in line order.
bool parse_manuscript(std::string_view text, std::string_view file_name, Manuscript& out,
                      std::vector<std::string>& messages) {
    out = Manuscript{};
    Reader r;
    r.out = &out;

    std::size_t pos = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") pos = 3;  // a byte-order mark
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++r.line_number;

        if (line.size() >= 2 && line[0] == '@' && line[1] == '@')
            read_text_line(r, line.substr(1), 2);
        else if (!line.empty() && line[0] == '@')
            read_directive(r, line);
        else
            read_text_line(r, line, 1);
    }
    if (out.lines.size() > kMaxLines) out.lines.resize(kMaxLines);
    if (r.section_pending) {
        r.line_number = r.pending_section_line;
        report(r, 1, "section has no lines");
    }
    if (out.lines.empty() && r.log.errors == 0) {
        r.line_number = r.line_number == 0 ? 1 : r.line_number;
        report(r, 1, "the manuscript has no text lines");
    }

    return log_finish(r.log, file_name, messages);
}
