// Exec with memory swap on the emulated machine: which medium prepare_swap
// reserves and when it refuses, the save, run and restore with the memory
// really given up meanwhile, the cuts of the EXEC request, the failures
// before the run (result 1, memory intact) and after it (the emergency
// exits, with nothing else run), and the medium freed after the run and at
// program end.
#include "launcher/swap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/dos_files.h"
#include "platform/ems.h"
#include "platform/runtime.h"
#include "tests/launcher/launch_fixture.h"
#include "tests/support/keys.h"

namespace {

// DOS name of the swap file that prepare() passes by default; drive C is mapped to c_root, so
// swap_file below is the same file seen from the host.
const std::string kSwapName = "C:\\ocswap1.$$$";

// Set only by sentinel_hook; a test that finds it false after an ending knows the exit chain
// stopped before reaching this earlier hook.
bool sentinel_ran = false;
void sentinel_hook() { sentinel_ran = true; }

class Swap : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        open("@title Swapped\n@colours 5\nA line of the book\n[X:touch made]Touch\n");
        ASSERT_TRUE(link_program("touch", p1 + "/touch"));
        ASSERT_TRUE(link_program("truncate", p1 + "/truncate"));
        // A hook of an earlier module, to see whether the exit path ran.
        sentinel_ran = false;
        // exit_proc must hold the sentinel before swap_init runs, since
        // ProgramEndReleasesTheMediumAndPassesTheChainOn expects this hook to run after the swap
        // module's end-of-program work.
        exit_proc = sentinel_hook;
        swap_init();
        // A copy of the book as opened, for the byte comparison in book_intact.
        before = std::make_unique<BookImage>(*view.image);
        swap_file = c_root + "/ocswap1.$$$";
    }

    // The span from the end of the stub to the heap top, in linear addresses, which the tests
    // treat as the memory the swap saves; prepare() passes the same heap top.
    uint32_t save_size() const { return linear_address(dos_heap_top()) - linear_address(dos_stub_end()); }
    // Rounds up to whole EMS pages: with pages of P bytes, a save of 2P + 1 bytes needs (2P + 1 +
    // P - 1) / P = 3 pages.
    uint16_t pages_needed() const { return static_cast<uint16_t>((save_size() + kEmsPageBytes - 1) / kEmsPageBytes); }

    uint16_t free_ems_pages() const {
        uint16_t free_pages = 0, total = 0;
        ems_get_page_counts(free_pages, total);
        return free_pages;
    }

    // Compares the whole image with the SetUp copy, so any byte the restore missed shows up.
    bool book_intact() const { return std::memcmp(before.get(), view.image.get(), sizeof(BookImage)) == 0; }

    bool prepare(const std::string& path = kSwapName) { return prepare_swap(dos_heap_top(), path); }

    // run_swapped in a piece of program: its result, or the exit code when it
    // ended the program.
    int run(const std::string& program, const std::string& parameters) {
        // -1000 can be neither a uint16_t result nor a program exit code, so it separates a normal
        // return from an ending.
        constexpr int kReturned = -1000;
        uint16_t result = 0;
        int end = run_program_part([&] { result = run_swapped(program, parameters); }, kReturned);
        return end == kReturned ? result : end;
    }

    std::unique_ptr<BookImage> before;
    std::string swap_file;
};

// The book must lie inside the saved span; otherwise book_intact would check memory the swap never
// touched.
TEST_F(Swap, TheBookLiesInTheSaveArea) {
    uint32_t book_at = dos_memory_linear(view.image.get());
    ASSERT_NE(book_at, 0u);
    EXPECT_GE(book_at, linear_address(dos_stub_end()));
    EXPECT_LE(book_at + sizeof(BookImage), linear_address(dos_heap_top()));
    EXPECT_GT(save_size(), sizeof(BookImage));
}

TEST_F(Swap, EmsWithRoomCreatesNoFile) {
    uint16_t free_before = free_ems_pages();
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(swap_state().ems_in_use);
    EXPECT_FALSE(swap_state().disk_in_use);
    EXPECT_EQ(swap_state().swap_size, static_cast<int32_t>(save_size()));
    EXPECT_EQ(free_ems_pages(), free_before - pages_needed());
    EXPECT_FALSE(host_exists(swap_file));

    EXPECT_EQ(run(p1 + "/touch", "made"), 0);
    EXPECT_TRUE(host_exists(work + "/made"));
    EXPECT_TRUE(book_intact());
    EXPECT_FALSE(host_exists(swap_file));
    release_swap();
    EXPECT_FALSE(swap_state().ems_in_use);
    EXPECT_EQ(free_ems_pages(), free_before);
}

