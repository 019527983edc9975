// The disk swap end to end: with no expanded memory (OCTAVO_EMS=0) a
// program run saves the book to a swap file in the private folder, readable
// by its owner alone while the program runs, and gone afterwards.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

// The entries of a folder, "." and ".." left out; empty when it is missing.
std::vector<std::string> entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

class DiskSwap : public e2e::BookTest {};

TEST_F(DiskSwap, SwapFileIsPrivateWhileTheProgramRunsAndGoneAfter) {
    bind_book("swap", "@title Swap Book\n[X:sleep 2]Sleep a moment\nLine 2\n");
    Options options;
    options.env = {"XDG_RUNTIME_DIR=" + dir.path, "OCTAVO_EMS=0"};  // C:'s root is dir/octavo
    std::string error;
    ASSERT_TRUE(e2e::start_book(session, book, options, error)) << error;
    const std::string root = dir.path + "/octavo";
    ASSERT_TRUE(entries(root).empty());

    session.send_text("x");
    std::vector<std::string> during;
    ASSERT_TRUE(session.wait_until([&] { return !(during = entries(root)).empty(); }, 3000))
        << "no swap file while the program ran\n"
        << session.screen_text();
    ASSERT_EQ(during.size(), 1u);
    struct stat st {};
    ASSERT_EQ(lstat((root + "/" + during[0]).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u) << during[0];

    ASSERT_TRUE(session.wait_for_text("Press any key to return to text viewer", 10000)) << session.screen_text();
    EXPECT_TRUE(entries(root).empty()) << "the swap file outlived the run";
    session.send_text(" ");
    ASSERT_TRUE(session.wait_for_text("Sleep a moment")) << session.screen_text();
    quit();
    EXPECT_TRUE(entries(root).empty());
}

TEST_F(DiskSwap, UnreadableSettingIsRefused) {
    bind_book("swap", "@title Swap Book\nLine 1\n");
    Options options;
    options.env = {"OCTAVO_EMS=lots"};
    options.capture_stderr = true;
    ASSERT_TRUE(session.start(book, options)) << session.failure();
    int code = -1;
    ASSERT_TRUE(session.wait_exit(code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(session.error_output(), "OCTAVO_EMS must be a number of kilobytes from 0 to 32768\n");
    EXPECT_FALSE(session.alt_screen());
}

}  // namespace
