#include "launcher/swap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "image/book.h"
#include "platform/dos_exec.h"
#include "platform/dos_fcb.h"
#include "platform/dos_files.h"
#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/runtime.h"

/*
 * Exec with memory swap. The module owns the program image's layout in
 * conventional memory (PSP, this module's resident stub, then the book and
 * the module's own SwapState, then the heap), the reserved medium (EMS
 * pages or the swap file) and the exit hook that frees it.
 *
 * SwapState lies in the save area like every other data of the program, so
 * while a program runs it is gone: run_swapped works from the ResidentStub
 * alone between the save and the restore. The host stack and the code are
 * not part of the emulated memory, so no private stack is switched to; the
 * stub's length in the layout still counts one.
 *
 * When EMS pages were allocated but the driver reports no page frame, the
 * pages are freed at once and the disk is tried: a run never uses EMS
 * without a frame, and no reservation is left behind unreported.
 */

SwapHooks swap_hooks;

namespace {

constexpr uint32_t kDiskChunk = 32768;
constexpr uint32_t kStubCodeBytes = 1536;  // exit hook, release, prepare, start-up, run_swapped
constexpr uint32_t kPrivateStackBytes = 128;
constexpr std::size_t kTailMax = 126;
constexpr std::size_t kPathMax = 63;
constexpr std::size_t kSwapPathMax = 80;

// The stub's own variables, which stay resident while a program runs.
struct ResidentStub {
    char ems_device[9] = "EMMXXXX0";
    uint8_t medium = 0;  // 1 = EMS, 0 = disk
    uint32_t total_size = 0;
    uint16_t ems_handle = 0;
    uint16_t ems_frame = 0;
    uint16_t file_handle = 0;
    uint16_t psp_segment = 0;
    uint16_t result = 1;
    uint32_t remaining = 0;
    std::string_view program;  // the caller's strings
    std::string_view parameters;
    uint16_t block_paragraphs = 0;
    uint8_t command_tail[128] = {};  // length, at most 126 characters, CR
    char program_path[64] = {};      // at most 63 characters, zero
    FileControlBlock fcb1;
    FileControlBlock fcb2;
};

constexpr uint32_t kStubBytes = (kStubCodeBytes + sizeof(ResidentStub) + kPrivateStackBytes + 15) & ~15u;

SwapState state;
ResidentStub stub;
ExitProc saved_exit_proc = nullptr;
// The disk transfers' bounce buffer: DOS would read and write the save
// area in place; the host's file calls need host memory.
uint8_t transfer[kDiskChunk];

bool ems_driver_present() {
    DosHandle handle = 0;
    if (dos_open(stub.ems_device, kOpenReadWrite, handle) != kDosOk) return false;
    dos_close(handle);
    return true;
}

// The swap path's drive (1 = A:), or 0 for the current one; 255 for a
// character that is no drive letter.
uint8_t drive_of(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return 0;
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    return (letter >= 'A' && letter <= 'Z') ? static_cast<uint8_t>(letter - 'A' + 1) : 255;
}

uint16_t stub_paragraphs() { return static_cast<uint16_t>((kPspBytes + kStubBytes + 15) / 16); }

// Copies the save area into EMS pages, 16 KB a page.
bool save_to_ems(uint32_t from) {
    ems_save_page_map(stub.ems_handle);
    uint8_t* frame = ems_page_frame_memory();
    bool ok = true;
    for (uint16_t page = 0; stub.remaining > 0; ++page) {
        uint32_t piece = std::min(stub.remaining, kEmsPageBytes);
        if (ems_map_page(stub.ems_handle, page, 0) != kEmsOk || !dos_memory_read(from, frame, piece)) {
            ok = false;
            break;
        }
        from += kEmsPageBytes;
        stub.remaining -= piece;
    }
    ems_restore_page_map(stub.ems_handle);
    return ok;
}

// Writes the save area to the swap file, 32 KB a write, and brings the
// file's directory entry up to date through a duplicate handle.
bool save_to_disk(uint32_t from) {
    int64_t position = 0;
    if (dos_seek(stub.file_handle, 0, kSeekFromStart, position) != kDosOk) return false;
    while (stub.remaining > 0) {
        uint32_t piece = std::min(stub.remaining, kDiskChunk);
        std::size_t done = 0;
        if (!dos_memory_read(from, transfer, piece)) return false;
        if (dos_write(stub.file_handle, transfer, piece, done) != kDosOk || done != piece) return false;
        from += piece;
        stub.remaining -= piece;
    }
    DosHandle duplicate = 0;
    if (dos_duplicate_handle(stub.file_handle, duplicate) == kDosOk) dos_close(duplicate);
    return true;
}

// The restores cannot fail back to the caller: its memory is gone.
void restore_from_ems(uint32_t to) {
    ems_save_page_map(stub.ems_handle);
    uint8_t* frame = ems_page_frame_memory();
    for (uint16_t page = 0; stub.remaining > 0; ++page) {
        uint32_t piece = std::min(stub.remaining, kEmsPageBytes);
        if (ems_map_page(stub.ems_handle, page, 0) != kEmsOk) dos_terminate(253);
        dos_memory_write(to, frame, piece);
        to += kEmsPageBytes;
        stub.remaining -= piece;
    }
    ems_restore_page_map(stub.ems_handle);
}

void restore_from_disk(uint32_t to) {
    int64_t position = 0;
    if (dos_seek(stub.file_handle, 0, kSeekFromStart, position) != kDosOk) dos_terminate(254);
    while (stub.remaining > 0) {
        uint32_t piece = std::min(stub.remaining, kDiskChunk);
        std::size_t done = 0;
        if (dos_read(stub.file_handle, transfer, piece, done) != kDosOk || done != piece) dos_terminate(254);
        dos_memory_write(to, transfer, piece);
        to += piece;
        stub.remaining -= piece;
    }
}

// The EXEC request in the stub: the path cut to 63 characters, the tail cut
// to 126 with its length and a carriage return, and the first two words of
// the tail as file control blocks (which a host program does not read).
void build_exec_request() {
    std::string_view path = stub.program.substr(0, kPathMax);
    std::memset(stub.program_path, 0, sizeof stub.program_path);
    std::memcpy(stub.program_path, path.data(), path.size());
    std::string_view tail = stub.parameters.substr(0, kTailMax);
    stub.command_tail[0] = static_cast<uint8_t>(tail.size());
    std::memcpy(stub.command_tail + 1, tail.data(), tail.size());
    stub.command_tail[1 + tail.size()] = '\r';
    std::size_t used = 0, more = 0;
    dos_parse_file_name(tail, stub.fcb1, used);
    dos_parse_file_name(tail.substr(used), stub.fcb2, more);
}

}  // namespace

