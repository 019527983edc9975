// The DOS file services (interrupt 21h functions 3Ch to 45h, 4300h/4301h,
// 4Eh) over the host's files: a table of handles, each an open host file or
// a device (the null device, the printer, the expanded-memory driver), and
// the attributes that the host does not keep itself. Names are DOS names as
// drives.h translates them.
//
// Hidden, system and read-only bits live, on Linux, in the file's extended
// attribute "user.dos.attrib" (text such as "0x06") where the file system
// keeps them, else in memory for the rest of the run; Windows keeps them in
// the file's own attributes. A file created with the hidden or
// system attribute is a private file of the program: mode 0600, never
// through a symbolic link, and an existing file of that name is reused only
// when it is a plain file of ours with no other links. Other files are
// created as any program creates them (0666 less the umask).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"

using DosHandle = uint16_t;

constexpr int kDosHandleCount = 20;  // handles 0..4 are the standard devices
constexpr uint8_t kOpenRead = 0;
constexpr uint8_t kOpenWrite = 1;
constexpr uint8_t kOpenReadWrite = 2;
constexpr uint8_t kSeekFromStart = 0;
constexpr uint8_t kSeekFromCurrent = 1;
constexpr uint8_t kSeekFromEnd = 2;

// One directory entry found by dos_find_first.
struct DosFindData {
    std::string name;  // the host's spelling
    uint8_t attributes = 0;
    uint64_t size = 0;
};

// Start-up: closes every handle and forgets the attributes kept in memory.
void dos_files_start();

// 3Ch: creates a file, or truncates it when it exists, open for reading and
// writing; attributes as in 4301h. A device name opens the device. A host
// named pipe or device node is opened for writing only, a pipe only when it
// has a reader; its writes wait for room with the keyboard alive and give
// up when Esc is typed.
DosResult dos_create(std::string_view name, uint8_t attributes, DosHandle& handle);
// 3Dh: opens an existing file or a device; mode kOpenRead/Write/ReadWrite.
DosResult dos_open(std::string_view name, uint8_t mode, DosHandle& handle);
// 3Eh.
DosResult dos_close(DosHandle handle);
// 3Fh: reads up to count bytes; done < count at the end of the file.
DosResult dos_read(DosHandle handle, void* buffer, std::size_t count, std::size_t& done);
// 40h: writes count bytes. A full disk is no error: done < count tells it.
// A count of 0 cuts the file at the current position.
DosResult dos_write(DosHandle handle, const void* buffer, std::size_t count, std::size_t& done);
// 42h: moves the file position; `position` receives the new one.
DosResult dos_seek(DosHandle handle, int64_t offset, uint8_t origin, int64_t& position);
// 41h.
DosResult dos_delete(std::string_view name);
// 41h for a file the program has just written: deletes `name` only when it
// names a plain file directly. A device, a named pipe, a socket or a
// symbolic link (and what it points to) stays; the answer is then 5.
DosResult dos_delete_plain_file(std::string_view name);
// 4300h: the attributes of a file or directory (kAttrDirectory for one).
DosResult dos_get_attributes(std::string_view name, uint8_t& attributes);
// 4301h: sets read-only, hidden, system and archive.
DosResult dos_set_attributes(std::string_view name, uint8_t attributes);
// 45h: a second handle for the same open file.
DosResult dos_duplicate_handle(DosHandle handle, DosHandle& duplicate);
// 4Eh: the first entry matching `name` (the last part may hold "*" and "?")
// among those the attribute mask admits: plain and read-only entries always,
// hidden, system and directory entries only when asked for. 18 when nothing
// matches, 3 when the directory does not exist.
DosResult dos_find_first(std::string_view name, uint8_t attribute_mask, DosFindData& found);
