/*
 * Maps the host side of the DOS file layer onto POSIX descriptors and paths: entries, attributes,
 * creating, opening, reading, writing, seeking, deleting, listing, folders and disk space.
 * host_entry gathers a file's kind, size, stored attribute bits and write protection, and
 * host_attributes_of adds read-only and directory bits from the mode. host_store_attributes writes
 * the stored bits to the extended attribute and falls back to the in-memory map when that fails.
 * stored_attributes reads the map first. Delete and reset drop map entries. Failed calls become
 * DOS codes through error_for.
 */
#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "platform/dos_files.h"
#include "platform/posix/host_write.h"

/*
 * POSIX files. A host file is a descriptor. The DOS attributes of a file
 * are kept in its extended attribute "user.dos.attrib" (text such as
 * "0x06"), or in memory keyed by device and inode where the file system
 * has none. Host errors become DOS error codes here.
 */

namespace {

constexpr char kAttributeName[] = "user.dos.attrib";
// Directory is never stored; it comes from the entry kind. Read-only is also derived from the mode
// bits in host_attributes_of.
constexpr uint8_t kStoredAttributes = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// Holds bits only for files whose extended attribute could not be written. Keyed by device and
// inode, it follows the file under any name or hard link.
std::map<std::pair<dev_t, ino_t>, uint8_t> attributes_in_memory;

std::pair<dev_t, ino_t> key_of(const struct stat& st) { return {st.st_dev, st.st_ino}; }

int fd_of(HostFile file) { return static_cast<int>(file); }

// For example, "a/b/c.txt" checks "a/b" and "/c.txt" checks "/". A bare name has no parent to
// check and counts as present.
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
            // A missing file in an existing folder is "file not found"; a missing folder on the
            // way is "path not found".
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

uint8_t stored_attributes(const std::string& path, const struct stat& st) {
    auto it = attributes_in_memory.find(key_of(st));
    if (it != attributes_in_memory.end()) return it->second;
    char text[16] = {};
    // At most 15 bytes are read so the terminator fits. A missing attribute or any error gives n
    // <= 0 and no stored bits.
    ssize_t n = getxattr(path.c_str(), kAttributeName, text, sizeof text - 1);
    if (n <= 0) return 0;
    text[n] = '\0';
    // Base 0 lets strtoul read the "0x" prefix as hex; bits outside kStoredAttributes are dropped.
    return static_cast<uint8_t>(std::strtoul(text, nullptr, 0)) & kStoredAttributes;
}

// Creates a private file: 0600, exclusive, no link followed. An existing
// file is taken over only when it is a plain file of ours with one link.
int create_private(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Success, or any error but EEXIST, is returned with errno as set by open.
    if (fd >= 0 || errno != EEXIST) return fd;
    // O_NONBLOCK keeps a FIFO placed at the path from hanging the open. O_NOFOLLOW makes a symlink
    // fail with ELOOP, reported as EACCES.
    fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) errno = EACCES;
        return -1;
    }
    struct stat st {};
    // Refuses a device or pipe, another user's file, or a hard link shared with another name; only
    // after these checks is the content cut to zero.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
        ftruncate(fd, 0) != 0 || fchmod(fd, 0600) != 0) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    // The descriptor blocks again, as a file made by the first open does.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Makes `path` a directory of ours with mode 0700, or accepts it when it is
// one already: a real directory (no link), owned by us, closed to others.
bool make_private_directory(const std::string& path) {
    // An existing path is accepted here and checked below. O_NOFOLLOW refuses a symlink standing
    // in for the folder.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
    // Group and other permission bits are removed; if that fails the folder is refused.
    if (ok && (st.st_mode & 077) != 0) ok = fchmod(fd, 0700) == 0;
    close(fd);
    return ok;
}

}  // namespace

const char kHostFolderSeparators[] = "/";

void host_files_reset() { attributes_in_memory.clear(); }

