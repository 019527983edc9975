#include "platform/dos_memory.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/host_memory.h"

/*
 * The program's conventional memory: the layout of the image (stub, mapped
 * regions, heap arena) at linear addresses, the size of its DOS memory
 * block, and the heap arena's blocks. The arena is one anonymous mapping
 * made once and reused by every start-up. Giving memory up replaces whole
 * host pages with fresh anonymous ones, which frees what they held.
 */

namespace {

struct Region {
    uint8_t* host = nullptr;
    uint32_t size = 0;
    uint32_t linear = 0;
};

struct HeapBlock {
    uint32_t offset = 0;
    uint32_t size = 0;
};

struct MemoryState {
    uint32_t stub_bytes = kDefaultStubBytes;
    std::vector<Region> regions;  // mapped host memory, in image order
    uint32_t heap_linear = 0;
    std::vector<HeapBlock> heap;  // blocks in use, by offset
    uint16_t block_paragraphs = kMemoryTopSegment - kPspSegment;
    bool fail_shrink = false;
    bool fail_grow = false;
};

constexpr uint32_t kPspLinear = static_cast<uint32_t>(kPspSegment) * 16;
constexpr uint32_t kTopLinear = static_cast<uint32_t>(kMemoryTopSegment) * 16;
constexpr uint32_t kHeapGranule = 8;

uint8_t* const heap_arena = host_memory_reserve(kHeapArenaBytes);

uint32_t paragraph_up(uint32_t linear) { return (linear + 15) & ~15u; }

// Nothing mapped: the heap follows the stub.
MemoryState initial_memory() {
    MemoryState fresh;
    fresh.heap_linear = paragraph_up(kPspLinear + kPspBytes + fresh.stub_bytes);
    return fresh;
}

MemoryState memory = initial_memory();

uint32_t stub_end_linear() { return kPspLinear + kPspBytes + memory.stub_bytes; }

uint32_t block_end_linear() { return kPspLinear + static_cast<uint32_t>(memory.block_paragraphs) * 16; }

// Places the regions one after another from the end of the stub and the
// heap after them; false when the heap would pass the top.
bool lay_out(std::vector<Region>& regions, uint32_t& heap_linear) {
    uint32_t at = paragraph_up(stub_end_linear());
    for (Region& r : regions) {
        r.linear = at;
        at = paragraph_up(at + r.size);
        if (at > kTopLinear) return false;
    }
    heap_linear = at;
    return heap_linear + kHeapArenaBytes <= kTopLinear;
}

// Every piece of host memory in the image, the heap arena last.
std::vector<Region> image_regions() {
    std::vector<Region> all = memory.regions;
    if (heap_arena != nullptr) all.push_back(Region{heap_arena, kHeapArenaBytes, memory.heap_linear});
    return all;
}

// Calls `part`(host address, linear address, length) for each piece of
// host memory that lies in [from, to).
template <typename F>
void for_each_overlap(uint32_t from, uint32_t to, F part) {
    for (const Region& r : image_regions()) {
        uint32_t start = std::max(from, r.linear);
        uint32_t end = std::min(to, r.linear + r.size);
        if (start < end) part(r.host + (start - r.linear), start, end - start);
    }
}

}  // namespace

void dos_memory_start() { memory = initial_memory(); }

uint16_t dos_psp_segment() { return kPspSegment; }

void dos_memory_set_stub_size(uint32_t bytes) {
    std::vector<Region> regions = memory.regions;
    uint32_t saved = memory.stub_bytes;
    memory.stub_bytes = bytes;
    uint32_t heap_linear = 0;
    if (!lay_out(regions, heap_linear)) {
        memory.stub_bytes = saved;
        return;
    }
    memory.regions = regions;
    memory.heap_linear = heap_linear;
}

FarPtr dos_stub_end() { return far_pointer(stub_end_linear()); }

