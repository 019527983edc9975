// Shared by the end-to-end cases on a small bound book: a private folder,
// the book bound into it from a manuscript text, a session to run it in, and
// the quit key that ends it. Cases are skipped while the binder is not built.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/harness.h"

namespace e2e {

class BookTest : public testing::Test {
protected:
    void SetUp() override {
        if (binder_path().empty()) GTEST_SKIP() << "no octavo-bind in the build folder yet";
        ASSERT_FALSE(dir.path.empty());
    }

    // Binds `manuscript_text` into the private folder as the book `name`.
    void bind_book(const std::string& name, const std::string& manuscript_text) {
        std::string error;
        ASSERT_TRUE(e2e::bind_book(dir.path, name, manuscript_text, book, error)) << error;
    }

    // Q ends the program with code 0.
    void quit() {
        int code = -1;
        ASSERT_TRUE(e2e::quit(session, code)) << session.screen_text();
        EXPECT_EQ(code, 0);
    }

    std::string book;
    TempDir dir;
    Session session;
};

}  // namespace e2e