DosResult host_entry(const std::string& path, bool follow_links, HostEntry& entry) {
    struct stat st {};
    // With follow_links false, lstat reports a link as a link rather than its target.
    if ((follow_links ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return error_for(errno, path);
    entry = HostEntry{};
    entry.kind = S_ISREG(st.st_mode)   ? HostEntryKind::plain
                 : S_ISDIR(st.st_mode) ? HostEntryKind::directory
                 : S_ISLNK(st.st_mode) ? HostEntryKind::link
                                       : HostEntryKind::special;
    entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    // Links get no stored bits, since getxattr on the path would follow the link.
    entry.stored = S_ISLNK(st.st_mode) ? 0 : stored_attributes(path, st);
    // Protected only when no one has a write bit: 0444 is, 0644 is not.
    entry.write_protected = (st.st_mode & 0222) == 0;
    return kDosOk;
}

uint8_t host_attributes_of(const HostEntry& entry) {
    uint8_t attributes = entry.stored;
    if (entry.write_protected) attributes |= kAttrReadOnly;
    if (entry.kind == HostEntryKind::directory) attributes |= kAttrDirectory;
    return attributes;
}

void host_store_attributes(HostFile file, const std::string& path, uint8_t attributes) {
    int fd = fd_of(file);
    struct stat st {};
    // A negative descriptor falls back to the path.
    if ((fd >= 0 ? fstat(fd, &st) : stat(path.c_str(), &st)) != 0) return;
    attributes &= kStoredAttributes;
    // The memory entry goes first, so after a successful attribute write the attribute is the only
    // record.
    attributes_in_memory.erase(key_of(st));
    // Zero bits remove the attribute instead of storing "0x00"; a removal error is ignored.
    if (attributes == 0) {
        if (fd >= 0)
            fremovexattr(fd, kAttributeName);
        else
            removexattr(path.c_str(), kAttributeName);
        return;
    }
    char text[8];
    // Two hex digits after "0x" plus the terminator need 5 bytes of the 8.
    std::snprintf(text, sizeof text, "0x%02X", attributes);
    std::size_t length = std::char_traits<char>::length(text);
    int rc = fd >= 0 ? fsetxattr(fd, kAttributeName, text, length, 0)
                     : setxattr(path.c_str(), kAttributeName, text, length, 0);
    // Where the file system refuses the attribute, memory keeps the bits for this device and
    // inode.
    if (rc != 0) attributes_in_memory[key_of(st)] = attributes;
}

DosResult host_create(const std::string& path, HostCreate how, HostFile& file) {
    int fd = -1;
    switch (how) {
        case HostCreate::private_file:
            fd = create_private(path);
            break;
        case HostCreate::special:
            // For writing only, so that the program is never a pipe's own
            // reader, and a pipe only when it has a reader (else ENXIO); not
            // blocking, as its writes are not.
            fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            break;
        case HostCreate::plain:
            fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
            break;
    }
    if (fd < 0) return error_for(errno, path);
    file = fd;
    return kDosOk;
}

DosResult host_open(const std::string& path, uint8_t mode, HostFile& file) {
    // mode indexes this table and must be 0, 1 or 2.
    static constexpr int kFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // Not blocking on the open keeps a named pipe without a partner from
    // hanging the program; the descriptor blocks again afterwards.
    int fd = open(path.c_str(), kFlags[mode] | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return error_for(errno, path);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = fd;
    return kDosOk;
}

void host_close(HostFile file) {
    if (file != kNoHostFile) close(fd_of(file));
}

HostFile host_duplicate(HostFile file) {
    // Lowest free descriptor, close-on-exec.
    int fd = fcntl(fd_of(file), F_DUPFD_CLOEXEC, 0);
    return fd < 0 ? kNoHostFile : fd;
}

HostIo host_read(HostFile file, void* buffer, std::size_t count, std::size_t& done) {
    done = 0;
    for (;;) {
        ssize_t n = read(fd_of(file), buffer, count);
        // Retried after a signal. A short count, or 0 at end of file, is reported as done.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return HostIo::failed;
        done = static_cast<std::size_t>(n);
        return HostIo::done;
    }
}

HostIo host_write(HostFile file, const void* bytes, std::size_t count, std::size_t& done) {
    done = 0;
    for (;;) {
        ssize_t n = write_without_sigpipe(fd_of(file), static_cast<const uint8_t*>(bytes), count);
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN comes from non-blocking descriptors such as those from HostCreate::special; the
        // caller can wait with host_wait_writable.
        if (n < 0 && errno == EAGAIN) return HostIo::would_block;
        // No space, quota exceeded and file too large all count as a full disk.
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) return HostIo::disk_full;
        if (n < 0) return HostIo::failed;
        done = static_cast<std::size_t>(n);
        return HostIo::done;
    }
}

bool host_wait_writable(HostFile file, int timeout_ms) {
    pollfd room{fd_of(file), POLLOUT, 0};
    // False on timeout as well as on a poll error.
    return poll(&room, 1, timeout_ms) > 0;
}

bool host_truncate_here(HostFile file) {
    // Cuts the file at the current offset; lseek fails on a pipe, giving false.
    off_t here = lseek(fd_of(file), 0, SEEK_CUR);
    return here >= 0 && ftruncate(fd_of(file), here) == 0;
}

bool host_seek(HostFile file, int64_t offset, uint8_t origin, int64_t& position) {
    // origin indexes this table and must be 0, 1 or 2.
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t at = lseek(fd_of(file), static_cast<off_t>(offset), kWhence[origin]);
    if (at < 0) return false;
    position = at;
    return true;
}

DosResult host_delete(const std::string& path) {
    struct stat st {};
    // lstat before unlink gives the key of the name itself, not a link target, for erasing its
    // memory entry.
    if (lstat(path.c_str(), &st) != 0) return error_for(errno, path);
    if (unlink(path.c_str()) != 0) return error_for(errno, path);
    attributes_in_memory.erase(key_of(st));
    return kDosOk;
}

std::vector<std::string> host_directory_names(const std::string& dir) {
    std::vector<std::string> names;
    // An empty folder name means the working folder; a folder that cannot be opened gives an empty
    // list.
    if (DIR* d = opendir(dir.empty() ? "." : dir.c_str())) {
        while (const dirent* entry = readdir(d)) {
            std::string_view name(entry->d_name);
            if (name != "." && name != "..") names.emplace_back(name);
        }
        closedir(d);
    }
    return names;
}

bool host_exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string host_working_directory() {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return buffer;
}

bool host_change_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string host_canonical(const std::string& path) {
    char buffer[PATH_MAX];
    // A path that cannot be resolved comes back unchanged.
    if (realpath(path.c_str(), buffer) == nullptr) return path;
    return buffer;
}

bool host_path_is_absolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// On POSIX no path counts as the host's own.
bool host_path_is_own(const std::string&) { return false; }

// "$XDG_RUNTIME_DIR/octavo", else "/tmp/octavo-<uid>".
std::string host_private_directory() {
    std::string path;
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute XDG_RUNTIME_DIR is used.
    if (runtime_dir != nullptr && runtime_dir[0] == '/')
        path = std::string(runtime_dir) + "/octavo";
    else
        path = "/tmp/octavo-" + std::to_string(geteuid());
    // Empty when the folder cannot be made or fails the ownership and link checks.
    return make_private_directory(path) ? path : std::string();
}

bool host_disk_space(const std::string& path, uint64_t& block_bytes, uint64_t& free_blocks, uint64_t& total_blocks) {
    struct statvfs fs {};
    if (statvfs(path.c_str(), &fs) != 0) return false;
    // f_frsize is the unit the block counts use, with f_bsize taken when it is zero. f_bavail
    // counts the blocks an unprivileged user may take.
    block_bytes = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    free_blocks = fs.f_bavail;
    total_blocks = fs.f_blocks;
    return true;
}
