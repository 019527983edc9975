// The drive table of the emulated DOS: which drive letters exist, the host
// directory each drive's root stands for, its media descriptor and free
// space; the current drive and the current directory of every drive; and
// the translation of a DOS file name into a host path.
//
// C: is a fixed disk whose root is a private directory of the user (mode
// 0700: "$XDG_RUNTIME_DIR/octavo", else "/tmp/octavo-<uid>"), made on first
// use; it is where a swap file goes. C: is the current drive, and its
// current directory is the host's working directory, which lies outside the
// root: it reads as "C:\..\..\home\reader" and such a name finds the way
// back. Tests add drives (a floppy A:, say) or replace C:.
//
// Names: "C:\X\Y.TXT" and "\X" start at a drive's root, "C:Y.TXT" at that
// drive's current directory; a plain relative or absolute host path works as
// it stands. Both "\" and "/" separate directories. Every directory and file
// name is matched without regard to case over the host's files; when the
// name exists with exactly the case given, that one wins. "LPT1" and "PRN"
// (the printer), "NUL" and, while the expanded-memory driver is present,
// "EMMXXXX0" are devices in every directory and with any extension.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"

constexpr uint8_t kMediaFixedDisk = 0xF8;
constexpr uint8_t kMediaFloppy = 0xF0;

struct DriveConfig {
    std::string root;  // host directory that "X:\" stands for; empty: none
    uint8_t media = kMediaFixedDisk;
    int64_t free_bytes = -1;  // free space to report; < 0: the host file system's
};

// Allocation information of a drive (DOS functions 1Ch and 36h).
struct DriveAllocation {
    uint8_t media = 0;
    uint32_t bytes_per_sector = 0;
    uint32_t sectors_per_cluster = 0;
    uint64_t total_clusters = 0;
    uint64_t free_clusters = 0;
};

enum class DosDevice : uint8_t { none, nul, printer, ems };

// A DOS name as the host sees it: a device, or a host path.
struct HostName {
    DosDevice device = DosDevice::none;
    std::string path;   // host path when device is none (relative ones to the working directory)
    uint8_t drive = 0;  // 0 = A: the drive the name lies on
};

// Start-up: C: alone, as described above, and current; nothing is created.
void drives_start();

// Adds or replaces drive `letter` (A to Z) for tests.
void drive_configure(char letter, const DriveConfig& config);
// Removes drive `letter`; the current drive cannot be removed.
void drive_remove(char letter);
// The default root of C:, the private directory (made if missing, checked
// for owner and mode); empty when it cannot be made safely.
std::string drive_private_root();

// The current drive, 0 = A: (function 19h).
uint8_t dos_current_drive();
// Makes drive0 (0 = A:) current; the working directory becomes that drive's
// current directory (function 0Eh). 15 for a drive that does not exist.
DosResult dos_select_drive(uint8_t drive0);
// The current directory of `drive` (0 = current, 1 = A:) with drive and root:
// "C:\BOOKS" (function 47h with the drive put in front).
DosResult dos_get_current_directory(uint8_t drive, std::string& path);
// Changes directory; a name with a drive ("A:", "A:\X") makes that drive
// current first. 15 for a missing drive, 3 for a missing directory.
DosResult dos_change_directory(std::string_view path);

// Media descriptor and cluster sizes of `drive` (0 = current, 1 = A:);
// 15 for a drive that does not exist.
DosResult dos_allocation_info(uint8_t drive, DriveAllocation& info);
// Free bytes of `drive` (0 = current, 1 = A:): sectors per cluster x bytes per
// sector x free clusters; -1 for a drive that does not exist.
int64_t dos_disk_free(uint8_t drive);

// Translates a DOS name (see above). 3 when the drive or the root is missing.
DosResult dos_resolve_name(std::string_view name, HostName& out);
// The full host path of a name (function 60h); devices give their name.
DosResult dos_full_path(std::string_view name, std::string& path);
