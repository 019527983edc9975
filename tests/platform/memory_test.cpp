// Conventional memory: the image layout (stub, regions, heap), the heap's
// blocks and top, copies of the save area, memory given up by a shrink that
// shows when it is not restored, and resizes that fail.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/dos_memory.h"

namespace {

// Fill for the bytes around the region; any other value there means something wrote outside the
// region.
constexpr uint8_t kCanary = 0x5A;

// Host memory for a region that starts and ends inside pages, with canary
// bytes on both sides that nothing may touch.
struct RegionBuffer {
    std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::size_t total = 6 * page;
    // Six pages are mapped. The region starts 100 bytes into page 1 and ends 300 bytes into page 4
    // (0-based), so pages 2 and 3 lie wholly inside, pages 1 and 4 are partial, and pages 0 and 5
    // hold only canaries.
    uint8_t* base = static_cast<uint8_t*>(mmap(nullptr, 6 * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)),
                                               PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    uint8_t* region = base + page + 100;
    uint32_t size = static_cast<uint32_t>(3 * page + 200);

    RegionBuffer() {
        std::memset(base, kCanary, total);
        // Byte i holds i*13+1 cut to 8 bits, a value that changes from byte to byte, so a shifted
        // or partly cleared copy is caught.
        for (uint32_t i = 0; i < size; ++i) region[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    ~RegionBuffer() { munmap(base, total); }
    bool canaries_intact() const {
        for (uint8_t* p = base; p < region; ++p)
            if (*p != kCanary) return false;
        for (uint8_t* p = region + size; p < base + total; ++p)
            if (*p != kCanary) return false;
        return true;
    }
    bool holds_pattern() const {
        for (uint32_t i = 0; i < size; ++i)
            if (region[i] != static_cast<uint8_t>(i * 13 + 1)) return false;
        return true;
    }
    // Pages 2 and 3 lie wholly inside the region: how many the host holds.
    int resident_inner_pages() const {
        // mincore sets bit 0 of each entry for a resident page. A failed call gives -1, which
        // matches none of the counts the test expects.
        unsigned char in_core[2] = {};
        if (mincore(base + 2 * page, 2 * page, in_core) != 0) return -1;
        return (in_core[0] & 1) + (in_core[1] & 1);
    }
    // Fresh zero pages inside, the fill at the partial pages: nothing else.
    bool pattern_gone() const {
        for (uint32_t i = 0; i < size; ++i)
            if (region[i] != 0 && region[i] != kGivenUpFill) return false;
        return true;
    }
    bool all(uint8_t value) const {
        for (uint32_t i = 0; i < size; ++i)
            if (region[i] != value) return false;
        return true;
    }
};

class Memory : public ::testing::Test {
protected:
    // Restarting in both SetUp and TearDown gives each test a fresh layout and leaves a fresh one
    // behind.
    void SetUp() override { dos_memory_start(); }
    void TearDown() override { dos_memory_start(); }
};

uint32_t stub_paragraphs() {
    // Counts paragraphs from the PSP to the stub's end, rounding a partial paragraph up through
    // +15; this is the smallest block that still holds the stub.
    return (linear_address(dos_stub_end()) - static_cast<uint32_t>(dos_psp_segment()) * 16 + 15) / 16;
}

TEST_F(Memory, ImageLiesStubRegionsHeap) {
    // With nothing mapped, the program block spans from the PSP segment up to kMemoryTopSegment.
    EXPECT_EQ(dos_block_paragraphs(), kMemoryTopSegment - kPspSegment);
    dos_memory_set_stub_size(1000);
    uint32_t stub_end = linear_address(dos_stub_end());
    EXPECT_EQ(stub_end, kPspSegment * 16u + kPspBytes + 1000);
    EXPECT_EQ(dos_stub_end().offset, stub_end & 15);

    static uint8_t first[1001], second[64];
    ASSERT_TRUE(dos_memory_map(first, sizeof first));
    ASSERT_TRUE(dos_memory_map(second, sizeof second));
    // Each region starts on the next paragraph boundary, so first's 1001 bytes round up to 1008
    // before second.
    EXPECT_EQ(dos_memory_linear(first), (stub_end + 15) & ~15u);
    EXPECT_EQ(dos_memory_linear(second), (dos_memory_linear(first) + 1001 + 15) & ~15u);
    uint32_t heap_start = linear_address(dos_heap_top());
    // The heap starts right after the last region, with no rounding.
    EXPECT_EQ(heap_start, dos_memory_linear(second) + 64);

    static uint8_t huge[600 * 1024];
    EXPECT_FALSE(dos_memory_map(huge, sizeof huge));  // would pass A000h
    // A failed map leaves the layout as it was.
    EXPECT_EQ(linear_address(dos_heap_top()), heap_start);

    // The region is the host buffer itself, so a host write shows in a read at its DOS address.
    first[0] = 0x77;
    uint8_t byte = 0;
    ASSERT_TRUE(dos_memory_read(dos_memory_linear(first), &byte, 1));
    EXPECT_EQ(byte, 0x77);
}

TEST_F(Memory, HeapBlocksAndTop) {
    uint32_t start = linear_address(dos_heap_top());
    void* a = dos_heap_alloc(100);
    void* b = dos_heap_alloc(4000);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The 100-byte block takes 104 bytes of heap while 4000 takes exactly 4000. Freeing the
    // topmost block lowers the top.
    EXPECT_EQ(linear_address(dos_heap_top()), start + 104 + 4000);
    dos_heap_free(b);
    EXPECT_EQ(linear_address(dos_heap_top()), start + 104);
    b = dos_heap_alloc(8);
    void* c = dos_heap_alloc(16);
    dos_heap_free(b);
    EXPECT_EQ(dos_heap_alloc(8), b);  // the gap is used again
    // A request for the whole arena fails, as does a zero-byte request, and freeing null is
    // accepted.
    EXPECT_EQ(dos_heap_alloc(kHeapArenaBytes), nullptr);
    EXPECT_EQ(dos_heap_alloc(0), nullptr);
    dos_heap_free(c);
    dos_heap_free(a);
    dos_heap_free(nullptr);
    std::vector<void*> blocks;
    while (void* p = dos_heap_alloc(8000)) blocks.push_back(p);
    // Once everything is freed, 8000-byte blocks fill the arena to kHeapArenaBytes/8000.
    EXPECT_EQ(blocks.size(), kHeapArenaBytes / 8000);
}

TEST_F(Memory, ShrinkGivesMemoryUpAndOnlyARestoreBringsItBack) {
    RegionBuffer buffer;
    ASSERT_NE(buffer.base, MAP_FAILED);
    ASSERT_TRUE(dos_memory_map(buffer.region, buffer.size));
    uint8_t* window = static_cast<uint8_t*>(dos_heap_alloc(3000));
    ASSERT_NE(window, nullptr);
    std::memset(window, 0x42, 3000);

    uint32_t from = linear_address(dos_stub_end());
    uint32_t size = linear_address(dos_heap_top()) - from;
    std::vector<uint8_t> saved(size);
    // The copy spans stub end to heap top, covering the region and window. Only writing it back
    // restores their contents.
    ASSERT_TRUE(dos_memory_read(from, saved.data(), size));

    uint16_t kept = dos_block_paragraphs(), largest = 0;
    EXPECT_EQ(buffer.resident_inner_pages(), 2);
    // Shrinking the PSP block to just the stub gives up the regions and the heap.
    ASSERT_EQ(dos_resize_block(kPspSegment, static_cast<uint16_t>(stub_paragraphs()), largest), kDosOk);
    // While a program runs the whole pages are the host's again and no byte
    // of what the region held is left.
    EXPECT_EQ(buffer.resident_inner_pages(), 0);
    EXPECT_TRUE(buffer.pattern_gone());
    EXPECT_TRUE(buffer.canaries_intact());
    EXPECT_FALSE(dos_memory_read(from + 16, saved.data(), 1));  // outside the block now
    // Growing back restores the size but not the contents: region and heap bytes read
    // kGivenUpFill.
    ASSERT_EQ(dos_resize_block(kPspSegment, kept, largest), kDosOk);

    EXPECT_TRUE(buffer.all(kGivenUpFill));
    EXPECT_EQ(window[0], kGivenUpFill);
    EXPECT_EQ(window[2999], kGivenUpFill);
    EXPECT_TRUE(buffer.canaries_intact());

    ASSERT_TRUE(dos_memory_write(from, saved.data(), size));
    EXPECT_TRUE(buffer.holds_pattern());
    EXPECT_EQ(window[1500], 0x42);
    EXPECT_TRUE(buffer.canaries_intact());
}

TEST_F(Memory, ResizesFailAsDosCan) {
    RegionBuffer buffer;
    ASSERT_TRUE(dos_memory_map(buffer.region, buffer.size));
    uint16_t kept = dos_block_paragraphs(), largest = 0;
    uint16_t small = static_cast<uint16_t>(stub_paragraphs());

    // Only the PSP block can be resized. A request larger than the block can hold fails and
    // reports the largest possible size in largest.
    EXPECT_EQ(dos_resize_block(kPspSegment + 1, small, largest), kDosInvalidBlock);
    EXPECT_EQ(dos_resize_block(kPspSegment, kept + 1, largest), kDosNotEnoughMemory);
    EXPECT_EQ(largest, kept);

    // The first flag makes the shrink fail with kDosBlocksDestroyed and leaves the size and
    // contents as they were. The second lets the shrink succeed but makes the later grow fail,
    // reporting the shrunk size as the largest.
    dos_memory_fail_resize(true, false);
    EXPECT_EQ(dos_resize_block(kPspSegment, small, largest), kDosBlocksDestroyed);
    EXPECT_EQ(dos_block_paragraphs(), kept);
    EXPECT_TRUE(buffer.holds_pattern());  // nothing given up

    dos_memory_fail_resize(false, true);
    ASSERT_EQ(dos_resize_block(kPspSegment, small, largest), kDosOk);
    EXPECT_EQ(dos_resize_block(kPspSegment, kept, largest), kDosNotEnoughMemory);
    EXPECT_EQ(largest, small);
    EXPECT_EQ(dos_block_paragraphs(), small);
    EXPECT_TRUE(buffer.canaries_intact());
}

}  // namespace
