// Book programs: the image lies in the .octavo.book section of the program
// file, and binding replaces exactly that section. The test program itself
// carries the default book, so it serves as the viewer here.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "binder/binder.h"
#include "image/book.h"

namespace {

std::string own_program() {
    std::string bytes, error;
    EXPECT_TRUE(read_whole_file("/proc/self/exe", kMaxBookProgramBytes, bytes, error)) << error;
    return bytes;
}

TEST(BookProgram, SectionHoldsTheLinkedInImage) {
    const std::string program = own_program();
    std::size_t offset = 0, size = 0;
    ASSERT_TRUE(find_book_section(program, offset, size));
    EXPECT_EQ(size, sizeof(BookImage));
    image_init();
    // The file holds the same bytes the program addresses in memory: the
    // image is initialised data, not zero-fill.
    EXPECT_EQ(std::memcmp(program.data() + offset, book, sizeof(BookImage)), 0);
}

TEST(BookProgram, BindingReplacesOnlyTheSection) {
    const std::string viewer = own_program();
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> errors;
    ASSERT_TRUE(bind_manuscript("@title Bound\nhello\n", "b.txt", *image, errors));
    std::string bound, error;
    ASSERT_TRUE(make_book_program(viewer, *image, bound, error)) << error;
    ASSERT_EQ(bound.size(), viewer.size());

    auto back = std::make_unique<BookImage>();
    ASSERT_TRUE(read_book_program(bound, *back, error)) << error;
    EXPECT_EQ(std::memcmp(back.get(), image.get(), sizeof(BookImage)), 0);
    std::size_t offset = 0, size = 0;
    ASSERT_TRUE(find_book_section(bound, offset, size));
    EXPECT_EQ(bound.substr(0, offset), viewer.substr(0, offset));
    EXPECT_EQ(bound.substr(offset + size), viewer.substr(offset + size));
}

TEST(BookProgram, OtherFilesAreRefused) {
    const std::string viewer = own_program();
    auto image = std::make_unique<BookImage>();
    std::string out, error;
    EXPECT_FALSE(read_book_program("plain text, not a program", *image, error));
    EXPECT_FALSE(error.empty());
    // Cut short anywhere: refused, never read past the end.
    for (std::size_t cut : {std::size_t{20}, std::size_t{64}, viewer.size() / 2, viewer.size() - 1}) {
        std::size_t offset = 0, size = 0;
        bool found = find_book_section(std::string_view(viewer).substr(0, cut), offset, size);
        EXPECT_TRUE(!found || offset + size <= cut) << cut;
    }
}

}  // namespace