TEST_F(Swap, TooFewPagesUseTheDisk) {
    // With only eight pages the reservation falls back to a file, which is created with the hidden
    // and system attributes and host mode 0600.
    ems_configure(EmsConfig{true, 8, 0xD000, false, -1});
    ASSERT_TRUE(prepare());
    EXPECT_FALSE(swap_state().ems_in_use);
    EXPECT_TRUE(swap_state().disk_in_use);
    uint8_t attributes = 0;
    ASSERT_EQ(dos_get_attributes(kSwapName, attributes), kDosOk);
    EXPECT_EQ(attributes & (kAttrHidden | kAttrSystem), kAttrHidden | kAttrSystem);
    struct stat st {};
    ASSERT_EQ(lstat(swap_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(run(p1 + "/touch", "made"), 0);
    EXPECT_TRUE(host_exists(work + "/made"));
    EXPECT_TRUE(book_intact());
    ASSERT_EQ(lstat(swap_file.c_str(), &st), 0);
    EXPECT_EQ(static_cast<uint32_t>(st.st_size), save_size());  // the directory entry is up to date
    release_swap();
    EXPECT_FALSE(swap_state().disk_in_use);
    EXPECT_FALSE(host_exists(swap_file));
}

TEST_F(Swap, EmsRefusedOrOffUsesTheDisk) {
    // With a first flag of false EMS refuses; later, swap_use_ems(false) turns EMS off under the
    // default configuration, and all 64 pages stay free.
    ems_configure(EmsConfig{false, 64, 0xD000, false, -1});
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(swap_state().disk_in_use);
    release_swap();

    ems_configure(EmsConfig{});
    swap_use_ems(false);
    ASSERT_TRUE(prepare());
    EXPECT_TRUE(swap_state().disk_in_use);
    EXPECT_EQ(free_ems_pages(), 64);
    release_swap();
}

TEST_F(Swap, EmsWithoutPageFrameFreesItsPagesAndUsesTheDisk) {
    // With a page frame of 0, prepare must hand back every page it took, as the count of 64 shows,
    // before it turns to the disk.
    ems_configure(EmsConfig{true, 64, 0, false, -1});
    ASSERT_TRUE(prepare());
    EXPECT_FALSE(swap_state().ems_in_use);
    EXPECT_TRUE(swap_state().disk_in_use);
    EXPECT_EQ(free_ems_pages(), 64);
    EXPECT_EQ(run(p1 + "/touch", "made"), 0);
    EXPECT_TRUE(book_intact());
    release_swap();
    EXPECT_FALSE(host_exists(swap_file));
}

TEST_F(Swap, FreeSpaceMustExceedTheSwapSize) {
    swap_use_ems(false);
    // Free space equal to the swap size is refused and leaves no file, while one byte more is
    // enough, so the space must strictly exceed the size.
    drive_configure('C', DriveConfig{c_root, kMediaFixedDisk, static_cast<int64_t>(save_size())});
    EXPECT_FALSE(prepare());
    EXPECT_FALSE(host_exists(swap_file));
    drive_configure('C', DriveConfig{c_root, kMediaFixedDisk, static_cast<int64_t>(save_size()) + 1});
    EXPECT_TRUE(prepare());
    release_swap();
}

TEST_F(Swap, RefusalsWithoutEms) {
    swap_use_ems(false);
    EXPECT_FALSE(prepare(""));
    EXPECT_FALSE(prepare("Q:\\ocswap1.$$$"));               // no such drive: no free space
    EXPECT_FALSE(prepare_swap(dos_stub_end(), kSwapName));  // nothing to save
    EXPECT_FALSE(swap_state().disk_in_use);
}

TEST_F(Swap, SecondPrepareWhileReservedAnswersFalse) {
    // While a medium is reserved a second prepare answers false on either medium; after
    // release_swap, prepare succeeds again.
    ASSERT_TRUE(prepare());
    EXPECT_FALSE(prepare());
    release_swap();
    swap_use_ems(false);
    ASSERT_TRUE(prepare());
    EXPECT_FALSE(prepare());
    release_swap();
    EXPECT_TRUE(prepare());
    release_swap();
}

TEST_F(Swap, ExecRequestCutsTailTo126AndPathTo63WhileTheHostRunsTheWholePath) {
    ASSERT_TRUE(prepare());
    // A 200-character tail makes touch create a file whose name is 126 characters, so only the
    // first 126 reach the program.
    EXPECT_EQ(run(p1 + "/touch", std::string(200, 'x')), 0);
    EXPECT_TRUE(host_exists(work + "/" + std::string(126, 'x')));

    std::string dir(60, 'd');
    ASSERT_EQ(mkdir((work + "/" + dir).c_str(), 0700), 0);
    ASSERT_TRUE(link_program("touch", work + "/" + dir + "/touch"));
    std::string program = dir + "/touch";  // 66 characters
    // The request keeps 63 of the path's 66 characters, yet the file long is made, so the host
    // runs the whole path.
    EXPECT_EQ(run(program, "long"), 0);
    EXPECT_EQ(swap_request_path(), program.substr(0, 63));
    EXPECT_TRUE(host_exists(work + "/long"));
    EXPECT_TRUE(book_intact());
    release_swap();

    // The unswapped run takes a path of 127 characters: 60, a slash, 60 more and /touch.
    std::string deeper = dir + "/" + std::string(60, 'e');
    ASSERT_EQ(mkdir((work + "/" + deeper).c_str(), 0700), 0);
    ASSERT_TRUE(link_program("touch", work + "/" + deeper + "/touch"));
    run_unswapped(deeper + "/touch", make_pstring<80>("longer"));  // past DOS's 79 there
    EXPECT_EQ(ExecResult, 0);
    EXPECT_TRUE(host_exists(work + "/longer"));
}

TEST_F(Swap, SaveFailuresRunNothingAndKeepTheMemory) {
    ems_configure(EmsConfig{true, 64, 0xD000, false, 0});  // no map succeeds
    ASSERT_TRUE(prepare());
    // The save cannot copy the memory, so run answers 1, touch never runs and the book stays as it
    // was.
    EXPECT_EQ(run(p1 + "/touch", "made"), 1);
    EXPECT_FALSE(host_exists(work + "/made"));
    EXPECT_TRUE(book_intact());
    release_swap();

    ems_configure(EmsConfig{});
    // The first flag makes the resize before the run fail and the second the resize after it, as
    // FailedGrowEndsWith255 uses it.
    dos_memory_fail_resize(true, false);
    ASSERT_TRUE(prepare());
    EXPECT_EQ(run(p1 + "/touch", "made"), 1);
    EXPECT_FALSE(host_exists(work + "/made"));
    EXPECT_TRUE(book_intact());
    release_swap();
}

TEST_F(Swap, SaveFailureReportsCannotExecuteAndFreesTheMedium) {
    // Through run_program_line, a failed save shows its message on row 10 and releases the disk
    // reservation, leaving no file.
    use_real_swap();
    ems_configure(EmsConfig{false, 64, 0xD000, false, -1});
    dos_memory_fail_resize(true, false);
    bool returned = run_with_keys({}, [] {
        String255 line = make_pstring<255>("[X:touch made]");
        run_program_line(line);
    });
    EXPECT_FALSE(returned);  // waiting for the key under the message
    EXPECT_NE(headless_row(10).find("Cannot execute TOUCH   Press any key."), std::string::npos) << headless_dump();
    EXPECT_FALSE(host_exists(work + "/made"));
    EXPECT_FALSE(host_exists(swap_file));
    EXPECT_FALSE(swap_state().disk_in_use);
}

TEST_F(Swap, FailedGrowEndsWith255) {
    ASSERT_TRUE(prepare());
    // The grow after the run fails: touch has run, the program ends with 255, the sentinel stays
    // false and the EMS pages are kept.
    dos_memory_fail_resize(false, true);
    EXPECT_EQ(run(p1 + "/touch", "made"), 255);
    EXPECT_TRUE(host_exists(work + "/made"));
    EXPECT_FALSE(sentinel_ran);  // the exit path did not run
    EXPECT_LT(free_ems_pages(), 64);
}

TEST_F(Swap, FailedEmsMappingEndsWith253AndTheMemoryStaysGone) {
    // The save's maps succeed and the restore's first map fails, so touch runs and the end is 253.
    // The title length then reads kGivenUpFill, so the memory was given up and not put back.
    ems_configure(EmsConfig{true, 64, 0xD000, false, pages_needed()});  // the save's maps only
    ASSERT_TRUE(prepare());
    EXPECT_EQ(run(p1 + "/touch", "made"), 253);
    EXPECT_TRUE(host_exists(work + "/made"));
    EXPECT_FALSE(sentinel_ran);
    EXPECT_LT(free_ems_pages(), 64);  // not released
    EXPECT_EQ(view.image->header.title.length, kGivenUpFill);
    EXPECT_FALSE(book_intact());
}

TEST_F(Swap, ShortDiskReadEndsWith254AndLeavesTheFile) {
    swap_use_ems(false);
    // The restore reads fewer bytes than were saved, so the program ends with 254 and the file
    // stays on disk.
    ASSERT_TRUE(prepare());
    // The program cuts the swap file short under the viewer's feet.
    EXPECT_EQ(run(p1 + "/truncate", "-s 100 " + swap_file), 254);
    EXPECT_FALSE(sentinel_ran);
    EXPECT_TRUE(host_exists(swap_file));
}

TEST_F(Swap, ProgramEndReleasesTheMediumAndPassesTheChainOn) {
    swap_use_ems(false);
    ASSERT_TRUE(prepare());
    ASSERT_TRUE(host_exists(swap_file));
    // Halting with a disk reservation deletes the file and still reaches the sentinel; the second
    // half repeats this with EMS, where all 64 pages come back.
    EXPECT_EQ(run_program_part([] { runtime_halt(0); }), 0);
    EXPECT_FALSE(host_exists(swap_file));
    EXPECT_TRUE(sentinel_ran);

    ems_configure(EmsConfig{});
    sentinel_ran = false;
    exit_proc = sentinel_hook;
    swap_init();
    ASSERT_TRUE(prepare());
    EXPECT_EQ(run_program_part([] { runtime_halt(0); }), 0);
    EXPECT_EQ(free_ems_pages(), 64);
    EXPECT_TRUE(sentinel_ran);
}

}  // namespace
