#include "platform/host_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "platform/dos_memory.h"

// Anonymous private mappings: the heap arena, and fresh pages mapped over
// the ones given up.

uint8_t* host_memory_reserve(uint32_t bytes) {
    void* arena = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return arena == MAP_FAILED ? nullptr : static_cast<uint8_t*>(arena);
}

// Hands whole pages back to the host (they come back as fresh zero pages)
// and overwrites the bytes of partial pages.
void host_memory_give_up(uint8_t* host, uint32_t length) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    uintptr_t begin = reinterpret_cast<uintptr_t>(host);
    uintptr_t end = begin + length;
    uintptr_t first = (begin + page - 1) & ~(page - 1);
    uintptr_t last = end & ~(page - 1);
    if (first < last) {
        void* fresh = mmap(reinterpret_cast<void*>(first), last - first, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (fresh == MAP_FAILED) std::memset(reinterpret_cast<void*>(first), kGivenUpFill, last - first);
        std::memset(host, kGivenUpFill, first - begin);
        std::memset(reinterpret_cast<void*>(last), kGivenUpFill, end - last);
    } else {
        std::memset(host, kGivenUpFill, length);
    }
}


// The pages of a private mapping of the program's file are dropped from the
// process and read again from the file (the page cache) when next touched.
void host_memory_release_read(const void* start, std::size_t size) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (from + page - 1) / page * page;
    const uintptr_t last = (from + size) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
