/*
 * Turns Markdown text into a Manuscript. read_markdown strips a byte-order mark and any front
 * matter, lets cmark-gfm parse the rest with the table and strikethrough extensions, and walks the
 * tree through render_blocks. One Layout carries the shared state down the walk: the output, the
 * message log, a stack of prefix levels that nested blocks push and pop, the section budget and
 * the first heading. Block renderers build byte strings with highlight switches and hand them to
 * emit_wrapped or emit_line, and emit_line is where every line is appended. section_level must run
 * before rendering, and set_title after it, because the title may come from a heading found while
 * rendering.
 */
#include "binder/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <memory>
#include <string>

#include "binder/source_text.h"
#include "image/line_format.h"
#include "platform/video.h"

/*
 * The Markdown reader. cmark-gfm parses the file (CommonMark with GitHub's
 * tables and strikethrough); this module lays the tree out as the lines of
 * a console book: headings of the top levels start sections, paragraphs
 * and list items are wrapped at the page's width behind a prefix (list
 * markers, hanging indents, quote bars), code blocks are kept line for
 * line, tables are framed with the PC's box characters. Characters go
 * through the character map with their place in the Markdown source, so
 * the messages point there.
 *
 * A laid-out line holds highlight switches: emphasis italic, strong bold,
 * a code span underlined. The viewer starts every line unhighlighted, so a
 * wrapped highlight is closed at the end of each line and opened again at
 * the start of the next; a highlight nested in another opens the outer one
 * again when it closes.
 */

