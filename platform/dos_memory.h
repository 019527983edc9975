// Conventional memory as the program sees it: linear addresses (segment x
// 16 + offset) from its PSP up to the top at A000h, one DOS memory block
// that begins at the PSP (function 4Ah resizes it), and the program image
// laid out in it:
//
//   PSP (256 bytes) | resident stub | region 1 | region 2 | ... | heap
//
// The regions are host memory that the program maps in order (the book
// image, say); each starts on a paragraph boundary. The heap comes last: the
// arena from which dos_heap_alloc serves the window stack; its top is the
// end of the highest block in use. The save area runs from the end of the
// stub up to the top of the heap.
//
// Memory that a shrink leaves outside the block is given up: its host pages
// are handed back to the host, and the bytes that cannot be (the partial
// pages at a region's ends) are overwritten. When the block grows again the
// regained bytes all read kGivenUpFill, so a restore that did not happen
// shows. Copies in and out of the image work only inside the block.
#pragma once

#include <cstdint>

#include "platform/dos_errors.h"

struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

constexpr uint32_t linear_address(FarPtr p) { return static_cast<uint32_t>(p.segment) * 16 + p.offset; }
// The normalised far pointer (offset below 16) of a linear address.
constexpr FarPtr far_pointer(uint32_t linear) {
    return FarPtr{static_cast<uint16_t>(linear >> 4), static_cast<uint16_t>(linear & 15)};
}

constexpr uint16_t kPspSegment = 0x0800;
constexpr uint16_t kMemoryTopSegment = 0xA000;
constexpr uint32_t kPspBytes = 256;
constexpr uint32_t kDefaultStubBytes = 2048;
constexpr uint32_t kHeapArenaBytes = 128 * 1024;
constexpr uint8_t kGivenUpFill = 0xCC;

// Start-up: the block spans PSP to top, default stub, no regions, heap empty,
// no resize failures.
void dos_memory_start();

// The program's PSP segment.
uint16_t dos_psp_segment();
// Sets the resident stub's length in bytes (it follows the PSP).
void dos_memory_set_stub_size(uint32_t bytes);
// The first byte after the stub: the start of the save area.
FarPtr dos_stub_end();
// Appends host memory to the image after the regions mapped so far (mapping
// the same memory again updates its size in place). False when the image
// would no longer fit below the top.
bool dos_memory_map(void* host, uint32_t size);
// The linear address at which mapped host memory lies; 0 when not mapped.
uint32_t dos_memory_linear(const void* host);

// A heap block of `bytes` (rounded up to 8), or nullptr when none is free.
void* dos_heap_alloc(uint32_t bytes);
// Gives a heap block back; other pointers are ignored.
void dos_heap_free(void* block);
// The top of the heap: the end of the highest block in use.
FarPtr dos_heap_top();

// Copies `count` bytes of the image at `linear` out to host memory / in from
// it; bytes between regions read as 0 and take no writes. False (nothing
// copied) when the range is not wholly inside the block.
bool dos_memory_read(uint32_t linear, void* out, uint32_t count);
bool dos_memory_write(uint32_t linear, const void* in, uint32_t count);

// Size of the program's block in paragraphs, as its memory control block
// says.
uint16_t dos_block_paragraphs();
// 4Ah: resizes the block at `segment` (the PSP) to `paragraphs`. 9 for
// another segment; 8 when the memory is not there (largest: what could be
// had); 7 for a shrink and 8 for a growth that a test made fail.
DosResult dos_resize_block(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
// Makes the next shrinks or growths of the block fail (tests).
void dos_memory_fail_resize(bool shrink, bool grow);
