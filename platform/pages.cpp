#include "platform/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

// The host's side of giving read pages back: the pages of a private mapping
// of the program's file are dropped from the process and read again from
// the file (the page cache) when next touched.

void pages_release(const void* start, std::size_t size) {
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<uintptr_t>(start);
    const uintptr_t first = (from + page - 1) / page * page;
    const uintptr_t last = (from + size) / page * page;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}