namespace {

// emit_line reports a line wider than this but still adds it.
constexpr std::size_t kMaxLineWidth = 255;
// set_title cuts the title to this many bytes and warns.
constexpr std::size_t kMaxTitle = 30;
// section_title cuts menu entries to this many bytes, then trims trailing blanks.
constexpr std::size_t kMaxSectionTitle = 40;
constexpr std::size_t kNarrowest = 20;  // the least wrapping width, however deep the nesting
// plain_of drops it, and a table cell turns it into a blank, since a cell is one line.
constexpr char kHardBreak = '\n';       // in a laid-out paragraph: a line break the author asked for

// clang-format off
constexpr char kBullets[]   = {'\xF9', '-'};                  // "∙" and "-", by depth
// Used as both the first and the rest text of its level, so every line of a quote carries the bar.
constexpr char kQuoteBar[]  = "\xB3 ";                        // "│ "
// Underlines headings below the section level, and draws thematic breaks and table borders.
constexpr char kRule        = '\xC4';                         // "─"
// Underlines headings that start a section.
constexpr char kSectionRule = '\xCD';                         // "═"
// Box corners and joints, single lines: top, middle and bottom rows.
constexpr char kTableTop[]    = {'\xDA', '\xC2', '\xBF'};     // ┌ ┬ ┐
constexpr char kTableMiddle[] = {'\xC3', '\xC5', '\xB4'};     // ├ ┼ ┤
constexpr char kTableBottom[] = {'\xC0', '\xC1', '\xD9'};     // └ ┴ ┘
// Drawn at the left edge and after each cell of a table row.
constexpr char kTableBar      = '\xB3';                       // │
// clang-format on

// One part of the prefix of every line: the text before the first line of
// a block (a list marker) and before the rest (its hanging indent).
struct PrefixLevel {
    std::string first;
    std::string rest;
    // take_prefix sets this after the first line, so a new level shows `first` once and `rest`
    // from then on.
    bool used = false;
};

// The state of one read_markdown call, shared by every render function.
struct Layout {
    MessageLog log;
    // The caller's Manuscript. Lines and sections are appended here.
    Manuscript* out = nullptr;
    // The text after any byte-order mark. Line starts and character columns are measured against
    // it.
    std::string_view source;
    std::vector<std::size_t> line_starts;  // byte offset of each source line
    // Outermost level first. Blocks push a level before rendering their children and pop it after.
    std::vector<PrefixLevel> prefix;
    // read_markdown replaces the default with the result of section_level().
    unsigned section_level = 2;  // headings of levels 1..this start sections
    // render_heading decrements this for each section. At zero, later headings still print but get
    // no menu entry.
    std::size_t sections_left = kMaxSectionTitles;
    // wrap_width subtracts the manuscript's left margin and the current prefix from this.
    std::size_t page_width = kScreenColumns;
    // Every dropped HTML node is counted. The place of the first is kept so that read_markdown
    // warns only once.
    std::size_t html_count = 0;
    uint32_t html_line = 0;
    std::size_t html_column = 0;
    std::string first_heading;  // the first level-1 heading, for the title
    // Kept apart from first_heading, because a first heading can be empty and still counts.
    bool have_first_heading = false;
    // The depth of unordered lists only; render_list picks the bullet from its parity.
    int bullet_depth = 0;
    // Once set, emit_line drops lines without a message, so the limit is reported once.
    bool too_many_lines = false;
};

// Declared ahead because render_block and render_list recurse back into it.
void render_blocks(Layout& l, cmark_node* parent);

// Extension nodes such as table and strikethrough are told apart by their type string. A null type
// string counts as no match.
bool is_type(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::string_view(type) == name;
}

// The column, in characters, of a byte column of a source line.
std::size_t char_column(const Layout& l, int line, int byte_column) {
    // A line outside the table or a byte column below 1 falls back to the byte column itself, or
    // to 1.
    if (line < 1 || static_cast<std::size_t>(line) > l.line_starts.size() || byte_column < 1)
        return byte_column < 1 ? 1 : static_cast<std::size_t>(byte_column);
    const std::size_t start = l.line_starts[static_cast<std::size_t>(line) - 1];
    std::size_t column = 1;
    for (std::size_t i = start; i < start + static_cast<std::size_t>(byte_column) - 1 && i < l.source.size(); ++i)
        if ((static_cast<unsigned char>(l.source[i]) & 0xC0) != 0x80) ++column;
    return column;
}

// Appends UTF-8 text from the source at (line, column) as book bytes;
// a tab in code becomes blanks to the next stop of 8 counted from `base`.
void append_text(Layout& l, std::string_view text, uint32_t line, std::size_t column, std::string& out,
                 std::size_t base = std::string::npos) {
    // i moves only in the tab branch and inside decode_utf8, while column steps once per loop, so
    // column counts characters rather than bytes.
    for (std::size_t i = 0; i < text.size(); ++column) {
        if (text[i] == '\t') {
            // Without a base, as in running text, a tab is one blank. In code, `at` is the bytes
            // written since base: at 3 with stops of 8, the tab adds 8 - 3 = 5 blanks.
            const std::size_t at = base == std::string::npos ? 0 : out.size() - base;
            out.append(base == std::string::npos ? 1 : kTabWidth - at % kTabWidth, ' ');
            ++i;
            continue;
        }
        uint32_t cp = 0;
        // Bad UTF-8 and control characters are reported and left out. Everything else goes through
        // append_character with its source place.
        if (!decode_utf8(text, i, cp))
            log_error(l.log, line, column, "invalid UTF-8");
        else if (cp < 0x20 || cp == 0x7F)
            log_error(l.log, line, column, "control character " + code_point_name(cp));
        else
            append_character(l.log, line, column, static_cast<char32_t>(cp), out);
    }
}

uint32_t line_of(cmark_node* node) { return static_cast<uint32_t>(std::max(1, cmark_node_get_start_line(node))); }

std::size_t column_of(const Layout& l, cmark_node* node) {
    return char_column(l, cmark_node_get_start_line(node), cmark_node_get_start_column(node));
}

// Counts every HTML node but records only the first one's place.
void count_html(Layout& l, cmark_node* node) {
    if (l.html_count++ == 0) {
        l.html_line = line_of(node);
        l.html_column = column_of(l, node);
    }
}

// ---------------------------------------------------------------- inlines

uint8_t off_of(uint8_t on) {
    return on == kBoldOn ? kBoldOff : on == kItalicOn ? kItalicOff : kUnderlineOff;
}

// Collects the inlines of one block. `open` is a stack, so nested highlights close in order.
struct Inlines {
    std::string text;               // book bytes, switches and hard breaks
    std::vector<uint8_t> open;      // highlights on, innermost last
};

void highlight_on(Inlines& in, uint8_t on) {
    in.text.push_back(static_cast<char>(on));
    in.open.push_back(on);
}

// Closes the innermost highlight and reopens the outer one, because only one switch is on at a
// time. "**a *b* c**" becomes bold-on a, italic-on b, italic-off, bold-on, c, bold-off. Calls must
// pair with highlight_on, since `open` must not be empty.
void highlight_off(Inlines& in) {
    in.text.push_back(static_cast<char>(off_of(in.open.back())));
    in.open.pop_back();
    if (!in.open.empty()) in.text.push_back(static_cast<char>(in.open.back()));
}

// The text of inlines without their switches: a link's text, an alt text.
std::string plain_of(std::string_view bytes) {
    std::string out;
    for (char c : bytes)
        if (!is_attribute_switch(static_cast<uint8_t>(c)) && c != kHardBreak) out.push_back(c);
    return out;
}

// Appends each child's bytes in tree order and recurses into containers. Each node's source place
// is passed along for messages.
void render_inlines(Layout& l, cmark_node* parent, Inlines& in) {
    for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
        const uint32_t line = line_of(n);
        const std::size_t column = column_of(l, n);
        switch (cmark_node_get_type(n)) {
            case CMARK_NODE_TEXT:
                append_text(l, cmark_node_get_literal(n), line, column, in.text);
                break;
            case CMARK_NODE_SOFTBREAK:
                // A soft break becomes a blank, so emit_wrapped rewraps the paragraph freely.
                in.text.push_back(' ');
                break;
            case CMARK_NODE_LINEBREAK:
                in.text.push_back(kHardBreak);
                break;
            case CMARK_NODE_CODE:
                highlight_on(in, kUnderlineOn);
                // column + 1 places characters one past the node's start, past an opening
                // backtick.
                append_text(l, cmark_node_get_literal(n), line, column + 1, in.text);
                highlight_off(in);
                break;
            case CMARK_NODE_HTML_INLINE:
                // Inline HTML is not shown, only counted for the warning.
                count_html(l, n);
                break;
            case CMARK_NODE_EMPH:
            case CMARK_NODE_STRONG:
                highlight_on(in, cmark_node_get_type(n) == CMARK_NODE_EMPH ? kItalicOn : kBoldOn);
                render_inlines(l, n, in);
                highlight_off(in);
                break;
            case CMARK_NODE_LINK: {
                // Marks where the link text begins, so the shown text can be compared with the
                // URL.
                const std::size_t start = in.text.size();
                render_inlines(l, n, in);
                std::string url;
                append_text(l, cmark_node_get_url(n) ? cmark_node_get_url(n) : "", line, column, url);
                std::string shown = plain_of(std::string_view(in.text).substr(start));
                std::string_view bare = url;
                if (bare.starts_with("mailto:") && !shown.starts_with("mailto:")) bare.remove_prefix(7);
                // A link whose text already equals its URL, such as an autolink, is not repeated.
                if (!bare.empty() && bare != shown) in.text += " (" + url + ")";
                break;
            }
            case CMARK_NODE_IMAGE: {
                // The alt text goes into its own Inlines. Its switches are then stripped by
                // plain_of and never touch the outer open stack.
                Inlines alt;
                render_inlines(l, n, alt);
                in.text += "[image: " + plain_of(alt.text) + "]";
                break;
            }
            default:
                // Strikethrough has no highlight, so it is shown with brackets around the text.
                if (is_type(n, "strikethrough")) {
                    in.text += "[-";
                    render_inlines(l, n, in);
                    in.text += "-]";
                } else {
                    render_inlines(l, n, in);  // any other inline: its text
                }
                break;
        }
    }
}

