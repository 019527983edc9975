// A Markdown book in a real terminal: its headings in the section menu,
// its table framed with box characters, its paragraphs wrapped at the
// screen's width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

const std::string kMenuPrompt = " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";

class MarkdownE2e : public e2e::BookTest {};

TEST_F(MarkdownE2e, SectionsTablesAndWrappedParagraphs) {
    std::string paragraph;
    for (int i = 1; i <= 30; ++i) paragraph += "word" + std::to_string(i) + " ";
    std::string error;
    ASSERT_TRUE(e2e::bind_book(dir.path, "guide",
                               "# The Guide\n\n" + paragraph + "\n\n| Key | Does |\n|:--|--:|\n| Q | quits |\n\n"
                               "## Second part\n\ntext\n\n## Third part\n\nmore\n",
                               book, error, ".md"))
        << error;
    ASSERT_TRUE(e2e::start_book(session, book, e2e::Options(), error, kMenuPrompt)) << error;
    const std::string menu = session.screen_text();
    for (const char* title : {"The Guide", "Second part", "Third part"})
        EXPECT_NE(menu.find(title), std::string::npos) << menu;

    session.send_key(VTERM_KEY_ENTER);
    ASSERT_TRUE(session.wait_for_text("\xE2\x94\x8C\xE2\x94\x80")) << session.screen_text();  // "┌─"
    ASSERT_TRUE(session.wait_settled(200));
    const std::string page = session.screen_text();
    EXPECT_NE(page.find("\xE2\x94\x82 Q   \xE2\x94\x82 quits \xE2\x94\x82"), std::string::npos) << page;  // "│ Q   │ quits │"
    // The paragraph fills its rows and goes on in the next, broken between
    // words: three rows.
    std::vector<std::string> rows;
    for (std::size_t at = 0; at < page.size();) {
        std::size_t nl = page.find('\n', at);
        std::string row = page.substr(at, nl - at);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
        at = nl + 1;
    }
    std::size_t first = 0;
    while (first + 1 < rows.size() && rows[first].rfind("word1 ", 0) != 0) ++first;
    ASSERT_LT(first + 2, rows.size()) << page;
    EXPECT_GT(rows[first].size(), 70u) << page;
    paragraph.pop_back();
    EXPECT_EQ(rows[first] + " " + rows[first + 1] + " " + rows[first + 2], paragraph) << page;
    quit();
}

}  // namespace
