// Shared by the DOS service tests: the machine started, a private
// temporary directory that C:'s root points into, the working directory
// and umask put back afterwards, and small host file helpers.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/drives.h"
#include "tests/support/machine.h"

// A directory made with mkdtemp (mode 0700), removed with its contents.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/octavo-test-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (made != nullptr) path = made;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void write_host_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool host_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path.empty());
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        saved_cwd = here;
        saved_umask = umask(022);
        start_machine();
        c_root = tmp / "c";
        ASSERT_EQ(mkdir(c_root.c_str(), 0700), 0);
        drive_configure('C', DriveConfig{c_root, kMediaFixedDisk, -1});
    }
    void TearDown() override {
        EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
        umask(saved_umask);
        start_machine();  // closes what a test left open
    }

    TempDir tmp;
    std::string c_root;
    std::string saved_cwd;
    mode_t saved_umask = 022;
};