// One column per book byte, skipping switch bytes.
std::size_t width_of(std::string_view bytes) {
    std::size_t w = 0;
    for (char c : bytes)
        if (!is_attribute_switch(static_cast<uint8_t>(c))) ++w;
    return w;
}

// ------------------------------------------------------------------ lines

// The prefix of the next line: each level's first text once, then its rest.
std::string take_prefix(Layout& l) {
    // Marks every level used, so it must be called exactly once per emitted line. An extra call
    // would swallow a list marker.
    std::string out;
    for (PrefixLevel& p : l.prefix) {
        out += p.used ? p.rest : p.first;
        p.used = true;
    }
    return out;
}

// Measures what take_prefix would return next, without marking any level used.
std::size_t prefix_width(const Layout& l) {
    std::size_t w = 0;
    for (const PrefixLevel& p : l.prefix) w += p.used ? p.rest.size() : p.first.size();
    return w;
}

// The width a wrapped line may take behind the prefix.
std::size_t wrap_width(const Layout& l) {
    // With page 80, margin 0 and prefix 4, lines get 76 columns. With a prefix of 65, 80 is not
    // above 85, so lines get kNarrowest (20) and may run past the page.
    const std::size_t page = l.page_width > l.out->left_margin ? l.page_width - l.out->left_margin : kNarrowest;
    const std::size_t prefix = prefix_width(l);
    return page > prefix + kNarrowest ? page - prefix : kNarrowest;
}

