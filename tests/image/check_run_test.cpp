// The program refuses a damaged book with exit code 1 before it takes the
// screen, and shows a sound one.
#include <gtest/gtest.h>

#include <string>

#include "image/check.h"
#include "platform/headless/headless.h"
#include "tests/support/book_builder.h"
#include "tests/support/session.h"

namespace {

TEST(ImageCheckRun, ViewerRefusesADamagedBookBeforeTakingTheScreen) {
    const char* const manuscript =
        "@title Checked\n@encode on\n"
        "@section First\nthe quick brown fox jumps over the lazy dog\n"
        "@section Second\nthe lazy dog sleeps\n";
    auto image = make_book(manuscript);
    ASSERT_EQ(check_image(*image).fault, ImageFault::none);
    image->fragments[3].length = 80;
    ASSERT_NE(check_image(*image).fault, ImageFault::none);
    EXPECT_EQ(run_viewer(*image, {}), 1);
    const std::string refused = headless_dump();
    headless_start();
    EXPECT_EQ(refused, headless_dump());  // nothing was drawn

    auto sound = make_book(manuscript);
    EXPECT_EQ(run_viewer(*sound, {}), kScriptExhausted);
    EXPECT_NE(headless_dump().find("Q to quit"), std::string::npos) << headless_dump();  // the menu
}

}  // namespace
