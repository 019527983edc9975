// The host's files as the DOS file services (dos_files.h) and the drive
// table (drives.h) use them. Paths are host paths, "/" separating their
// parts on every host; a file is a host handle; a failure comes back as
// the DOS error code that tells it.
//
// The attributes DOS keeps in a directory entry (read-only, hidden, system,
// archive) are kept with the file where the host's file system can, else
// in memory for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_errors.h"

// The characters that end a folder's name in a host path.
extern const char kHostFolderSeparators[];

using HostFile = intptr_t;
constexpr HostFile kNoHostFile = -1;

enum class HostEntryKind : uint8_t { plain, directory, special, link };

// One directory entry of the host.
struct HostEntry {
    HostEntryKind kind = HostEntryKind::plain;
    uint64_t size = 0;
    uint8_t stored = 0;           // the DOS attributes kept for it
    bool write_protected = false; // the host refuses writes to it
};

// How host_create makes a file.
enum class HostCreate : uint8_t {
    plain,         // created or truncated as any program does
    private_file,  // the program's own: closed to others, never through a link
    special,       // an existing named pipe or device, for writing only
};

// The outcome of one read or write.
enum class HostIo : uint8_t { done, would_block, disk_full, failed };

// Forgets the attributes kept in memory.
void host_files_reset();
// The entry at `path`, through links unless `follow_links` is false; 2, 3
// or 5 when there is none.
DosResult host_entry(const std::string& path, bool follow_links, HostEntry& entry);
// The DOS attributes of an entry: those kept, read-only when the host
// refuses writes, and the directory bit.
uint8_t host_attributes_of(const HostEntry& entry);
// Keeps read-only, hidden, system and archive for the file at `path`
// (through `file` when it is open, else kNoHostFile).
void host_store_attributes(HostFile file, const std::string& path, uint8_t attributes);

DosResult host_create(const std::string& path, HostCreate how, HostFile& file);
// Opens an existing file; mode kOpenRead/Write/ReadWrite (dos_files.h).
// A named pipe without a partner does not hang the open.
DosResult host_open(const std::string& path, uint8_t mode, HostFile& file);
void host_close(HostFile file);
// A second handle for the same open file; kNoHostFile when none is left.
HostFile host_duplicate(HostFile file);
// One read: `done` 0 at the end of the file.
HostIo host_read(HostFile file, void* buffer, std::size_t count, std::size_t& done);
// One write; a pipe that takes no bytes now answers would_block.
HostIo host_write(HostFile file, const void* bytes, std::size_t count, std::size_t& done);
// Waits up to timeout_ms for room to write; true when there is.
bool host_wait_writable(HostFile file, int timeout_ms);
// Cuts the file at its current position.
bool host_truncate_here(HostFile file);
// Moves the position; origin kSeekFromStart/Current/End (dos_files.h).
bool host_seek(HostFile file, int64_t offset, uint8_t origin, int64_t& position);
// Removes a file (a link, not what it points to) and what was kept of it.
DosResult host_delete(const std::string& path);

// The names in a directory, "." and ".." left out; empty when it cannot be
// read.
std::vector<std::string> host_directory_names(const std::string& dir);
// True when something (a dangling link too) is at `path`.
bool host_exists(const std::string& path);
// The process's working directory; empty when it cannot be told.
std::string host_working_directory();
bool host_change_directory(const std::string& path);
// The absolute path with no links or "." and ".." in it; `path` when that
// cannot be had.
std::string host_canonical(const std::string& path);
// True for a path that does not start from the working directory.
bool host_path_is_absolute(const std::string& path);
// True for a name the host reads as a path of its own, whatever drives the
// emulated machine has: on Windows a drive letter and "/", the form in which
// the host's own paths come back (host_working_directory, host_canonical).
// Never on POSIX.
bool host_path_is_own(const std::string& name);
// The user's private folder of the program (made when missing, checked
// for owner and closed to others); empty when it cannot be made safely.
std::string host_private_directory();
// The file system holding `path`: its block size, blocks free to the user
// and blocks in all. False when the host cannot tell.
bool host_disk_space(const std::string& path, uint64_t& block_bytes, uint64_t& free_blocks, uint64_t& total_blocks);