void emit_line(Layout& l, std::string text, uint32_t source_line) {
    if (l.too_many_lines) return;
    // At the limit the error is logged once and the flag stops all later lines.
    if (l.out->lines.size() >= kMaxLines) {
        log_error(l.log, source_line, 1, "too many lines; a book holds at most " + std::to_string(kMaxLines));
        l.too_many_lines = true;
        return;
    }
    const std::size_t width = line_screen_width(text);
    if (width > kMaxLineWidth)
        log_error(l.log, source_line, 1,
                  "line is " + std::to_string(width) + " characters wide in the book; at most " +
                      std::to_string(kMaxLineWidth) + " fit");
    // Each line is stored with the source line it came from.
    l.out->lines.push_back({std::move(text), source_line});
}

// A blank line keeps the prefix (a quote bar, say) without its trailing blanks. It also uses up a
// level's first text if that has not been shown yet.
void emit_blank(Layout& l, uint32_t source_line) {
    std::string p = take_prefix(l);
    while (!p.empty() && p.back() == ' ') p.pop_back();
    emit_line(l, p, source_line);
}

// Wraps laid-out inlines at the width behind the prefix and emits them.
void emit_wrapped(Layout& l, const std::string& text, uint32_t source_line) {
    uint8_t state = 0;  // the highlight on at the current place, or 0
    std::string line;
    std::size_t line_width = 0;
    // The highlight on where the current line began. flush opens it again at that line's start.
    uint8_t line_start_state = 0;
    bool have_words = false;
    // force emits even an empty line, as a hard break needs. A highlight still on is closed at the
    // line's end and carried to the next line through line_start_state.
    auto flush = [&](bool force) {
        if (!have_words && !force) return;
        std::string out = take_prefix(l);
        if (line_start_state) out.push_back(static_cast<char>(line_start_state));
        out += line;
        if (state) out.push_back(static_cast<char>(off_of(state)));
        emit_line(l, std::move(out), source_line);
        line.clear();
        line_width = 0;
        line_start_state = state;
        have_words = false;
    };
    auto add_word = [&](std::string_view word) {
        // Recomputed for each word from the current prefix.
        const std::size_t width = wrap_width(l);
        std::size_t w = width_of(word);
        // Wraps before a word that would not fit together with its separating blank.
        if (have_words && line_width + 1 + w > width) flush(false);
        if (have_words) {
            line.push_back(' ');
            ++line_width;
        } else if (w == 0 && word.empty()) {
            return;  // blanks at the start of a wrapped line
        }
        for (char c : word) {
            const uint8_t b = static_cast<uint8_t>(c);
            // state follows the switches inside the word, so a flush in mid-word closes and
            // reopens the right highlight.
            if (is_highlight_on(b)) state = b;
            if (is_highlight_off(b)) state = 0;
            // A word wider than the line is cut where the line is full.
            if (!is_attribute_switch(b) && line_width == width) flush(false);
            line.push_back(c);
            if (!is_attribute_switch(b)) ++line_width;
            have_words = true;
        }
        have_words = true;
    };
    std::size_t start = 0;
    // i runs up to text.size() itself so the last word is added. Words split at blanks and hard
    // breaks.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != ' ' && text[i] != kHardBreak) continue;
        add_word(std::string_view(text).substr(start, i - start));
        // A hard break ends the line even when it is empty.
        if (i < text.size() && text[i] == kHardBreak) flush(true);
        start = i + 1;
    }
    // The last line is emitted only if it holds words.
    flush(false);
}

