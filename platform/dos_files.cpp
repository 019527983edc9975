/*
 * Keeps a table of 20 handles, each tagged with the kind of thing it stands for; slots 0 to 4 are
 * the standard devices, and every open, create or duplicate takes the lowest free slot from 5 up.
 * Name-based calls resolve through dos_resolve_name: a device name yields a device handle, while a
 * host path is checked with host_entry and the stored attributes before host_files opens, creates
 * or deletes it. Reads and writes loop over the host's partial transfers, and a write that would
 * block waits through wait_for_room. dos_files_start closes every host file and rebuilds the
 * table, and dos_find_first filters directory names by wildcard and attribute mask.
 */
#include "platform/dos_files.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/host.h"
#include "platform/host_files.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"

/*
 * The handle table of the emulated DOS and the file services on it. A
 * handle is a host file (host_files.h, which keeps the attributes the host
 * has no place for) or a device; handles 0 to 4 stand for the standard
 * devices and swallow what is written to them.
 *
 * A named pipe or a device is written without blocking: while it takes no
 * bytes the write waits with the keyboard alive, so that Ctrl+Break and the
 * termination signals end the program as anywhere else, and Esc in the
 * keyboard buffer gives the write up (the caller meets the Esc at its next
 * key test). A handle whose write was given up fails later writes at once.
 */

namespace {

// Reads on standard, nul and ems handles succeed with 0 bytes, while reading the printer is
// denied; writes to standard and nul are swallowed and writes to ems are denied.
enum class HandleKind : uint8_t { free, standard, file, nul, printer, ems };

struct OpenFile {
    HandleKind kind = HandleKind::free;
    HostFile file = kNoHostFile;
    // Checked against the direction of each read and write; a device handle keeps the mode it was
    // opened with.
    uint8_t mode = kOpenReadWrite;
    bool given_up = false;  // a write to it was abandoned at Esc
};

struct FilesState {
    std::array<OpenFile, kDosHandleCount> handles{};
};

// Slots below this never go free: dos_close leaves standard handles in place and free_slot starts
// here.
constexpr int kFirstFileHandle = 5;
constexpr int kRoomWaitMs = 20;  // one look at the keyboard per wait
constexpr uint8_t kEscChar = 0x1B;

FilesState initial_files() {
    FilesState fresh;
    for (int h = 0; h < kFirstFileHandle; ++h) fresh.handles[h].kind = HandleKind::standard;
    return fresh;
}

FilesState files = initial_files();

// Null for a handle out of range or free, which callers answer with kDosInvalidHandle.
OpenFile* find_open(DosHandle handle) {
    if (handle >= kDosHandleCount || files.handles[handle].kind == HandleKind::free) return nullptr;
    return &files.handles[handle];
}

// Returns -1 when all 15 slots from 5 to 19 are taken.
int free_slot() {
    for (int h = kFirstFileHandle; h < kDosHandleCount; ++h)
        if (files.handles[h].kind == HandleKind::free) return h;
    return -1;
}

// A device handle holds no host file; any device other than the printer and expanded memory
// becomes the null device.
DosResult open_device(DosDevice device, uint8_t mode, DosHandle& handle) {
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    OpenFile& entry = files.handles[slot];
    entry = OpenFile{};
    entry.mode = mode;
    switch (device) {
        case DosDevice::printer:
            entry.kind = HandleKind::printer;
            break;
        case DosDevice::ems:
            entry.kind = HandleKind::ems;
            break;
        default:
            entry.kind = HandleKind::nul;
            break;
    }
    handle = static_cast<DosHandle>(slot);
    return kDosOk;
}

// Waits for a pipe or device to take bytes again: false when the reader
// pressed Esc meanwhile. Ctrl+Break and a termination signal end the
// program from here through the exit path.
bool wait_for_room(OpenFile& entry) {
    // A given-up handle stays given up, so every later write fails at once without another wait.
    if (entry.given_up) return false;
    for (;;) {
        // Each round presents the display and pumps keys before waiting at most 20 ms, so an Esc
        // or Ctrl+Break is seen within about one wait.
        host().present();
        host().pump_keys(0);
        runtime_check_break();
        if (keyboard_holds_char(kEscChar)) {
            entry.given_up = true;
            return false;
        }
        if (host_wait_writable(entry.file, kRoomWaitMs)) return true;
    }
}

bool has_wildcards(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// "*" matches any run of characters, "?" any one; case does not count.
bool wildcard_match(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The last star and the name position where it began are remembered so that a later
            // mismatch can retry from there.
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the star swallows one more character: *.TXT against a.b.txt first
            // fails at b, then retries until the star covers a.b and .txt matches.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

// Only file handles own a host file to close; device handles are simply dropped with the table.
void dos_files_start() {
    for (OpenFile& entry : files.handles)
        if (entry.kind == HandleKind::file) host_close(entry.file);
    files = initial_files();
    host_files_reset();
}

DosResult dos_create(std::string_view name, uint8_t attributes, DosHandle& handle) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none) return open_device(host.device, kOpenReadWrite, handle);
    // A volume label or a directory cannot be created this way.
    if (attributes & (kAttrVolume | kAttrDirectory)) return kDosAccessDenied;
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    HostEntry entry;
    bool exists = host_entry(host.path, true, entry) == kDosOk;
    // An existing directory or a file with stored read-only cannot be truncated.
    if (exists && (entry.kind == HostEntryKind::directory || (entry.stored & kAttrReadOnly))) return kDosAccessDenied;
    // An existing entry that is not a plain file is opened write-only and gets no stored
    // attributes.
    bool special = exists && entry.kind != HostEntryKind::plain;
    // Hidden or system wins over special, so such a create always goes the private-file way.
    HostCreate how = (attributes & (kAttrHidden | kAttrSystem)) ? HostCreate::private_file
                     : special                                  ? HostCreate::special
                                                                : HostCreate::plain;
    HostFile file = kNoHostFile;
    result = host_create(host.path, how, file);
    if (result != kDosOk) return result;
    if (!special) host_store_attributes(file, host.path, attributes);
    files.handles[slot] = OpenFile{HandleKind::file, file, special ? kOpenWrite : kOpenReadWrite};
    handle = static_cast<DosHandle>(slot);
    return kDosOk;
}

DosResult dos_open(std::string_view name, uint8_t mode, DosHandle& handle) {
    // Any mode above 2 is refused with 12 before the name is looked at.
    if (mode > kOpenReadWrite) return kDosInvalidAccess;
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none) return open_device(host.device, mode, handle);
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    HostEntry entry;
    result = host_entry(host.path, true, entry);
    if (result != kDosOk) return result;
    if (entry.kind == HostEntryKind::directory) return kDosAccessDenied;
    // The stored read-only bit blocks writing modes even where the host's own permissions would
    // allow them.
    if (mode != kOpenRead && (entry.stored & kAttrReadOnly)) return kDosAccessDenied;
    HostFile file = kNoHostFile;
    result = host_open(host.path, mode, file);
    if (result != kDosOk) return result;
    files.handles[slot] = OpenFile{HandleKind::file, file, mode};
    handle = static_cast<DosHandle>(slot);
    return kDosOk;
}

