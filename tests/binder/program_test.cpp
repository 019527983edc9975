// Book programs: the image lies in the .octavo.book section of the program
// file, and binding replaces exactly that section. The test program itself
// carries the default book, so it serves as the viewer here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "binder/binder.h"
#include "image/book.h"

namespace {

std::string own_program() {
    std::string bytes, error;
    EXPECT_TRUE(read_whole_file("/proc/self/exe", bytes, error)) << error;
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

TEST(Files, WritesWholeFileWithModeAndLeavesNothingOnFailure) {
    char dir[] = "/tmp/octavo-files-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/book";
    std::string error, back;
    ASSERT_TRUE(write_file_safely(path, "contents", 0755, error)) << error;
    ASSERT_TRUE(read_whole_file(path, back, error));
    EXPECT_EQ(back, "contents");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);

    EXPECT_FALSE(write_file_safely(std::string(dir) + "/missing/book", "x", 0644, error));
    EXPECT_FALSE(read_whole_file(std::string(dir) + "/missing/book", back, error));
    unlink(path.c_str());
    EXPECT_EQ(rmdir(dir), 0);  // empty: no temporary file was left behind
}

}  // namespace