// A heading's text for the menu: its inlines without switches, cut to the
// width of a section title.
std::string section_title(Layout& l, const std::string& text, cmark_node* node) {
    // Measured in book bytes, after the switches and breaks are removed.
    std::string title = plain_of(text);
    if (title.size() > kMaxSectionTitle) {
        log_warning(l.log, line_of(node), column_of(l, node),
                    "section title has " + std::to_string(title.size()) + " characters; it is cut to the " +
                        std::to_string(kMaxSectionTitle) + " the menu shows");
        title.resize(kMaxSectionTitle);
        while (!title.empty() && title.back() == ' ') title.pop_back();
    }
    return title;
}

// The heading is made bold, wrapped, then underlined with a rule as wide as its widest line. top
// is true only for children of the document, so headings inside lists or quotes never start
// sections.
void render_heading(Layout& l, cmark_node* node, bool top) {
    Inlines in;
    highlight_on(in, kBoldOn);
    render_inlines(l, node, in);
    highlight_off(in);
    const int level = cmark_node_get_heading_level(node);
    const std::string plain = plain_of(in.text);
    // The first level-1 heading anywhere in the text is kept, nested or not.
    if (level == 1 && !l.have_first_heading) {
        l.first_heading = plain;
        l.have_first_heading = true;
    }
    // An empty heading never becomes a section.
    const bool section = top && static_cast<unsigned>(level) <= l.section_level && !plain.empty();
    if (section && l.sections_left > 0) {
        --l.sections_left;
        // The section points at the 1-based number of the heading's first line, the next line to
        // be emitted.
        l.out->sections.push_back({section_title(l, in.text, node), static_cast<LineNumber>(l.out->lines.size() + 1)});
    }
    const std::size_t before = l.out->lines.size();
    emit_wrapped(l, in.text, line_of(node));
    std::size_t widest = 0;
    for (std::size_t i = before; i < l.out->lines.size(); ++i)
        widest = std::max(widest, line_screen_width(l.out->lines[i].text));
    std::string rule = take_prefix(l);
    widest -= std::min(widest, rule.size());
    rule.append(widest, section ? kSectionRule : kRule);
    emit_line(l, rule, line_of(node));
}

// Each line of the literal becomes one line behind a four-blank indent, without wrapping.
void render_code_block(Layout& l, cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    std::string_view code = literal ? literal : "";
    // A trailing newline would otherwise produce an empty last line.
    if (!code.empty() && code.back() == '\n') code.remove_suffix(1);
    int fence_length = 0, fence_offset = 0;
    char fence_char = 0;
    const bool fenced = cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_char) != 0;
    // Fenced content begins the line after the opening fence and is reported from column 1.
    // Indented content uses the node's own column.
    uint32_t line = line_of(node) + (fenced ? 1 : 0);
    const std::size_t column = fenced ? 1 : column_of(l, node);
    PrefixLevel indent{"    ", "    ", false};
    l.prefix.push_back(indent);
    // The loop runs at least once, so an empty block still gives one indented line.
    for (std::size_t at = 0;; ++line) {
        std::size_t nl = code.find('\n', at);
        std::string_view text = code.substr(at, nl == std::string_view::npos ? code.npos : nl - at);
        std::string out = take_prefix(l);
        // base is the prefix length, so tab stops count from the code's first column, not the
        // page's. A leading tab becomes 8 blanks after the 4-blank indent.
        append_text(l, text, line, column, out, out.size());
        emit_line(l, std::move(out), line);
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    l.prefix.pop_back();
}