DosResult dos_close(DosHandle handle) {
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    // Closing handles 0 to 4 succeeds and leaves them open.
    if (entry->kind == HandleKind::standard) return kDosOk;
    if (entry->kind == HandleKind::file) host_close(entry->file);
    *entry = OpenFile{};
    return kDosOk;
}

DosResult dos_read(DosHandle handle, void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    if (entry->mode == kOpenWrite) return kDosAccessDenied;
    if (entry->kind != HandleKind::file) return entry->kind == HandleKind::printer ? kDosAccessDenied : kDosOk;
    auto* bytes = static_cast<uint8_t*>(buffer);
    // Reading repeats until count is met or the host gives 0 bytes at the end, so a short host
    // read such as from a pipe does not end the call early.
    while (done < count) {
        std::size_t n = 0;
        if (host_read(entry->file, bytes + done, count - done, n) != HostIo::done)
            return done > 0 ? kDosOk : kDosReadFault;
        if (n == 0) break;
        done += n;
    }
    return kDosOk;
}

DosResult dos_write(DosHandle handle, const void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    if (entry->mode == kOpenRead) return kDosAccessDenied;
    switch (entry->kind) {
        case HandleKind::file:
            break;
        case HandleKind::printer:
            // The printer takes all bytes or fails; there is no partial count.
            if (!printer_device_write(buffer, count)) return kDosWriteFault;
            done = count;
            return kDosOk;
        case HandleKind::ems:
            return kDosAccessDenied;
        default:
            done = count;
            return kDosOk;
    }
    // The zero-count truncation comes before the given-up check, so it still works on a handle
    // whose write was given up.
    if (count == 0) return host_truncate_here(entry->file) ? kDosOk : kDosAccessDenied;
    if (entry->given_up) return kDosWriteFault;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        std::size_t n = 0;
        switch (host_write(entry->file, bytes + done, count - done, n)) {
            case HostIo::done:
                done += n;
                break;
            // The rest is retried after the wait; done keeps what was already written.
            case HostIo::would_block:
                if (!wait_for_room(*entry)) return kDosWriteFault;
                break;
            // A full disk is reported as success with done short of count.
            case HostIo::disk_full:
                return kDosOk;
            case HostIo::failed:
                return done > 0 ? kDosOk : kDosWriteFault;
        }
    }
    return kDosOk;
}

DosResult dos_seek(DosHandle handle, int64_t offset, uint8_t origin, int64_t& position) {
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    // The handle is checked first, so a bad handle answers 6 even with a bad origin.
    if (origin > kSeekFromEnd) return kDosInvalidFunction;
    // Devices always report position 0 and ignore the offset.
    if (entry->kind != HandleKind::file) {
        position = 0;
        return kDosOk;
    }
    return host_seek(entry->file, offset, origin, position) ? kDosOk : kDosSeekError;
}

