// Host memory for the emulated conventional memory: the heap arena, and
// memory that a shrink of the program's block gives up; and pages of the
// program's own file that it has read and will not need again soon.
#pragma once

#include <cstddef>
#include <cstdint>

// Fresh zeroed memory of `bytes`, page-aligned; nullptr when there is none.
uint8_t* host_memory_reserve(uint32_t bytes);
// Gives `length` bytes at `host` up: whole pages go back to the host where
// it can take them (they come back as fresh zero pages), and the other
// bytes read kGivenUpFill.
void host_memory_give_up(uint8_t* host, uint32_t length);

// Gives back the whole pages inside [start, start + size) of the program's
// own file, once read: the host drops them and brings them in again from
// the file at the next read. Only for data that nothing has written since
// the program started, since a written page would come back as the file
// has it. The parts of pages at either end stay.
void host_memory_release_read(const void* start, std::size_t size);
