#include <string>

#include "binder/binder.h"
#include "binder/source_text.h"
#include "image/line_format.h"

/*
 * The plain-text reader (--from text): every line of the file is a line of
 * the book as it reads. There are no directives and no escapes; tabs go to
 * the next stop of 8 (a stored tab is always eight blanks, so they are
 * expanded here); a form feed becomes the page-break mark; a tilde is
 * text, shown as the PC set's wave. The title is --title or the file name.
 */

static constexpr std::size_t kMaxLineWidth = 255;
static constexpr std::size_t kMaxTitle = 30;

// The last part of a path, or "Untitled" for standard input.
static std::string base_name(std::string_view file_name) {
    if (file_name == "<stdin>") return "Untitled";
    std::size_t slash = file_name.rfind('/');
    return std::string(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
}

// The book title from UTF-8 text, cut with a warning when too long; its
// faults are placed at line 1, column 1.
static std::string book_title(MessageLog& log, std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        uint32_t cp = 0;
        if (!decode_utf8(text, i, cp)) {
            log_error(log, 1, 1, "invalid UTF-8 in the title");
            continue;
        }
        if (cp < 0x20 || cp == 0x7F)
            log_error(log, 1, 1, "control character " + code_point_name(cp) + " in the title");
        else if (cp == kPageBreakMark)
            out.push_back(static_cast<char>(cp));  // the title line shows it as it is
        else
            append_character(log, 1, 1, static_cast<char32_t>(cp), out);
    }
    if (out.size() > kMaxTitle) {
        log_warning(log, 1, 1,
                    "the title has " + std::to_string(out.size()) + " characters; it is cut to the " +
                        std::to_string(kMaxTitle) + " a book title holds");
        out.resize(kMaxTitle);
    }
    return out;
}

// One line of the text as stored bytes; false when it has an error.
static bool read_line(MessageLog& log, uint32_t line_number, std::string_view line, std::string& out) {
    bool ok = true;
    std::size_t column = 1;
    for (std::size_t i = 0; i < line.size(); ++column) {
        const char c = line[i];
        if (c == '\t') {
            out.append(kTabWidth - out.size() % kTabWidth, ' ');
            ++i;
            continue;
        }
        if (c == '\f') {
            out.push_back(static_cast<char>(kFormFeed));
            ++i;
            continue;
        }
        uint32_t cp = 0;
        if (!decode_utf8(line, i, cp)) {
            log_error(log, line_number, column, "invalid UTF-8");
            ok = false;
        } else if (cp < 0x20 || cp == 0x7F) {
            log_error(log, line_number, column,
                      cp == '\r' ? "a carriage return alone in a line; lines end with LF or CR LF"
                                 : "control character " + code_point_name(cp));
            ok = false;
        } else if (!append_character(log, line_number, column, static_cast<char32_t>(cp), out)) {
            ok = false;
        }
    }
    if (ok && out.size() > kMaxLineWidth) {
        log_error(log, line_number, 1,
                  "line is " + std::to_string(out.size()) + " characters wide; at most " +
                      std::to_string(kMaxLineWidth) + " fit");
        ok = false;
    }
    return ok;
}

bool read_plain_text(std::string_view text, std::string_view file_name, const SourceOptions& options,
                     Manuscript& out, std::vector<std::string>& messages) {
    out = Manuscript{};
    MessageLog log;
    log.manuscript = false;
    out.title = book_title(log, options.title.empty() ? base_name(file_name) : options.title);

    std::size_t pos = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte-order mark
    uint32_t line_number = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        ++line_number;
        if (out.lines.size() == kMaxLines) {
            log_error(log, line_number, 1, "too many lines; a book holds at most " + std::to_string(kMaxLines));
            break;
        }
        ManuscriptLine stored;
        stored.source_line = line_number;
        read_line(log, line_number, line, stored.text);
        out.lines.push_back(std::move(stored));
    }
    if (out.lines.empty()) log_error(log, 1, 1, "the text has no lines");
    return log_finish(log, file_name, messages);
}
