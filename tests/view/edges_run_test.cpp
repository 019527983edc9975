// What the reader sees must not depend on how the binder stored a line: a
// real text bound with fragment codes and bound with "@encode off" gives
// the same rows, characters and attributes, at every sideways shift.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/viewer_fixture.h"
#include "view/page.h"

namespace {

std::string read_manual() {
    std::ifstream in(OCTAVO_MANUAL, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The manual's lines (without its sections, so that the book opens on its
// first page), then the words of its prose joined again into lines of many
// widths, so that fragments meet both edges at many shifts.
std::string prose_manuscript(const std::string& manual) {
    std::string out;
    std::vector<std::string> words;
    std::istringstream lines(manual);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("@section", 0) != 0) out += line + "\n";
        if (line.empty() || line[0] == '@' || line.rfind("-C-", 0) == 0) continue;
        std::istringstream in(line);
        std::string word;
        while (in >> word)
            if (word.find('{') == std::string::npos && static_cast<unsigned char>(word[0]) < 0x80)
                words.push_back(word);
    }
    const int widths[] = {23, 61, 79, 80, 81, 83, 97, 130, 177, 250};
    std::size_t w = 0;
    std::string joined;
    // A joined line that starts with a word like "@title" is text: "@@".
    auto put = [&out](const std::string& text) { out += (text[0] == '@' ? "@" : "") + text + "\n"; };
    for (const std::string& word : words) {
        if (!joined.empty() && joined.size() + 1 + word.size() > static_cast<std::size_t>(widths[w % 10])) {
            put(joined);
            joined.clear();
            ++w;
        }
        if (!joined.empty()) joined += ' ';
        joined += word;
    }
    put(joined);
    return out;
}

struct Shown {
    std::vector<std::string> rows;  // per line and shift: characters, then attributes
    std::vector<std::string> where;
    int coded_lines = 0;  // lines holding a fragment code
};

// Every line drawn on row 2 at every shift from 0 to one past its width.
Shown draw_every_shift(const std::string& manuscript) {
    Shown shown;
    ViewerRun run = start_viewer(manuscript);
    EXPECT_EQ(run.code, kStartedUp);
    const int margin = book->header.left_margin;
    for (LineNumber line = 1; line <= line_count; ++line) {
        select_area(line);
        const uint8_t* p = current_area + book->header.line_offsets[line - 1];
        bool coded = false;
        for (; *p != 0x0D; ++p) coded = coded || (*p >= kFirstFragmentCode && *p <= kLastFragmentCode);
        if (coded && book->header.encoded != 0) ++shown.coded_lines;
        int width = margin + static_cast<int>(fetch_line(line, false).length);
        for (int shift = 0; shift <= width + 1 && shift <= 255; ++shift) {
            h_offset = static_cast<uint8_t>(shift);
            draw_line(line, 2);
            std::string row = headless_row(2);
            for (int x = 1; x <= 80; ++x) row += static_cast<char>(headless_attr(x, 2));
            shown.rows.push_back(row);
            shown.where.push_back("line " + std::to_string(line) + ", shift " + std::to_string(shift));
        }
    }
    return shown;
}

TEST(Edges, EncodedBookShowsWhatTheUnencodedOneShowsAtEveryShift) {
    const std::string manual = read_manual();
    ASSERT_GT(manual.size(), 1000u) << "docs/manual.txt not found";
    for (const char* margin : {"", "@margin 3\n"}) {
        SCOPED_TRACE(margin);
        const std::string text = prose_manuscript(manual);
        Shown coded = draw_every_shift(margin + text);
        Shown plain = draw_every_shift(std::string("@encode off\n") + margin + text);
        ASSERT_GT(coded.coded_lines, 100);
        ASSERT_EQ(plain.coded_lines, 0);
        ASSERT_EQ(coded.rows.size(), plain.rows.size());
        int differing = 0;
        for (std::size_t i = 0; i < coded.rows.size(); ++i) {
            if (coded.rows[i] == plain.rows[i]) continue;
            if (++differing <= 3)
                ADD_FAILURE() << coded.where[i] << "\n encoded: " << coded.rows[i].substr(0, 80)
                              << "\n   plain: " << plain.rows[i].substr(0, 80);
        }
        EXPECT_EQ(differing, 0);
    }
}

}  // namespace
