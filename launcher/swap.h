// Exec with memory swap: the viewer's memory above its resident stub saved
// to expanded memory or to a swap file, the memory block shrunk to the stub
// while DOS runs a program, then grown back and restored. The program run
// reaches these operations only through the three SwapHooks slots.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos_memory.h"

// The operations the program run calls around a program, filled by the
// program entry.
struct SwapHooks {
    // Reserves a medium for the memory up to save_end; true when ready.
    bool (*prepare)(FarPtr save_end, std::string_view swap_path) = nullptr;
    // Saves, runs the program, restores; the value for ExecResult.
    uint16_t (*run)(std::string_view program, std::string_view parameters) = nullptr;
    // Frees the medium prepare reserved.
    void (*release)() = nullptr;
};

extern SwapHooks swap_hooks;

// The swap module's state in the data segment, so itself part of what is
// saved: valid only while the whole program is in memory.
struct SwapState {
    bool may_use_ems = true;
    int32_t swap_size = 0;  // bytes to save
    bool ems_in_use = false;
    bool disk_in_use = false;
    uint16_t ems_handle = 0;
    uint16_t ems_frame = 0;
    uint16_t file_handle = 0;
    char file_path[81] = {};  // zero-terminated
};

// The module's state as it stands (tests).
const SwapState& swap_state();
// The program path of the last EXEC request as the stub built it (tests).
std::string_view swap_request_path();

// Start-up: lays out the program image (the stub lowest, then the book and
// this module's state), installs the exit hook, may-use-EMS on.
void swap_init();
// Allows or forbids expanded memory for the next prepare_swap.
void swap_use_ems(bool allowed);

// Reserves EMS pages, else creates the swap file when its drive has
// strictly more free bytes than the memory from the stub's end to save_end.
bool prepare_swap(FarPtr save_end, std::string_view swap_path);
// Saves the memory, shrinks to the stub, runs the program (the host runs it
// by its whole path; the EXEC request holds 63 characters), grows back and
// restores: 0 when DOS ran it, its error code when EXEC refused it, 1 when
// nothing ran. Ends the program with 253, 254 or 255 when the memory
// cannot be restored.
uint16_t run_swapped(std::string_view program, std::string_view parameters);
// Frees the EMS pages and closes and deletes the swap file, if reserved.
void release_swap();
// Exit hook: passes the chain on and releases a medium still reserved.
void swap_exit_hook();
