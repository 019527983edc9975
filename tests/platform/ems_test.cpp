// The expanded-memory driver: page accounting, pages seen through the page
// frame and kept when mapped out, the saved page map, and the failures and
// configurations that tests of the swap need.
#include "platform/ems.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos_files.h"

namespace {

// ems_start runs before and after each test, so a configuration or setting changed here does not
// reach the next test.
class Ems : public ::testing::Test {
protected:
    void SetUp() override { ems_start(); }
    void TearDown() override { ems_start(); }
};

uint16_t free_pages() {
    uint16_t free = 0, total = 0;
    ems_get_page_counts(free, total);
    return free;
}

TEST_F(Ems, PresentByDefaultWithAFrameAndFreePages) {
    EXPECT_TRUE(ems_present());
    uint16_t segment = 0;
    EXPECT_EQ(ems_get_page_frame(segment), kEmsOk);
    // By default the frame is at segment 0xD000 and all 64 pages are free.
    EXPECT_EQ(segment, 0xD000);
    uint16_t free = 0, total = 0;
    EXPECT_EQ(ems_get_page_counts(free, total), kEmsOk);
    EXPECT_EQ(free, 64);
    EXPECT_EQ(total, 64);
    EXPECT_NE(ems_page_frame_memory(), nullptr);
}

// The reader's setting, in kilobytes: whole pages, 0 for no driver at
// all; anything that is not such a number changes nothing.
TEST_F(Ems, SettingChoosesTheAmount) {
    // Pages are 16 KB here: 256 gives 16 pages and 100 rounds down to 6; 32768 gives the largest
    // count, 2048, and one more is refused. A refused setting keeps the default 64.
    struct Case {
        const char* setting;
        bool taken;
        bool present;
        uint16_t pages;
    };
    const Case cases[] = {
        {nullptr, true, true, 64},
        {"0", true, false, 0},
        {"256", true, true, 16},
        {"100", true, true, 6},
        {"32768", true, true, 2048},
        {"32769", false, true, 64},
        {"", false, true, 64},
        {"-1", false, true, 64},
        {"1m", false, true, 64},
        {" 16", false, true, 64},
        {"99999999999", false, true, 64},
    };
    for (const Case& c : cases) {
        ems_start();
        EXPECT_EQ(ems_take_setting(c.setting), c.taken) << (c.setting ? c.setting : "unset");
        EXPECT_EQ(ems_present(), c.present) << (c.setting ? c.setting : "unset");
        uint16_t free = 0, total = 0;
        ems_get_page_counts(free, total);
        if (c.present) {
            EXPECT_EQ(total, c.pages) << (c.setting ? c.setting : "unset");
        }
    }
    // The setting "0" removes the driver, so its device name cannot be opened.
    ems_take_setting("0");
    DosHandle handle = 0;  // the device is not there for the swap to find
    EXPECT_NE(dos_open("EMMXXXX0", kOpenReadWrite, handle), kDosOk);
}

TEST_F(Ems, AllocationCountsPagesAndFreesThem) {
    uint16_t a = 0, b = 0, c = 0;
    ASSERT_EQ(ems_allocate_pages(40, a), kEmsOk);
    EXPECT_EQ(free_pages(), 24);
    // With 24 of 64 pages free, 25 fails on free pages, while 65 fails because it exceeds the
    // driver's total.
    EXPECT_EQ(ems_allocate_pages(25, b), kEmsNotEnoughFreePages);
    EXPECT_EQ(ems_allocate_pages(65, b), kEmsNotEnoughTotalPages);
    EXPECT_EQ(ems_allocate_pages(0, b), kEmsZeroPages);
    ASSERT_EQ(ems_allocate_pages(24, b), kEmsOk);
    EXPECT_NE(a, b);
    EXPECT_EQ(free_pages(), 0);
    EXPECT_EQ(ems_deallocate_pages(a), kEmsOk);
    // Freeing a handle twice fails, and its 40 pages come back for the next allocation.
    EXPECT_EQ(ems_deallocate_pages(a), kEmsInvalidHandle);
    EXPECT_EQ(free_pages(), 40);
    EXPECT_EQ(ems_allocate_pages(40, c), kEmsOk);
    EXPECT_EQ(ems_deallocate_pages(0), kEmsInvalidHandle);
}

TEST_F(Ems, PagesKeepWhatWasWrittenThroughTheFrame) {
    uint16_t h = 0;
    ASSERT_EQ(ems_allocate_pages(3, h), kEmsOk);
    uint8_t* frame = ems_page_frame_memory();
    // Each logical page is filled through physical page 0 with 0x10 plus its number, so its bytes
    // show later where it is mapped.
    for (uint16_t page = 0; page < 3; ++page) {
        ASSERT_EQ(ems_map_page(h, page, 0), kEmsOk);
        std::memset(frame, 0x10 + page, kEmsPageBytes);
    }
    // Page 1 in physical page 3, page 0 in physical page 0 (which held 2).
    ASSERT_EQ(ems_map_page(h, 1, 3), kEmsOk);
    ASSERT_EQ(ems_map_page(h, 0, 0), kEmsOk);
    EXPECT_EQ(frame[3 * kEmsPageBytes], 0x11);
    EXPECT_EQ(frame[3 * kEmsPageBytes + kEmsPageBytes - 1], 0x11);
    EXPECT_EQ(frame[0], 0x10);
    ASSERT_EQ(ems_map_page(h, 2, 1), kEmsOk);
    EXPECT_EQ(frame[kEmsPageBytes + 100], 0x12);

    EXPECT_EQ(ems_map_page(h, 3, 0), kEmsLogicalPageRange);
    // Physical pages run 0 to 3, logical page 3 is past the three allocated, and h + 1 was never
    // allocated.
    EXPECT_EQ(ems_map_page(h, 0, 4), kEmsPhysicalPageRange);
    EXPECT_EQ(ems_map_page(h + 1, 0, 0), kEmsInvalidHandle);
}

TEST_F(Ems, SavedPageMapComesBack) {
    uint16_t mine = 0, theirs = 0;
    ASSERT_EQ(ems_allocate_pages(1, theirs), kEmsOk);
    ASSERT_EQ(ems_allocate_pages(2, mine), kEmsOk);
    uint8_t* frame = ems_page_frame_memory();
    ASSERT_EQ(ems_map_page(theirs, 0, 0), kEmsOk);
    std::memset(frame, 0xAB, kEmsPageBytes);

    // The map is saved while theirs occupies physical page 0; a second save under the same handle
    // is refused.
    ASSERT_EQ(ems_save_page_map(mine), kEmsOk);
    EXPECT_EQ(ems_save_page_map(mine), kEmsMapAlreadySaved);
    ASSERT_EQ(ems_map_page(mine, 1, 0), kEmsOk);
    std::memset(frame, 0xCD, kEmsPageBytes);
    ASSERT_EQ(ems_restore_page_map(mine), kEmsOk);
    EXPECT_EQ(frame[5], 0xAB);  // the other owner's page is back
    EXPECT_EQ(ems_restore_page_map(mine), kEmsNoSavedMap);
    ASSERT_EQ(ems_map_page(mine, 1, 2), kEmsOk);
    EXPECT_EQ(frame[2 * kEmsPageBytes + 5], 0xCD);  // and ours kept its bytes
}

TEST_F(Ems, ConfiguredFailuresAndFrames) {
    EmsConfig config;
    config.total_pages = 8;
    config.frame_segment = 0;
    // With map_failures_after at 2, the first two maps succeed and the third and fourth fail, even
    // remapping a page that worked.
    config.map_failures_after = 2;
    ems_configure(config);
    uint16_t segment = 0xFFFF, h = 0;
    EXPECT_EQ(ems_get_page_frame(segment), kEmsOk);
    EXPECT_EQ(segment, 0);
    ASSERT_EQ(ems_allocate_pages(8, h), kEmsOk);
    EXPECT_EQ(ems_map_page(h, 0, 0), kEmsOk);
    EXPECT_EQ(ems_map_page(h, 1, 0), kEmsOk);
    EXPECT_NE(ems_map_page(h, 2, 0), kEmsOk);
    EXPECT_NE(ems_map_page(h, 0, 0), kEmsOk);

    config.fail_allocate = true;
    ems_configure(config);
    // fail_allocate makes even a one-page request report too few free pages.
    EXPECT_EQ(ems_allocate_pages(1, h), kEmsNotEnoughFreePages);

    config.present = false;
    ems_configure(config);
    EXPECT_FALSE(ems_present());
    EXPECT_NE(ems_get_page_frame(segment), kEmsOk);
    EXPECT_EQ(ems_page_frame_memory(), nullptr);
}

// AH holds the function: 41h puts the frame segment in BX, 43h allocates BX pages and returns the
// handle in DX, 42h gives free pages in BX and the total in DX, 44h maps logical page BX of handle
// DX, 45h frees handle DX.
TEST_F(Ems, Interrupt67AdaptsRegisters) {
    CpuRegs r;
    r.ax = 0x4100;
    ems_int67(r);
    EXPECT_EQ(r.ah(), kEmsOk);
    EXPECT_EQ(r.bx, 0xD000);
    r = CpuRegs{};
    r.ax = 0x4300;
    r.bx = 5;
    ems_int67(r);
    ASSERT_EQ(r.ah(), kEmsOk);
    uint16_t handle = r.dx;
    r.ax = 0x4200;
    ems_int67(r);
    // 64 pages less the 5 just allocated leaves 59.
    EXPECT_EQ(r.bx, 59);
    EXPECT_EQ(r.dx, 64);
    r.ax = 0x4403;  // physical page 3
    r.bx = 4;
    r.dx = handle;
    ems_int67(r);
    EXPECT_EQ(r.ah(), kEmsOk);
    r.ax = 0x4500;
    r.dx = handle;
    ems_int67(r);
    EXPECT_EQ(r.ah(), kEmsOk);
    r.ax = 0x5A00;
    ems_int67(r);
    // 5Ah is not handled, so AH comes back as kEmsUnknownFunction.
    EXPECT_EQ(r.ah(), kEmsUnknownFunction);
}

}  // namespace