bool dos_memory_map(void* host, uint32_t size) {
    std::vector<Region> regions = memory.regions;
    auto same = std::find_if(regions.begin(), regions.end(), [&](const Region& r) { return r.host == host; });
    if (same != regions.end())
        same->size = size;
    else
        regions.push_back(Region{static_cast<uint8_t*>(host), size, 0});
    uint32_t heap_linear = 0;
    if (!lay_out(regions, heap_linear)) return false;
    memory.regions = regions;
    memory.heap_linear = heap_linear;
    return true;
}

uint32_t dos_memory_linear(const void* host) {
    for (const Region& r : image_regions())
        if (r.host == host) return r.linear;
    return 0;
}

void* dos_heap_alloc(uint32_t bytes) {
    if (bytes == 0 || heap_arena == nullptr || bytes > kHeapArenaBytes) return nullptr;
    uint32_t size = (bytes + kHeapGranule - 1) & ~(kHeapGranule - 1);
    uint32_t at = 0;
    auto next = memory.heap.begin();
    for (; next != memory.heap.end(); ++next) {
        if (next->offset - at >= size) break;
        at = next->offset + next->size;
    }
    if (next == memory.heap.end() && kHeapArenaBytes - at < size) return nullptr;
    memory.heap.insert(next, HeapBlock{at, size});
    return heap_arena + at;
}

void dos_heap_free(void* block) {
    auto it = std::find_if(memory.heap.begin(), memory.heap.end(),
                           [&](const HeapBlock& b) { return heap_arena + b.offset == block; });
    if (it != memory.heap.end()) memory.heap.erase(it);
}

FarPtr dos_heap_top() {
    uint32_t used = memory.heap.empty() ? 0 : memory.heap.back().offset + memory.heap.back().size;
    return far_pointer(memory.heap_linear + used);
}

bool dos_memory_read(uint32_t linear, void* out, uint32_t count) {
    if (linear < kPspLinear || linear + count > block_end_linear()) return false;
    auto* bytes = static_cast<uint8_t*>(out);
    std::memset(bytes, 0, count);
    for_each_overlap(linear, linear + count, [&](uint8_t* host, uint32_t at, uint32_t length) {
        std::memcpy(bytes + (at - linear), host, length);
    });
    return true;
}

bool dos_memory_write(uint32_t linear, const void* in, uint32_t count) {
    if (linear < kPspLinear || linear + count > block_end_linear()) return false;
    const auto* bytes = static_cast<const uint8_t*>(in);
    for_each_overlap(linear, linear + count, [&](uint8_t* host, uint32_t at, uint32_t length) {
        std::memcpy(host, bytes + (at - linear), length);
    });
    return true;
}

uint16_t dos_block_paragraphs() { return memory.block_paragraphs; }

DosResult dos_resize_block(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    largest = kMemoryTopSegment - kPspSegment;
    if (segment != kPspSegment) return kDosInvalidBlock;
    if (paragraphs > largest) return kDosNotEnoughMemory;
    uint32_t old_end = block_end_linear();
    uint32_t new_end = kPspLinear + static_cast<uint32_t>(paragraphs) * 16;
    if (new_end < old_end && memory.fail_shrink) return kDosBlocksDestroyed;
    if (new_end > old_end && memory.fail_grow) {
        largest = memory.block_paragraphs;
        return kDosNotEnoughMemory;
    }
    if (new_end < old_end)
        for_each_overlap(new_end, old_end,
                         [](uint8_t* host, uint32_t, uint32_t length) { host_memory_give_up(host, length); });
    else
        for_each_overlap(old_end, new_end,
                         [](uint8_t* host, uint32_t, uint32_t length) { std::memset(host, kGivenUpFill, length); });
    memory.block_paragraphs = paragraphs;
    return kDosOk;
}

void dos_memory_fail_resize(bool shrink, bool grow) {
    memory.fail_shrink = shrink;
    memory.fail_grow = grow;
}