DosResult dos_delete(std::string_view name) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none) return kDosAccessDenied;
    HostEntry entry;
    result = host_entry(host.path, false, entry);
    if (result != kDosOk) return result;
    if (entry.kind == HostEntryKind::directory || (entry.stored & kAttrReadOnly)) return kDosAccessDenied;
    return host_delete(host.path);
}

DosResult dos_delete_plain_file(std::string_view name) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    HostEntry entry;
    // A name that does not exist falls through to dos_delete for its own error, as does a device
    // name, which dos_delete refuses with 5.
    if (host.device == DosDevice::none && host_entry(host.path, false, entry) == kDosOk &&
        entry.kind != HostEntryKind::plain)
        return kDosAccessDenied;
    return dos_delete(name);
}

DosResult dos_get_attributes(std::string_view name, uint8_t& attributes) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    attributes = 0;
    // A device reports attributes 0 with success.
    if (host.device != DosDevice::none) return kDosOk;
    HostEntry entry;
    result = host_entry(host.path, true, entry);
    if (result != kDosOk) return result;
    attributes = host_attributes_of(entry);
    return kDosOk;
}

DosResult dos_set_attributes(std::string_view name, uint8_t attributes) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none || (attributes & (kAttrVolume | kAttrDirectory))) return kDosAccessDenied;
    HostEntry entry;
    result = host_entry(host.path, true, entry);
    if (result != kDosOk) return result;
    // The attributes are stored by path, with no open file.
    host_store_attributes(kNoHostFile, host.path, attributes);
    return kDosOk;
}

DosResult dos_duplicate_handle(DosHandle handle, DosHandle& duplicate) {
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    OpenFile copy = *entry;
    // The copy of a standard handle becomes a null handle that still swallows writes but, unlike
    // its source, can be closed to free its slot.
    if (copy.kind == HandleKind::standard) copy.kind = HandleKind::nul;
    if (copy.kind == HandleKind::file) {
        copy.file = host_duplicate(entry->file);
        // When the host cannot duplicate its file, the slot stays free and the answer is 4.
        if (copy.file == kNoHostFile) return kDosTooManyOpenFiles;
    }
    files.handles[slot] = copy;
    duplicate = static_cast<DosHandle>(slot);
    return kDosOk;
}

DosResult dos_find_first(std::string_view name, uint8_t attribute_mask, DosFindData& found) {
    found = DosFindData{};
    // The pattern is whatever follows the last slash or backslash; C:*.TXT splits after the drive
    // instead.
    std::size_t cut = name.find_last_of("\\/");
    std::string_view dir_part, pattern;
    if (cut != std::string_view::npos) {
        dir_part = name.substr(0, cut + 1);
        pattern = name.substr(cut + 1);
    } else if (name.size() >= 2 && name[1] == ':') {
        dir_part = name.substr(0, 2);
        pattern = name.substr(2);
    } else {
        pattern = name;
    }
    // A name ending in a separator has no pattern and finds nothing.
    if (pattern.empty()) return kDosNoMoreFiles;
    HostName host;
    // A name without wildcards that resolves to a device is found under that name, with attributes
    // and size 0, without looking at any directory.
    if (!has_wildcards(pattern) && dos_resolve_name(name, host) == kDosOk && host.device != DosDevice::none) {
        found.name = std::string(pattern);
        return kDosOk;
    }
    // With no directory part, the search runs in the host's working directory.
    std::string dir = ".";
    if (!dir_part.empty()) {
        DosResult result = dos_resolve_name(dir_part, host);
        if (result != kDosOk) return result;
        dir = host.path;
    }
    HostEntry entry;
    if (host_entry(dir, true, entry) != kDosOk || entry.kind != HostEntryKind::directory) return kDosPathNotFound;
    // *.* becomes * so that names without a dot also match, which *.* itself would not allow.
    if (pattern == "*.*") pattern = "*";

    // Candidates in byte order, so that the exact spelling of a name comes
    // before other spellings that differ only in case.
    std::vector<std::string> names = host_directory_names(dir);
    std::erase_if(names, [&](const std::string& entry_name) { return !wildcard_match(pattern, entry_name); });
    std::sort(names.begin(), names.end());
    auto exact = std::find(names.begin(), names.end(), pattern);
    // The exact spelling moves to the front; the other names keep their byte order behind it.
    if (exact != names.end()) std::rotate(names.begin(), exact, exact + 1);
    const uint8_t hidden_kinds = kAttrHidden | kAttrSystem | kAttrDirectory;
    for (const std::string& entry_name : names) {
        // Under the root the separator is not doubled.
        std::string path = dir == "/" ? "/" + entry_name : dir + "/" + entry_name;
        // Entries that vanished or cannot be read are skipped, not reported.
        if (host_entry(path, true, entry) != kDosOk) continue;
        uint8_t attributes = host_attributes_of(entry);
        // An entry is skipped when it has a hidden, system or directory bit that the mask lacks:
        // mask 0 skips a directory, mask 0x10 admits it.
        if ((attributes & hidden_kinds) & ~attribute_mask) continue;
        found.name = entry_name;
        found.attributes = attributes;
        found.size = entry.size;
        return kDosOk;
    }
    return kDosNoMoreFiles;
}