void render_list(Layout& l, cmark_node* node) {
    const bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
    const bool tight = cmark_node_get_list_tight(node) != 0;
    const int start = cmark_node_get_list_start(node);
    const char delim = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ')' : '.';
    int count = 0;
    for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item)) ++count;
    // The digits of the largest number plus the delimiter, so numbers align on the right. With
    // start 8 and 3 items the largest is 10 and the width 3: the markers are "   8. " and "  10.
    // ", both 6 wide.
    const std::size_t number_width = std::to_string(std::max(start, start + count - 1)).size() + 1;
    // The bullet is picked before the depth is raised: top-level lists get the first, nested ones
    // alternate. Ordered lists leave the depth as it is.
    const char bullet = kBullets[l.bullet_depth % 2];
    if (!ordered) ++l.bullet_depth;
    int number = start;
    for (cmark_node* item = cmark_node_first_child(node); item; item = cmark_node_next(item), ++number) {
        // A loose list separates items with a blank line. It is emitted before the next marker is
        // pushed, so it carries only the outer prefix.
        if (item != cmark_node_first_child(node) && !tight) emit_blank(l, line_of(item));
        std::string marker = "  ";
        if (ordered) {
            std::string n = std::to_string(number) + delim;
            marker += std::string(number_width - n.size(), ' ') + n + " ";
        } else {
            marker += std::string(1, bullet) + " ";
        }
        // rest is blanks as wide as the marker, which gives the item's hanging indent.
        l.prefix.push_back({marker, std::string(marker.size(), ' '), false});
        if (cmark_node_first_child(item))
            render_blocks(l, item);
        else
            emit_line(l, take_prefix(l), line_of(item));  // an empty item shows its marker
        l.prefix.pop_back();
    }
    if (!ordered) --l.bullet_depth;
}

// Two passes: every cell is rendered first to find the column widths, then the borders and rows
// are drawn.
void render_table(Layout& l, cmark_node* node) {
    const uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
    const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(node);
    struct Row {
        std::vector<std::string> cells;
        bool header;
        uint32_t line;
    };
    std::vector<Row> rows;
    // Widths start at 1, so an all-empty column still has room.
    std::vector<std::size_t> widths(columns, 1);
    for (cmark_node* r = cmark_node_first_child(node); r; r = cmark_node_next(r)) {
        Row row{{}, cmark_gfm_extensions_get_table_row_is_header(r) != 0, line_of(r)};
        // Cells beyond the table's column count are dropped. The resize below pads short rows with
        // empty cells.
        for (cmark_node* c = cmark_node_first_child(r); c && row.cells.size() < columns; c = cmark_node_next(c)) {
            Inlines in;
            if (row.header) highlight_on(in, kBoldOn);
            render_inlines(l, c, in);
            if (row.header) highlight_off(in);
            for (char& ch : in.text)
                if (ch == kHardBreak) ch = ' ';
            widths[row.cells.size()] = std::max(widths[row.cells.size()], width_of(in.text));
            row.cells.push_back(std::move(in.text));
        }
        row.cells.resize(columns);
        rows.push_back(std::move(row));
    }
    // Each column takes its width plus 2 for the blank on either side of the cell.
    auto border = [&](const char* joints) {
        std::string s = take_prefix(l);
        s.push_back(joints[0]);
        for (std::size_t c = 0; c < columns; ++c) {
            s.append(widths[c] + 2, kRule);
            s.push_back(c + 1 < columns ? joints[1] : joints[2]);
        }
        emit_line(l, s, line_of(node));
    };
    border(kTableTop);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::string s = take_prefix(l);
        s.push_back(kTableBar);
        for (std::size_t c = 0; c < columns; ++c) {
            // room is the unused width of the cell. Alignment bytes are 'l', 'c', 'r' or 0.
            // Centering a 4-wide cell in 7 puts 1 blank on the left and 2 on the right.
            const std::size_t room = widths[c] - width_of(rows[r].cells[c]);
            const uint8_t align = alignments ? alignments[c] : 0;
            const std::size_t left = align == 'r' ? room : align == 'c' ? room / 2 : 0;
            s += " " + std::string(left, ' ') + rows[r].cells[c] + std::string(room - left, ' ') + " ";
            s.push_back(kTableBar);
        }
        emit_line(l, s, rows[r].line);
        // A rule under the header only when more rows follow.
        if (rows[r].header && r + 1 < rows.size()) border(kTableMiddle);
    }
    border(kTableBottom);
}

