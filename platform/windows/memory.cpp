#include "platform/host_memory.h"

#include <windows.h>

#include <cstring>

#include "platform/dos_memory.h"

// Win32 memory: the heap arena is committed at once; memory given up is
// overwritten, as it may lie in the program's image, whose pages cannot be
// handed back.

uint8_t* host_memory_reserve(uint32_t bytes) {
    return static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void host_memory_give_up(uint8_t* host, uint32_t length) { std::memset(host, kGivenUpFill, length); }

// The book's pages stay in the working set on Windows: a program's image
// has no call that drops read pages and keeps their contents.
void host_memory_release_read(const void*, std::size_t) {}
