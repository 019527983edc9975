#include "binder/source_text.h"

#include <algorithm>
#include <cstdio>

#include "image/line_format.h"
#include "platform/video.h"

/*
 * The shared ground of the binder's readers: a message log that counts
 * every error but keeps only the first hundred (a huge broken file stays
 * quick and the author still learns how many remain), the UTF-8 decoder,
 * and the step from a character to the bytes of a book line through the
 * character map (binder/charmap), with one warning per kind of stand-in at
 * its first place.
 */

void log_error(MessageLog& log, uint32_t line, std::size_t column, std::string text) {
    // The count keeps growing past the shown limit, so log_finish can report how many messages
    // were dropped.
    ++log.errors;
    if (log.errors <= kMaxShownErrors) log.messages.push_back({line, column, false, std::move(text)});
}

void log_warning(MessageLog& log, uint32_t line, std::size_t column, std::string text) {
    ++log.warnings;
    // Warnings have their own count against the same limit, so a flood of warnings never hides an
    // error.
    if (log.warnings <= kMaxShownErrors) log.messages.push_back({line, column, true, std::move(text)});
}

bool log_finish(MessageLog& log, std::string_view file_name, std::vector<std::string>& out) {
    for (std::size_t k = 0; k < kCharKindCount; ++k) {
        const StandInCount& c = log.stand_ins[k];
        if (c.count == 0) continue;
        // One summary per kind that occurred, placed where that kind first appeared, so the sort
        // below puts it among the messages of that line.
        log.messages.push_back({c.line, c.column, true,
                                std::string(charmap_kind_text(static_cast<CharKind>(k))) + " (" +
                                    std::to_string(c.count) + (c.count == 1 ? " time" : " times") +
                                    ", the first here)"});
    }
    if (log.tildes.count) {
        log.messages.push_back(
            {log.tildes.line, log.tildes.column, true,
             "\"~\" is a page-break mark (" + std::to_string(log.tildes.count) +
                 (log.tildes.count == 1 ? " time" : " times") +
                 ", the first here): it is not shown on screen, it is left out of text sent to a file, "
                 "and printing starts a new page at it; write {xF7} for a visible \xE2\x89\x88"});
    }
    // A stable sort keeps messages at the same line and column in the order they were logged.
    std::stable_sort(log.messages.begin(), log.messages.end(), [](const SourceMessage& a, const SourceMessage& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    for (const SourceMessage& m : log.messages) {
        std::string s(file_name);
        s.append(":").append(std::to_string(m.line)).append(":").append(std::to_string(m.column));
        s.append(m.warning ? ": warning: " : ": error: ").append(m.text);
        out.push_back(std::move(s));
    }
    // The overflow notes come after the sorted messages and carry no line or column.
    if (log.warnings > kMaxShownErrors) {
        const std::size_t more = log.warnings - kMaxShownErrors;
        out.push_back(std::string(file_name) + ": warning: " + std::to_string(more) +
                      (more == 1 ? " more warning is" : " more warnings are") + " not shown");
    }
    if (log.errors > kMaxShownErrors) {
        const std::size_t more = log.errors - kMaxShownErrors;
        out.push_back(std::string(file_name) + ": error: too many errors; " + std::to_string(more) +
                      (more == 1 ? " more is" : " more are") + " not shown");
    }
    return log.errors == 0;
}

// The caller must ensure i < s.size(). On success i moves past the whole sequence. Example: bytes
// C3 A9 give a lead with n = 1 and cp = 3; the continuation adds 29h, so cp = (3 << 6) | 29h =
// E9h, and i advances by 2.
bool decode_utf8(std::string_view s, std::size_t& i, uint32_t& cp) {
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
        // A bad lead byte, or a bad or missing continuation below, skips one byte only, so the
        // next byte is decoded afresh.
        ++i;
        return false;
    }
    // The last continuation byte sits at i + n, so it must lie below s.size().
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
    // Overlong forms, values past 10FFFFh and surrogates consume the whole sequence but still
    // count as invalid.
    i += n + 1;
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

std::string code_point_name(uint32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

std::string hex_byte(unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02Xh", value & 0xFF);
    return buf;
}

// The bytes that stand for themselves nowhere in a stored line: the
// attribute switches, tab, form feed and carriage return.
static bool has_line_meaning(uint8_t b) {
    return is_attribute_switch(b) || b == kTab || b == kFormFeed || b == kLineEnd;
}

// Only the first occurrence sets the place, which is where the summary is reported.
static void count(StandInCount& c, uint32_t line, std::size_t column) {
    if (c.count++ == 0) {
        c.line = line;
        c.column = column;
    }
}

bool append_character(MessageLog& log, uint32_t line, std::size_t column, char32_t cp, std::string& out) {
    if (cp == kPageBreakMark) {
        if (log.manuscript) {
            count(log.tildes, line, column);
            out.push_back(static_cast<char>(kPageBreakMark));
        } else {
            count(log.stand_ins[static_cast<std::size_t>(CharKind::tilde)], line, column);
            out.push_back(static_cast<char>(kTildeStandIn));
        }
        return true;
    }
    const CharMapping m = charmap_lookup(cp);
    if (m.kind == CharKind::none) {
        log_error(log, line, column,
                  "character " + code_point_name(cp) +
                      " is not in code page 437 and has no stand-in (octavo-bind --charset lists them)");
        return false;
    }
    // Only the first mapped byte is tested, against the bytes a stored line gives meaning to.
    if (m.kind == CharKind::exact && has_line_meaning(static_cast<uint8_t>(m.bytes[0]))) {
        log_error(log, line, column,
                  "character " + code_point_name(cp) + " is the byte " + hex_byte(static_cast<uint8_t>(m.bytes[0])) +
                      ", which has a meaning of its own in a line" +
                      (log.manuscript ? "; use its escape" : " and cannot be written"));
        return false;
    }
    if (m.kind != CharKind::exact) count(log.stand_ins[static_cast<std::size_t>(m.kind)], line, column);
    out.append(m.bytes);
    return true;
}

std::size_t line_screen_width(std::string_view text) {
    std::size_t width = 0;
    // The hidden prefix takes no columns; a tab counts a full kTabWidth, and attribute switches
    // and page-break marks take none.
    for (std::size_t i = hidden_prefix_length(text); i < text.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == kTab)
            width += kTabWidth;
        else if (!is_attribute_switch(c) && c != kPageBreakMark)
            ++width;
    }
    return width;
}

void check_line_reach(MessageLog& log, uint32_t line, std::string_view text, unsigned left_margin) {
    // The last column the sideways keys reach; a line whose margin plus width goes past it gets a
    // warning, not an error.
    constexpr std::size_t kLastReachable = kLastShift + kScreenColumns;
    const std::size_t end = left_margin + line_screen_width(text);
    if (end <= kLastReachable) return;
    log_warning(log, line, 1,
                "the end of this line can't be reached: it ends in column " + std::to_string(end) +
                    (left_margin ? " with the margin of " + std::to_string(left_margin) : std::string()) +
                    ", and the sideways keys show up to column " + std::to_string(kLastReachable));
}