// Dispatches one block. Tables are recognized by their type string, and any other container has
// its children rendered.
void render_block(Layout& l, cmark_node* node, bool top) {
    switch (cmark_node_get_type(node)) {
        case CMARK_NODE_PARAGRAPH: {
            Inlines in;
            render_inlines(l, node, in);
            emit_wrapped(l, in.text, line_of(node));
            break;
        }
        case CMARK_NODE_HEADING:
            render_heading(l, node, top);
            break;
        case CMARK_NODE_CODE_BLOCK:
            render_code_block(l, node);
            break;
        case CMARK_NODE_LIST:
            render_list(l, node);
            break;
        case CMARK_NODE_BLOCK_QUOTE:
            // Nested quotes stack one bar per level.
            l.prefix.push_back({kQuoteBar, kQuoteBar, false});
            render_blocks(l, node);
            l.prefix.pop_back();
            break;
        case CMARK_NODE_THEMATIC_BREAK: {
            std::string rule = take_prefix(l);
            // A thematic break spans the wrap width behind the prefix.
            rule.append(wrap_width(l), kRule);
            emit_line(l, rule, line_of(node));
            break;
        }
        case CMARK_NODE_HTML_BLOCK:
            count_html(l, node);
            break;
        default:
            if (is_type(node, "table"))
                render_table(l, node);
            else
                render_blocks(l, node);
            break;
    }
}

// Whether a block makes no line (dropped HTML).
bool is_silent(cmark_node* node) { return cmark_node_get_type(node) == CMARK_NODE_HTML_BLOCK; }

// Puts a blank line between visible children, except inside a tight list item. HTML blocks are
// counted without a blank before them, so dropped HTML leaves no gap.
void render_blocks(Layout& l, cmark_node* parent) {
    const bool top = cmark_node_get_type(parent) == CMARK_NODE_DOCUMENT;
    cmark_node* list = cmark_node_parent(parent);
    // An item's parent is its list, and the list's tightness decides whether the item's blocks are
    // separated.
    const bool tight = cmark_node_get_type(parent) == CMARK_NODE_ITEM && list && cmark_node_get_list_tight(list);
    bool first = true;
    for (cmark_node* n = cmark_node_first_child(parent); n; n = cmark_node_next(n)) {
        if (is_silent(n)) {
            render_block(l, n, top);
            continue;
        }
        if (!first && !tight) emit_blank(l, line_of(n));
        render_block(l, n, top);
        first = false;
    }
}

// The deepest heading level that starts sections: the one asked for, less
// as many levels as keep the sections within the menu's 56.
unsigned section_level(Layout& l, cmark_node* document, unsigned wanted) {
    // Indexed by level 1 to 6; index 0 is unused. Only top-level headings are counted, matching
    // what render_heading may turn into sections.
    std::size_t per_level[7] = {};
    cmark_node* first_of_level[7] = {};
    for (cmark_node* n = cmark_node_first_child(document); n; n = cmark_node_next(n)) {
        if (cmark_node_get_type(n) != CMARK_NODE_HEADING) continue;
        const int level = cmark_node_get_heading_level(n);
        if (level < 1 || level > 6) continue;
        if (!first_of_level[level]) first_of_level[level] = n;
        ++per_level[level];
    }
    unsigned level = wanted;
    auto sections_up_to = [&](unsigned deepest) {
        std::size_t n = 0;
        for (unsigned k = 1; k <= deepest; ++k) n += per_level[k];
        return n;
    };
    const std::size_t asked = sections_up_to(wanted);
    while (level > 1 && sections_up_to(level) > kMaxSectionTitles) --level;
    if (level < wanted) {
        // The warning points at the first heading of the shallowest dropped level, or else of a
        // deeper one.
        cmark_node* first = first_of_level[level + 1];
        for (unsigned k = level + 1; k <= wanted && !first; ++k) first = first_of_level[k];
        log_warning(l.log, first ? line_of(first) : 1, first ? column_of(l, first) : 1,
                    std::to_string(asked) + " headings would pass the menu's " + std::to_string(kMaxSectionTitles) +
                        " sections; headings of level " + std::to_string(level + 1) +
                        " and below are shown in the text only");
    } else if (sections_up_to(level) > kMaxSectionTitles) {
        log_warning(l.log, 1, 1,
                    std::to_string(sections_up_to(level)) + " headings would pass the menu's " +
                        std::to_string(kMaxSectionTitles) + " sections; those past the " +
                        std::to_string(kMaxSectionTitles) + "th are shown in the text only");
    }
    return level;
}

