#include "platform/ems.h"

#include <array>
#include <cstring>
#include <vector>

/*
 * The expanded-memory driver: a store of 16 KB pages, handles that own
 * lists of them, and the 64 KB page frame. The frame is memory of its own:
 * mapping a page copies the page that leaves a physical slot back to the
 * store and the one that enters into the slot, so the program sees the
 * mapped page's bytes at the frame and its writes reach the page when it is
 * mapped out again (or the mapping is saved and restored).
 */

namespace {

constexpr std::size_t kMaxHandles = 255;  // handle 0 belongs to the system

struct Slot {
    bool mapped = false;
    uint16_t store_page = 0;  // index into the page store
};

using FrameMap = std::array<Slot, kEmsPhysicalPages>;

struct EmsHandle {
    bool used = false;
    std::vector<uint16_t> pages;  // store page of each logical page
    bool map_saved = false;
    FrameMap saved{};
};

struct EmsState {
    EmsConfig config;
    std::vector<uint8_t> store;
    std::vector<bool> store_used;
    std::array<EmsHandle, kMaxHandles + 1> handles{};
    FrameMap frame_map{};
    int maps_done = 0;
};

// The driver as installed with `config`; the page store itself is made
// when the first pages are allocated.
EmsState fresh_state(const EmsConfig& config) {
    EmsState fresh;
    fresh.config = config;
    fresh.store_used.assign(config.total_pages, false);
    return fresh;
}

EmsState ems = fresh_state(EmsConfig{});
alignas(16) uint8_t frame[kEmsPhysicalPages * kEmsPageBytes];
// Whether the frame may hold anything but the zeros it starts with: a reset
// that finds it untouched leaves its memory unwritten, and so not taken
// from the host.
bool frame_touched = false;

uint16_t free_page_count() {
    uint16_t n = 0;
    for (bool used : ems.store_used)
        if (!used) ++n;
    return n;
}

EmsHandle* find_handle(uint16_t handle) {
    if (handle == 0 || handle > kMaxHandles || !ems.handles[handle].used) return nullptr;
    return &ems.handles[handle];
}

uint8_t* slot_memory(uint8_t physical) {
    frame_touched = true;
    return frame + physical * kEmsPageBytes;
}
uint8_t* store_memory(uint16_t page) { return ems.store.data() + static_cast<std::size_t>(page) * kEmsPageBytes; }

// Moves a physical slot's bytes back to its page and empties the slot.
void unmap_slot(uint8_t physical) {
    Slot& slot = ems.frame_map[physical];
    if (slot.mapped) std::memcpy(store_memory(slot.store_page), slot_memory(physical), kEmsPageBytes);
    slot.mapped = false;
}

void map_slot(uint8_t physical, uint16_t store_page) {
    unmap_slot(physical);
    std::memcpy(slot_memory(physical), store_memory(store_page), kEmsPageBytes);
    ems.frame_map[physical] = Slot{true, store_page};
}

void reset(const EmsConfig& config) {
    ems = fresh_state(config);
    if (frame_touched) std::memset(frame, 0, sizeof frame);
    frame_touched = false;
}

}  // namespace

void ems_start() { reset(EmsConfig{}); }

void ems_configure(const EmsConfig& config) { reset(config); }

bool ems_take_setting(const char* kilobytes) {
    if (kilobytes == nullptr) return true;
    if (*kilobytes == '\0') return false;
    unsigned amount = 0;
    for (const char* p = kilobytes; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        amount = amount * 10 + static_cast<unsigned>(*p - '0');
        if (amount > kEmsMaxKilobytes) return false;
    }
    EmsConfig config;
    config.present = amount > 0;
    config.total_pages = static_cast<uint16_t>(amount * 1024 / kEmsPageBytes);
    reset(config);
    return true;
}

bool ems_present() { return ems.config.present; }

uint8_t ems_get_page_frame(uint16_t& segment) {
    if (!ems.config.present) return kEmsInternalError;
    segment = ems.config.frame_segment;
    return kEmsOk;
}

uint8_t ems_get_page_counts(uint16_t& free_pages, uint16_t& total_pages) {
    if (!ems.config.present) return kEmsInternalError;
    free_pages = free_page_count();
    total_pages = ems.config.total_pages;
    return kEmsOk;
}

