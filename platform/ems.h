// The expanded-memory driver (interrupt 67h) behind the device "EMMXXXX0":
// logical pages of 16 KB allocated under handles and mapped into the four
// physical pages of a 64 KB page frame, which the program addresses as host
// memory. Present by default with 64 free pages; tests choose the page
// count, the page frame segment (0 included) and failures.
#pragma once

#include <cstdint>

#include "platform/video.h"

constexpr uint32_t kEmsPageBytes = 16384;
constexpr uint8_t kEmsPhysicalPages = 4;

// Status codes in AH.
constexpr uint8_t kEmsOk = 0x00;
constexpr uint8_t kEmsInternalError = 0x80;
constexpr uint8_t kEmsInvalidHandle = 0x83;
constexpr uint8_t kEmsUnknownFunction = 0x84;
constexpr uint8_t kEmsNoMoreHandles = 0x85;
constexpr uint8_t kEmsNotEnoughTotalPages = 0x87;
constexpr uint8_t kEmsNotEnoughFreePages = 0x88;
constexpr uint8_t kEmsZeroPages = 0x89;
constexpr uint8_t kEmsLogicalPageRange = 0x8A;
constexpr uint8_t kEmsPhysicalPageRange = 0x8B;
constexpr uint8_t kEmsMapAlreadySaved = 0x8D;
constexpr uint8_t kEmsNoSavedMap = 0x8E;

struct EmsConfig {
    bool present = true;
    uint16_t total_pages = 64;
    uint16_t frame_segment = 0xD000;
    bool fail_allocate = false;   // 43h answers "not enough free pages"
    int map_failures_after = -1;  // 44h fails after this many successful maps; -1 never
};

// Start-up: the default configuration, no handles, nothing mapped.
void ems_start();
// Replaces the configuration for tests; all handles are freed.
void ems_configure(const EmsConfig& config);
// The reader's setting for the amount of expanded memory, in kilobytes
// (the OCTAVO_EMS variable): 0 installs no driver, any other amount up to
// 32768 gives that many kilobytes in whole 16 KB pages; nullptr keeps the
// default of 64 pages. False, changing nothing, for anything else.
bool ems_take_setting(const char* kilobytes);
constexpr unsigned kEmsMaxKilobytes = 32768;
// True when the driver is installed (the device "EMMXXXX0" opens).
bool ems_present();

// 41h: the segment of the page frame.
uint8_t ems_get_page_frame(uint16_t& segment);
// 42h: free and total pages.
uint8_t ems_get_page_counts(uint16_t& free_pages, uint16_t& total_pages);
// 43h: allocates `pages` logical pages under a new handle.
uint8_t ems_allocate_pages(uint16_t pages, uint16_t& handle);
// 44h: maps a logical page of `handle` into physical page 0..3.
uint8_t ems_map_page(uint16_t handle, uint16_t logical_page, uint8_t physical_page);
// 45h: frees the handle and its pages.
uint8_t ems_deallocate_pages(uint16_t handle);
// 47h: saves the page mapping under `handle`.
uint8_t ems_save_page_map(uint16_t handle);
// 48h: restores the mapping saved under `handle`.
uint8_t ems_restore_page_map(uint16_t handle);

// The page frame as host memory: physical page p at offset p x 16 KB;
// nullptr when no driver is present.
uint8_t* ems_page_frame_memory();

// Interrupt 67h for the functions above (AH = 41h..45h, 47h, 48h).
void ems_int67(CpuRegs& regs);
