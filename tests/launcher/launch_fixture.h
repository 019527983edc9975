// Shared by the launcher tests: a bound book on screen as the reader sees it
// before pressing X, a private temporary directory holding C:'s root, the
// working directory and a PATH of two folders, and swap hooks that record
// what the program run hands them instead of running anything.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "launcher/run.h"
#include "launcher/swap.h"
#include "platform/dos_exec.h"
#include "platform/drives.h"
#include "tests/platform/dos_fixture.h"
#include "tests/support/command_view.h"

// What the recording hooks saw, and what they answer.
struct FakeSwap {
    bool prepare_answer = true;
    uint16_t run_result = 0;
    int prepares = 0, runs = 0, releases = 0;
    uint32_t save_end = 0;
    std::string swap_path, program, parameters;
    bool exchanged_during_run = false;
};

inline FakeSwap fake_swap;

inline bool fake_prepare(FarPtr save_end, std::string_view swap_path) {
    ++fake_swap.prepares;
    fake_swap.save_end = linear_address(save_end);
    fake_swap.swap_path = std::string(swap_path);
    return fake_swap.prepare_answer;
}

inline uint16_t fake_run(std::string_view program, std::string_view parameters) {
    ++fake_swap.runs;
    fake_swap.program = std::string(program);
    fake_swap.parameters = std::string(parameters);
    fake_swap.exchanged_during_run = interrupt_handlers_exchanged();
    return fake_swap.run_result;
}

inline void fake_release() { ++fake_swap.releases; }

inline void use_fake_swap() {
    fake_swap = FakeSwap{};
    swap_hooks = SwapHooks{fake_prepare, fake_run, fake_release};
}

inline void use_real_swap() { swap_hooks = SwapHooks{prepare_swap, run_swapped, release_swap}; }

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(tmp.path.empty());
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        saved_cwd = here;
        const char* path = std::getenv("PATH");
        had_path = path != nullptr;
        if (had_path) saved_path = path;
        saved_umask = umask(022);
        c_root = tmp / "c";
        work = tmp / "work";
        p1 = tmp / "p1";
        p2 = tmp / "p2";
        for (const std::string& dir : {c_root, work, p1, p2}) ASSERT_EQ(mkdir(dir.c_str(), 0700), 0) << dir;
        setenv("PATH", (p1 + ":" + p2).c_str(), 1);
    }

    void TearDown() override {
        swap_hooks = SwapHooks{};
        EXPECT_EQ(chdir(saved_cwd.c_str()), 0);
        if (had_path)
            setenv("PATH", saved_path.c_str(), 1);
        else
            unsetenv("PATH");
        umask(saved_umask);
        start_machine();  // closes what a test left open
    }

    // The book on screen, C: on the private folder, the working directory
    // current, the launcher's modules started, the recording hooks in place.
    void open(std::string_view manuscript, AdapterType adapter = AdapterType::vga) {
        view = open_command_view(manuscript, adapter);
        drive_configure('C', DriveConfig{c_root, kMediaFixedDisk, -1});
        ASSERT_EQ(chdir(work.c_str()), 0);
        run_init();
        swap_init();
        use_fake_swap();
    }

    TempDir tmp;
    CommandView view;
    std::string c_root, work, p1, p2;
    std::string saved_cwd, saved_path;
    bool had_path = false;
    mode_t saved_umask = 022;
};

// A host file made executable, as programs on the path are.
inline void make_program(const std::string& path) {
    write_host_file(path, "");
    chmod(path.c_str(), 0700);
}

// A symbolic link to a program of the host, found on its PATH.
inline bool link_program(const std::string& host_program, const std::string& link) {
    for (const char* dir : {"/usr/bin/", "/bin/"}) {
        std::string target = std::string(dir) + host_program;
        if (access(target.c_str(), X_OK) == 0) return symlink(target.c_str(), link.c_str()) == 0;
    }
    return false;
}
