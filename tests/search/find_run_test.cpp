// Whole runs of the program: F and R in the key loop, and Enter repeating a
// search.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "search/find.h"
#include "tests/search/find_books.h"
#include "tests/support/book_builder.h"
#include "tests/support/keys.h"
#include "tests/support/session.h"
#include "view/view_state.h"

namespace {

TEST(FindRun, EnterRepeatsUntilAnotherKey) {
    auto image = make_book(numbered_book(200, {{30, "echo"}, {60, "echo"}, {90, "echo"}, {120, "echo"}}));
    std::vector<uint16_t> k = {keys::ch('f')};
    for (char c : std::string("ECHO")) k.push_back(keys::ch(c));
    k.push_back(keys::Enter);
    k.push_back(keys::Enter);  // global, the default
    k.push_back(keys::Enter);  // repeat: line 60
    k.push_back(keys::Enter);  // repeat: line 90
    EXPECT_EQ(run_viewer(*image, k), kScriptExhausted);
    EXPECT_EQ(top_line, 80);
    EXPECT_EQ(painted(12), span(1, 4));

    k.push_back(keys::Down);   // ends the repeats: line 81 on top
    k.push_back(keys::Enter);  // does nothing now
    EXPECT_EQ(run_viewer(*image, k), kScriptExhausted);
    EXPECT_EQ(top_line, 81);
    EXPECT_FALSE(enter_repeats);

    k.push_back(keys::ch('r'));  // R still repeats: line 120
    EXPECT_EQ(run_viewer(*image, k), kScriptExhausted);
    EXPECT_EQ(top_line, 110);
    EXPECT_FALSE(repeat_mode);
}

TEST(FindRun, RDoesNothingWhileTheTextIsEmpty) {
    auto image = make_book(numbered_book(200, {{100, "x"}}));
    EXPECT_EQ(run_viewer(*image, {keys::PgDn, keys::ch('r'), keys::ch('R')}), kScriptExhausted);
    EXPECT_EQ(top_line, 23);
    EXPECT_EQ(headless_clock_ms(), 0u);  // no failure notice either
}

}  // namespace