const SwapState& swap_state() { return state; }

std::string_view swap_request_path() { return stub.program_path; }

void swap_init() {
    state = SwapState{};
    stub = ResidentStub{};
    saved_exit_proc = exit_proc;
    exit_proc = swap_exit_hook;
    dos_memory_set_stub_size(kStubBytes);
    if (book != nullptr) dos_memory_map(book, sizeof(BookImage));
    dos_memory_map(&state, sizeof state);
}

void swap_use_ems(bool allowed) { state.may_use_ems = allowed; }

bool prepare_swap(FarPtr save_end, std::string_view swap_path) {
    if (state.ems_in_use || state.disk_in_use) return false;
    int64_t size = static_cast<int64_t>(linear_address(save_end)) - linear_address(dos_stub_end());
    if (size <= 0) return false;
    state.swap_size = static_cast<int32_t>(size);

    if (state.may_use_ems && ems_driver_present()) {
        auto pages = static_cast<uint16_t>((size + kEmsPageBytes - 1) / kEmsPageBytes);
        uint16_t handle = 0;
        if (ems_allocate_pages(pages, handle) == kEmsOk) {
            state.ems_handle = handle;
            state.ems_in_use = true;
            uint16_t frame = 0;
            if (ems_get_page_frame(frame) != kEmsOk) frame = 0;
            state.ems_frame = frame;
            if (frame != 0) return true;
            ems_deallocate_pages(handle);
            state.ems_in_use = false;
        }
    }

    if (swap_path.empty()) return false;
    std::string_view path = swap_path.substr(0, kSwapPathMax);
    std::memset(state.file_path, 0, sizeof state.file_path);
    std::memcpy(state.file_path, path.data(), path.size());
    uint8_t drive = drive_of(path);
    int64_t free_bytes = drive == 255 ? -1 : dos_disk_free(drive);
    DosHandle handle = 0;
    if (free_bytes > size && dos_create(state.file_path, kAttrHidden | kAttrSystem, handle) == kDosOk) {
        state.file_handle = handle;
        state.disk_in_use = true;
    }
    return state.disk_in_use;
}

uint16_t run_swapped(std::string_view program, std::string_view parameters) {
    stub.result = 1;
    stub.program = program;
    stub.parameters = parameters;
    stub.total_size = static_cast<uint32_t>(state.swap_size);
    stub.ems_handle = state.ems_handle;
    stub.ems_frame = state.ems_frame;
    stub.file_handle = state.file_handle;
    stub.psp_segment = dos_psp_segment();
    stub.remaining = stub.total_size;
    const uint32_t save_start = linear_address(dos_stub_end());

    // From here on only the stub is read: the save takes SwapState along.
    if (state.ems_in_use && state.ems_frame != 0) {
        if (!save_to_ems(save_start)) return stub.result;
        stub.medium = 1;
    } else if (state.disk_in_use) {
        if (!save_to_disk(save_start)) return stub.result;
        stub.medium = 0;
    } else {
        return stub.result;
    }

    stub.block_paragraphs = dos_block_paragraphs();
    uint16_t largest = 0;
    if (dos_resize_block(stub.psp_segment, stub_paragraphs(), largest) != kDosOk) return stub.result;

    // The request is built as DOS takes it, the path cut to 63 characters;
    // the host runs the program by its whole path, which may be longer.
    build_exec_request();
    std::string_view tail(reinterpret_cast<const char*>(stub.command_tail + 1), stub.command_tail[0] + 1u);
    stub.result = dos_exec(stub.program, tail);

    if (dos_resize_block(stub.psp_segment, stub.block_paragraphs, largest) != kDosOk) dos_terminate(255);
    stub.remaining = stub.total_size;
    if (stub.medium == 1)
        restore_from_ems(save_start);
    else
        restore_from_disk(save_start);
    return stub.result;
}

void release_swap() {
    if (state.ems_in_use) {
        ems_deallocate_pages(state.ems_handle);
        state.ems_in_use = false;
    } else if (state.disk_in_use) {
        dos_close(state.file_handle);
        dos_set_attributes(state.file_path, 0);
        dos_delete(state.file_path);
        state.disk_in_use = false;
    }
}

void swap_exit_hook() {
    exit_proc = saved_exit_proc;
    release_swap();
}