// Only '/' counts as a separator. Standard input gets the name "Untitled".
std::string base_name(std::string_view file_name) {
    if (file_name == "<stdin>") return "Untitled";
    std::size_t slash = file_name.rfind('/');
    return std::string(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
}

// The title comes from the option first, then the first level-1 heading, then the file name. The
// option and the file name go through the character map here; the heading was mapped while
// rendering.
void set_title(Layout& l, const SourceOptions& options, std::string_view file_name) {
    std::string title;
    if (!options.title.empty())
        append_text(l, options.title, 1, 1, title);
    else if (l.have_first_heading)
        title = l.first_heading;
    else
        append_text(l, base_name(file_name), 1, 1, title);
    // Measured in bytes and cut without trimming blanks, unlike section titles.
    if (title.size() > kMaxTitle) {
        log_warning(l.log, 1, 1,
                    "the title has " + std::to_string(title.size()) + " characters; it is cut to the " +
                        std::to_string(kMaxTitle) + " a book title holds");
        title.resize(kMaxTitle);
    }
    l.out->title = title;
}

// Deleters for unique_ptr, so the tree and the parser are freed on every return path.
struct NodeFree {
    void operator()(cmark_node* n) const { cmark_node_free(n); }
};
struct ParserFree {
    void operator()(cmark_parser* p) const { cmark_parser_free(p); }
};

}  // namespace

// Resets out, lays out the text, and returns what log_finish reports from the collected messages.
bool read_markdown(std::string_view text, std::string_view file_name, const SourceOptions& options, Manuscript& out,
                   std::vector<std::string>& messages) {
    out = Manuscript{};
    Layout l;
    l.log.manuscript = false;
    l.out = &out;
    l.source = text;
    // Line starts and columns are measured from after the byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") l.source.remove_prefix(3);  // a byte-order mark
    l.line_starts.push_back(0);
    for (std::size_t i = 0; i < l.source.size(); ++i)
        if (l.source[i] == '\n') l.line_starts.push_back(i + 1);
    // Front matter of a site generator ("---" lines around "key: value"
    // settings at the very start) is no text of the book: the parser gets blank lines for
    // it, so that the lines after keep their numbers.
    std::string parsed;
    std::string_view to_parse = l.source;
    const bool front_matter = (to_parse.starts_with("---\n") || to_parse.starts_with("---\r\n")) &&
                              l.line_starts.size() > 1 &&
                              l.source.substr(l.line_starts[1], l.source.find('\n', l.line_starts[1]) - l.line_starts[1])
                                      .find(':') != std::string_view::npos;
    if (front_matter) {
        for (std::size_t k = 1; k < l.line_starts.size(); ++k) {
            std::string_view line = l.source.substr(l.line_starts[k]);
            line = line.substr(0, line.find('\n'));
            if (line.ends_with("\r")) line.remove_suffix(1);
            if (line == "---" || line == "...") {
                const std::size_t end = k + 1 < l.line_starts.size() ? l.line_starts[k + 1] : l.source.size();
                parsed.assign(k + 1, '\n');
                parsed.append(l.source.substr(end));
                to_parse = parsed;
                break;
            }
        }
    }

    // Extensions must be registered before they are looked up. One that is not found is simply not
    // attached.
    cmark_gfm_core_extensions_ensure_registered();
    std::unique_ptr<cmark_parser, ParserFree> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    for (const char* name : {"table", "strikethrough"})
        if (cmark_syntax_extension* e = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), e);
    cmark_parser_feed(parser.get(), to_parse.data(), to_parse.size());
    std::unique_ptr<cmark_node, NodeFree> document(cmark_parser_finish(parser.get()));

    // Must come before render_blocks, which reads section_level in render_heading.
    l.section_level = section_level(l, document.get(), options.section_level);
    render_blocks(l, document.get());
    set_title(l, options, file_name);
    // One warning covers all dropped HTML, placed at the first instance.
    if (l.html_count)
        log_warning(l.log, l.html_line, l.html_column,
                    "HTML is dropped (" + std::to_string(l.html_count) +
                        (l.html_count == 1 ? " block or tag" : " blocks and tags") + ", the first here)");
    if (out.lines.empty()) log_error(l.log, 1, 1, "the Markdown file has no text");
    return log_finish(l.log, file_name, messages);
}