uint8_t ems_allocate_pages(uint16_t pages, uint16_t& handle) {
    if (!ems.config.present) return kEmsInternalError;
    if (pages == 0) return kEmsZeroPages;
    if (pages > ems.config.total_pages) return kEmsNotEnoughTotalPages;
    if (ems.config.fail_allocate || pages > free_page_count()) return kEmsNotEnoughFreePages;
    if (ems.store.empty()) ems.store.assign(static_cast<std::size_t>(ems.config.total_pages) * kEmsPageBytes, 0);
    for (uint16_t h = 1; h <= kMaxHandles; ++h) {
        EmsHandle& entry = ems.handles[h];
        if (entry.used) continue;
        entry = EmsHandle{};
        entry.used = true;
        for (uint16_t page = 0; entry.pages.size() < pages; ++page) {
            if (ems.store_used[page]) continue;
            ems.store_used[page] = true;
            entry.pages.push_back(page);
        }
        handle = h;
        return kEmsOk;
    }
    return kEmsNoMoreHandles;
}

uint8_t ems_map_page(uint16_t handle, uint16_t logical_page, uint8_t physical_page) {
    if (!ems.config.present) return kEmsInternalError;
    EmsHandle* entry = find_handle(handle);
    if (entry == nullptr) return kEmsInvalidHandle;
    if (physical_page >= kEmsPhysicalPages) return kEmsPhysicalPageRange;
    if (logical_page == 0xFFFF) {  // unmap, as EMS 4.0 allows
        unmap_slot(physical_page);
        return kEmsOk;
    }
    if (logical_page >= entry->pages.size()) return kEmsLogicalPageRange;
    if (ems.config.map_failures_after >= 0 && ems.maps_done >= ems.config.map_failures_after) return kEmsInternalError;
    ++ems.maps_done;
    map_slot(physical_page, entry->pages[logical_page]);
    return kEmsOk;
}

uint8_t ems_deallocate_pages(uint16_t handle) {
    if (!ems.config.present) return kEmsInternalError;
    EmsHandle* entry = find_handle(handle);
    if (entry == nullptr) return kEmsInvalidHandle;
    for (uint8_t p = 0; p < kEmsPhysicalPages; ++p) {
        Slot& slot = ems.frame_map[p];
        for (uint16_t page : entry->pages)
            if (slot.mapped && slot.store_page == page) unmap_slot(p);
    }
    for (uint16_t page : entry->pages) ems.store_used[page] = false;
    *entry = EmsHandle{};
    return kEmsOk;
}

uint8_t ems_save_page_map(uint16_t handle) {
    if (!ems.config.present) return kEmsInternalError;
    EmsHandle* entry = find_handle(handle);
    if (entry == nullptr) return kEmsInvalidHandle;
    if (entry->map_saved) return kEmsMapAlreadySaved;
    entry->saved = ems.frame_map;
    entry->map_saved = true;
    return kEmsOk;
}

uint8_t ems_restore_page_map(uint16_t handle) {
    if (!ems.config.present) return kEmsInternalError;
    EmsHandle* entry = find_handle(handle);
    if (entry == nullptr) return kEmsInvalidHandle;
    if (!entry->map_saved) return kEmsNoSavedMap;
    for (uint8_t p = 0; p < kEmsPhysicalPages; ++p) unmap_slot(p);
    for (uint8_t p = 0; p < kEmsPhysicalPages; ++p)
        if (entry->saved[p].mapped) map_slot(p, entry->saved[p].store_page);
    entry->map_saved = false;
    return kEmsOk;
}

uint8_t* ems_page_frame_memory() {
    if (!ems.config.present) return nullptr;
    frame_touched = true;
    return frame;
}

void ems_int67(CpuRegs& regs) {
    uint8_t status = kEmsUnknownFunction;
    switch (regs.ah()) {
        case 0x41:
            status = ems_get_page_frame(regs.bx);
            break;
        case 0x42:
            status = ems_get_page_counts(regs.bx, regs.dx);
            break;
        case 0x43:
            status = ems_allocate_pages(regs.bx, regs.dx);
            break;
        case 0x44:
            status = ems_map_page(regs.dx, regs.bx, regs.al());
            break;
        case 0x45:
            status = ems_deallocate_pages(regs.dx);
            break;
        case 0x47:
            status = ems_save_page_map(regs.dx);
            break;
        case 0x48:
            status = ems_restore_page_map(regs.dx);
            break;
        default:
            break;
    }
    regs.set_ah(status);
}
