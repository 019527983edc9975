// Whole runs of the program: the section menu as the first screen and the
// keys of the key loop that bring it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/headless/headless.h"
#include "tests/navigation/menu_books.h"
#include "tests/support/book_builder.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"

namespace {

// Rows on the screen; row R is the bottom row, where the menu's prompt and the key help stand.
constexpr int R = 25;

TEST(MenuRun, ABookOfSeveralSectionsOpensOnItsMenu) {
    auto image = make_book(sections_book(3, 8));
    EXPECT_EQ(run_viewer(*image, {}), kScriptExhausted);
    EXPECT_EQ(cells(37, 13, 8), title_of(1, 8));  // 41 - 4, row 14 - 1 - 1 + 1
    EXPECT_EQ(headless_attr(37, 13), 0x30);
    EXPECT_EQ(cells(7, R, 8), " Select ");

    auto single = make_book(sections_book(1, 8));
    EXPECT_EQ(run_viewer(*single, {}), kScriptExhausted);
    EXPECT_EQ(cells(1, 2, 8), "Text 1.1");
}

TEST(MenuRun, MF10AndEscBringTheMenuBack) {
    auto image = make_book(sections_book(3, 8));
    // End and Enter open section 3, then each key brings the menu back with the bar still on entry
    // 3, on row 15.
    for (uint16_t key : {keys::ch('m'), keys::ch('M'), keys::F10, keys::Esc}) {
        EXPECT_EQ(run_viewer(*image, {keys::End, keys::Enter, key}), kScriptExhausted);
        EXPECT_EQ(headless_attr(37, 15), 0x30) << std::hex << key;  // the bar stays on entry 3
        EXPECT_EQ(cells(7, R, 8), " Select ") << std::hex << key;
    }
    EXPECT_EQ(run_viewer(*image, {keys::End, keys::Enter, keys::Esc, keys::Up, keys::Enter}), kScriptExhausted);
    EXPECT_EQ(cells(1, 2, 8), "Text 2.1");
    // Esc from the menu at start leaves the first page with its key help, and q from the menu ends
    // the program with 0.
    EXPECT_EQ(run_viewer(*image, {keys::Down, keys::Esc}), kScriptExhausted);
    EXPECT_EQ(cells(1, 2, 8), "Text 1.1");
    EXPECT_NE(headless_row(R).find("<Q>uit"), std::string::npos);
    EXPECT_EQ(run_viewer(*image, {keys::ch('q')}), 0);
}

}  // namespace
