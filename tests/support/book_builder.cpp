#include "tests/support/book_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binder/binder.h"

/*
 * The test books: manuscripts bound by the real binder, so that tests of
 * the viewer see the same bytes a reader's book would hold.
 */

// The book bound from `manuscript`; on errors the current test fails.
std::unique_ptr<BookImage> make_book(std::string_view manuscript) {
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> errors;
    if (!bind_manuscript(manuscript, "test.txt", *image, errors)) {
        std::string all;
        for (const std::string& e : errors) all += e + "\n";
        ADD_FAILURE() << "the test manuscript does not bind:\n" << all;
        std::vector<std::string> ignored;
        bind_manuscript("\n", "empty", *image, ignored);
    }
    return image;
}
