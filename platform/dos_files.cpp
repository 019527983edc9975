#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/host.h"
#include "platform/host_write.h"
#include "platform/keyboard.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"

/*
 * The handle table of the emulated DOS and the file services on it. A
 * handle is a host file descriptor or a device; handles 0 to 4 stand for the
 * standard devices and swallow what is written to them. Host errors become
 * DOS error codes here. The attributes DOS keeps in the directory entry
 * (read-only, hidden, system, archive) are kept in an extended attribute of
 * the file, or in memory keyed by device and inode where the file system
 * has none.
 *
 * A named pipe or a device is written without blocking: while it takes no
 * bytes the write waits with the keyboard alive, so that Ctrl+Break and the
 * termination signals end the program as anywhere else, and Esc in the
 * keyboard buffer gives the write up (the caller meets the Esc at its next
 * key test). A handle whose write was given up fails later writes at once.
 */

namespace {

enum class HandleKind : uint8_t { free, standard, file, nul, printer, ems };

struct OpenFile {
    HandleKind kind = HandleKind::free;
    int fd = -1;
    uint8_t mode = kOpenReadWrite;
    bool given_up = false;  // a write to it was abandoned at Esc
};

struct FilesState {
    std::array<OpenFile, kDosHandleCount> handles{};
    std::map<std::pair<dev_t, ino_t>, uint8_t> attributes_in_memory;
};

constexpr char kAttributeName[] = "user.dos.attrib";
constexpr uint8_t kStoredAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
constexpr int kFirstFileHandle = 5;
constexpr int kRoomWaitMs = 20;  // one look at the keyboard per wait
constexpr uint8_t kEscChar = 0x1B;

FilesState initial_files() {
    FilesState fresh;
    for (int h = 0; h < kFirstFileHandle; ++h) fresh.handles[h].kind = HandleKind::standard;
    return fresh;
}

FilesState files = initial_files();

std::pair<dev_t, ino_t> key_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

bool parent_exists(const std::string& path) {
    std::size_t cut = path.find_last_of('/');
    if (cut == std::string::npos) return true;
    std::string dir = cut == 0 ? "/" : path.substr(0, cut);
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The DOS error for a failed host call on `path`.
DosResult error_for(int err, const std::string& path) {
    switch (err) {
        case ENOENT:
            return parent_exists(path) ? kDosFileNotFound : kDosPathNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        default:
            return kDosAccessDenied;
    }
}

// The attributes kept for a file besides what its mode says.
uint8_t stored_attributes(const std::string& path, const struct stat& st) {
    auto it = files.attributes_in_memory.find(key_of(st));
    if (it != files.attributes_in_memory.end()) return it->second;
    char text[16] = {};
    ssize_t n = getxattr(path.c_str(), kAttributeName, text, sizeof text - 1);
    if (n <= 0) return 0;
    text[n] = '\0';
    return static_cast<uint8_t>(std::strtoul(text, nullptr, 0)) & kStoredAttributes;
}

// Keeps `attributes` for the file, through `fd` when it is open.
void store_attributes(int fd, const std::string& path, const struct stat& st, uint8_t attributes) {
    attributes &= kStoredAttributes;
    files.attributes_in_memory.erase(key_of(st));
    if (attributes == 0) {
        if (fd >= 0)
            fremovexattr(fd, kAttributeName);
        else
            removexattr(path.c_str(), kAttributeName);
        return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", attributes);
    std::size_t length = std::char_traits<char>::length(text);
    int rc = fd >= 0 ? fsetxattr(fd, kAttributeName, text, length, 0)
                     : setxattr(path.c_str(), kAttributeName, text, length, 0);
    if (rc != 0) files.attributes_in_memory[key_of(st)] = attributes;
}

uint8_t attributes_of(const std::string& path, const struct stat& st) {
    uint8_t attributes = stored_attributes(path, st);
    if ((st.st_mode & 0222) == 0) attributes |= kAttrReadOnly;
    if (S_ISDIR(st.st_mode)) attributes |= kAttrDirectory;
    return attributes;
}

OpenFile* find_open(DosHandle handle) {
    if (handle >= kDosHandleCount || files.handles[handle].kind == HandleKind::free) return nullptr;
    return &files.handles[handle];
}

int free_slot() {
    for (int h = kFirstFileHandle; h < kDosHandleCount; ++h)
        if (files.handles[h].kind == HandleKind::free) return h;
    return -1;
}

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

// Creates a private file: 0600, exclusive, no link followed. An existing
// file is taken over only when it is a plain file of ours with one link.
int create_private(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
    fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) errno = EACCES;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
        ftruncate(fd, 0) != 0 || fchmod(fd, 0600) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Opens an existing named pipe or device for a create: for writing only,
// so that the program is never a pipe's own reader, and a pipe only when
// it has a reader (else ENXIO); not blocking, as its writes are not.
int open_special_for_create(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Waits for a pipe or device to take bytes again: false when the reader
// pressed Esc meanwhile. Ctrl+Break and a termination signal end the
// program from here through the exit path.
bool wait_for_room(OpenFile& entry) {
    if (entry.given_up) return false;
    for (;;) {
        host().present();
        host().pump_keys(0);
        runtime_check_break();
        if (keyboard_holds_char(kEscChar)) {
            entry.given_up = true;
            return false;
        }
        pollfd room{entry.fd, POLLOUT, 0};
        if (poll(&room, 1, kRoomWaitMs) > 0) return true;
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
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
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

void dos_files_start() {
    for (OpenFile& entry : files.handles)
        if (entry.kind == HandleKind::file && entry.fd >= 0) close(entry.fd);
    files = initial_files();
}

DosResult dos_create(std::string_view name, uint8_t attributes, DosHandle& handle) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none) return open_device(host.device, kOpenReadWrite, handle);
    if (attributes & (kAttrVolume | kAttrDirectory)) return kDosAccessDenied;
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    struct stat st {};
    bool exists = stat(host.path.c_str(), &st) == 0;
    if (exists && (S_ISDIR(st.st_mode) || (stored_attributes(host.path, st) & kAttrReadOnly))) return kDosAccessDenied;
    bool special = exists && !S_ISREG(st.st_mode);
    int fd = (attributes & (kAttrHidden | kAttrSystem)) ? create_private(host.path)
             : special                                  ? open_special_for_create(host.path)
                       : open(host.path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return error_for(errno, host.path);
    if (!special && fstat(fd, &st) == 0) store_attributes(fd, host.path, st, attributes);
    files.handles[slot] = OpenFile{HandleKind::file, fd, special ? kOpenWrite : kOpenReadWrite};
    handle = static_cast<DosHandle>(slot);
    return kDosOk;
}

DosResult dos_open(std::string_view name, uint8_t mode, DosHandle& handle) {
    if (mode > kOpenReadWrite) return kDosInvalidAccess;
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none) return open_device(host.device, mode, handle);
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    struct stat st {};
    if (stat(host.path.c_str(), &st) != 0) return error_for(errno, host.path);
    if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
    if (mode != kOpenRead && (stored_attributes(host.path, st) & kAttrReadOnly)) return kDosAccessDenied;
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // Not blocking on the open keeps a named pipe without a partner from
    // hanging the program; the descriptor blocks again afterwards.
    int fd = open(host.path.c_str(), kFlags[mode] | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error_for(errno, host.path);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    files.handles[slot] = OpenFile{HandleKind::file, fd, mode};
    handle = static_cast<DosHandle>(slot);
    return kDosOk;
}

DosResult dos_close(DosHandle handle) {
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    if (entry->kind == HandleKind::standard) return kDosOk;
    if (entry->kind == HandleKind::file) close(entry->fd);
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
    while (done < count) {
        ssize_t n = read(entry->fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return done > 0 ? kDosOk : kDosReadFault;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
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
            if (!printer_device_write(buffer, count)) return kDosWriteFault;
            done = count;
            return kDosOk;
        case HandleKind::ems:
            return kDosAccessDenied;
        default:
            done = count;
            return kDosOk;
    }
    if (count == 0) {
        off_t here = lseek(entry->fd, 0, SEEK_CUR);
        return (here >= 0 && ftruncate(entry->fd, here) == 0) ? kDosOk : kDosAccessDenied;
    }
    if (entry->given_up) return kDosWriteFault;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = write_without_sigpipe(entry->fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (!wait_for_room(*entry)) return kDosWriteFault;
            continue;
        }
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) return kDosOk;
        if (n < 0) return done > 0 ? kDosOk : kDosWriteFault;
        done += static_cast<std::size_t>(n);
    }
    return kDosOk;
}

DosResult dos_seek(DosHandle handle, int64_t offset, uint8_t origin, int64_t& position) {
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    if (origin > kSeekFromEnd) return kDosInvalidFunction;
    if (entry->kind != HandleKind::file) {
        position = 0;
        return kDosOk;
    }
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t at = lseek(entry->fd, static_cast<off_t>(offset), kWhence[origin]);
    if (at < 0) return kDosSeekError;
    position = at;
    return kDosOk;
}

DosResult dos_delete(std::string_view name) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none) return kDosAccessDenied;
    struct stat st {};
    if (lstat(host.path.c_str(), &st) != 0) return error_for(errno, host.path);
    if (S_ISDIR(st.st_mode)) return kDosAccessDenied;
    if (!S_ISLNK(st.st_mode) && (stored_attributes(host.path, st) & kAttrReadOnly)) return kDosAccessDenied;
    if (unlink(host.path.c_str()) != 0) return error_for(errno, host.path);
    files.attributes_in_memory.erase(key_of(st));
    return kDosOk;
}

DosResult dos_delete_plain_file(std::string_view name) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    struct stat st {};
    if (host.device == DosDevice::none && lstat(host.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return kDosAccessDenied;
    return dos_delete(name);
}

DosResult dos_get_attributes(std::string_view name, uint8_t& attributes) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    attributes = 0;
    if (host.device != DosDevice::none) return kDosOk;
    struct stat st {};
    if (stat(host.path.c_str(), &st) != 0) return error_for(errno, host.path);
    attributes = attributes_of(host.path, st);
    return kDosOk;
}

DosResult dos_set_attributes(std::string_view name, uint8_t attributes) {
    HostName host;
    DosResult result = dos_resolve_name(name, host);
    if (result != kDosOk) return result;
    if (host.device != DosDevice::none || (attributes & (kAttrVolume | kAttrDirectory))) return kDosAccessDenied;
    struct stat st {};
    if (stat(host.path.c_str(), &st) != 0) return error_for(errno, host.path);
    store_attributes(-1, host.path, st, attributes);
    return kDosOk;
}

DosResult dos_duplicate_handle(DosHandle handle, DosHandle& duplicate) {
    OpenFile* entry = find_open(handle);
    if (entry == nullptr) return kDosInvalidHandle;
    int slot = free_slot();
    if (slot < 0) return kDosTooManyOpenFiles;
    OpenFile copy = *entry;
    if (copy.kind == HandleKind::standard) copy.kind = HandleKind::nul;
    if (copy.kind == HandleKind::file) {
        copy.fd = fcntl(entry->fd, F_DUPFD_CLOEXEC, 0);
        if (copy.fd < 0) return kDosTooManyOpenFiles;
    }
    files.handles[slot] = copy;
    duplicate = static_cast<DosHandle>(slot);
    return kDosOk;
}

DosResult dos_find_first(std::string_view name, uint8_t attribute_mask, DosFindData& found) {
    found = DosFindData{};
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
    if (pattern.empty()) return kDosNoMoreFiles;
    HostName host;
    if (!has_wildcards(pattern) && dos_resolve_name(name, host) == kDosOk && host.device != DosDevice::none) {
        found.name = std::string(pattern);
        return kDosOk;
    }
    std::string dir = ".";
    if (!dir_part.empty()) {
        DosResult result = dos_resolve_name(dir_part, host);
        if (result != kDosOk) return result;
        dir = host.path;
    }
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kDosPathNotFound;
    if (pattern == "*.*") pattern = "*";

    // Candidates in byte order, so that the exact spelling of a name comes
    // before other spellings that differ only in case.
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            std::string_view entry_name(entry->d_name);
            if (entry_name == "." || entry_name == "..") continue;
            if (wildcard_match(pattern, entry_name)) names.emplace_back(entry_name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    auto exact = std::find(names.begin(), names.end(), pattern);
    if (exact != names.end()) std::rotate(names.begin(), exact, exact + 1);
    const uint8_t hidden_kinds = kAttrHidden | kAttrSystem | kAttrDirectory;
    for (const std::string& entry_name : names) {
        std::string path = dir == "/" ? "/" + entry_name : dir + "/" + entry_name;
        if (stat(path.c_str(), &st) != 0) continue;
        uint8_t attributes = attributes_of(path, st);
        if ((attributes & hidden_kinds) & ~attribute_mask) continue;
        found.name = entry_name;
        found.attributes = attributes;
        found.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        return kDosOk;
    }
    return kDosNoMoreFiles;
}
