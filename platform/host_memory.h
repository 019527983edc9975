// Host memory for the emulated conventional memory: the heap arena, and
// memory that a shrink of the program's block gives up.
#pragma once

#include <cstdint>

// Fresh zeroed memory of `bytes`, page-aligned; nullptr when there is none.
uint8_t* host_memory_reserve(uint32_t bytes);
// Gives `length` bytes at `host` up: whole pages go back to the host where
// it can take them (they come back as fresh zero pages), and the other
// bytes read kGivenUpFill.
void host_memory_give_up(uint8_t* host, uint32_t length);
