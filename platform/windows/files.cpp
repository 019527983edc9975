/*
 * Carries out the host file services with Win32 calls. Paths come in as UTF-8 and go to the API
 * through wide_path, and names coming back pass through narrow or narrow_path. A HostFile is the
 * HANDLE itself, so calls that take a file act on it directly with no table between them. Win32
 * failures become DOS results through error_for. Looking up, creating, opening and deleting a name
 * each refuse a Windows device name before any Win32 call. The code keeps no state between calls.
 */
#include "platform/host_files.h"

#include <windows.h>

#include <string_view>

#include "platform/dos_files.h"
#include "platform/windows/device_name.h"
#include "platform/windows/wide.h"

/*
 * Win32 files. A host file is a HANDLE; names are UTF-8 here and UTF-16 at
 * the API. Windows keeps the DOS attributes itself, in the file's own
 * attributes. Its device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9) name a
 * device in every folder and with any extension: the emulated machine has
 * its own NUL and printer, and a file of such a name is refused rather than
 * sent to a host device.
 */

namespace {

// The HostFile value is simply the handle's bits, cast in both directions.
HANDLE handle_of(HostFile file) { return reinterpret_cast<HANDLE>(file); }
HostFile file_of(HANDLE handle) { return reinterpret_cast<HostFile>(handle); }

// Only a missing file keeps its own code. The naming and drive errors fold into path not found,
// and every other error, a sharing violation included, reports access denied.
DosResult error_for(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return kDosFileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_FILENAME_EXCED_RANGE:
            return kDosPathNotFound;
        case ERROR_TOO_MANY_OPEN_FILES:
            return kDosTooManyOpenFiles;
        default:
            return kDosAccessDenied;
    }
}

// Other opens of the same file may read, write or delete it while this one is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

const char kHostFolderSeparators[] = "/\\:";

void host_files_reset() {}

DosResult host_entry(const std::string& path, bool follow_links, HostEntry& entry) {
    // Refused even inside a folder or with an extension, so "C:\DATA\NUL.TXT" never reaches the
    // host's NUL.
    if (device_name(path)) return kDosAccessDenied;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide_path(path).c_str(), GetFileExInfoStandard, &data))
        return error_for(GetLastError());
    entry = HostEntry{};
    DWORD a = data.dwFileAttributes;
    // A reparse point reads as a link only when links are not followed; when they are, it is
    // classed by its directory bit alone.
    if (!follow_links && (a & FILE_ATTRIBUTE_REPARSE_POINT))
        entry.kind = HostEntryKind::link;
    else if (a & FILE_ATTRIBUTE_DIRECTORY)
        entry.kind = HostEntryKind::directory;
    else
        entry.kind = HostEntryKind::plain;
    if (entry.kind == HostEntryKind::plain)
        entry.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    if (a & FILE_ATTRIBUTE_READONLY) entry.stored |= kAttrReadOnly;
    if (a & FILE_ATTRIBUTE_HIDDEN) entry.stored |= kAttrHidden;
    if (a & FILE_ATTRIBUTE_SYSTEM) entry.stored |= kAttrSystem;
    if (a & FILE_ATTRIBUTE_ARCHIVE) entry.stored |= kAttrArchive;
    return kDosOk;
}

uint8_t host_attributes_of(const HostEntry& entry) {
    uint8_t attributes = entry.stored;
    if (entry.kind == HostEntryKind::directory) attributes |= kAttrDirectory;
    return attributes;
}

void host_store_attributes(HostFile, const std::string& path, uint8_t attributes) {
    // The directory bit is not stored. The HostFile is ignored, and the attributes are set by
    // path.
    DWORD a = 0;
    if (attributes & kAttrReadOnly) a |= FILE_ATTRIBUTE_READONLY;
    if (attributes & kAttrHidden) a |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes & kAttrSystem) a |= FILE_ATTRIBUTE_SYSTEM;
    if (attributes & kAttrArchive) a |= FILE_ATTRIBUTE_ARCHIVE;
    // No bits at all must be given as FILE_ATTRIBUTE_NORMAL, which clears the others.
    SetFileAttributesW(wide_path(path).c_str(), a != 0 ? a : FILE_ATTRIBUTE_NORMAL);
}

DosResult host_create(const std::string& path, HostCreate how, HostFile& file) {
    if (device_name(path)) return kDosAccessDenied;
    std::wstring name = wide_path(path);
    HANDLE h = INVALID_HANDLE_VALUE;
    // Share mode 0 keeps any other open out while this one is held. Opening the reparse point
    // itself lets the attribute check see a link instead of its target.
    if (how == HostCreate::private_file) {
        // Never through a link: a reparse point in its place is refused.
        h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE) return error_for(GetLastError());
        BY_HANDLE_FILE_INFORMATION info{};
        // Truncation comes only after the checks. A second hard link is refused, so writing cannot
        // change the contents behind another name.
        if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
            info.nNumberOfLinks != 1 || !SetEndOfFile(h)) {
            CloseHandle(h);
            return kDosAccessDenied;
        }
    } else {
        // A special file must already exist and is opened for writing only. Any other file is
        // created, or truncated when it exists.
        DWORD disposition = how == HostCreate::special ? OPEN_EXISTING : CREATE_ALWAYS;
        DWORD access = how == HostCreate::special ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
        h = CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return error_for(GetLastError());
    }
    file = file_of(h);
    return kDosOk;
}

DosResult host_open(const std::string& path, uint8_t mode, HostFile& file) {
    if (device_name(path)) return kDosAccessDenied;
    // The mode indexes this table, so only 0 (read), 1 (write) and 2 (both) are valid.
    static constexpr DWORD kAccess[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    HANDLE h = CreateFileW(wide_path(path).c_str(), kAccess[mode], kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return error_for(GetLastError());
    file = file_of(h);
    return kDosOk;
}

void host_close(HostFile file) {
    if (file != kNoHostFile) CloseHandle(handle_of(file));
}

HostFile host_duplicate(HostFile file) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    HANDLE self = GetCurrentProcess();
    // The copy has the same access and is not inherited by child processes. Failure gives
    // kNoHostFile.
    if (!DuplicateHandle(self, handle_of(file), self, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) return kNoHostFile;
    return file_of(copy);
}

HostIo host_read(HostFile file, void* buffer, std::size_t count, std::size_t& done) {
    DWORD n = 0;
    // ReadFile counts in a DWORD. Capping a request at 1 GiB keeps the cast in range, and the
    // caller sees a short count.
    DWORD ask = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    done = 0;
    // A closed pipe at the other end reads as done with zero bytes, which is end of file.
    if (!ReadFile(handle_of(file), buffer, ask, &n, nullptr)) return GetLastError() == ERROR_BROKEN_PIPE ? HostIo::done : HostIo::failed;
    done = n;
    return HostIo::done;
}

HostIo host_write(HostFile file, const void* bytes, std::size_t count, std::size_t& done) {
    DWORD n = 0;
    DWORD ask = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
    done = 0;
    if (!WriteFile(handle_of(file), bytes, ask, &n, nullptr)) {
        DWORD error = GetLastError();
        // Both of Windows' disk-full codes become disk_full; any other error is a plain failure.
        return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? HostIo::disk_full : HostIo::failed;
    }
    done = n;
    return HostIo::done;
}

// Writes wait in WriteFile itself.
bool host_wait_writable(HostFile, int) { return true; }

// Cuts the file at its current position.
bool host_truncate_here(HostFile file) { return SetEndOfFile(handle_of(file)) != 0; }

bool host_seek(HostFile file, int64_t offset, uint8_t origin, int64_t& position) {
    // The origin indexes this table: 0 start, 1 current, 2 end.
    static constexpr DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER move{}, at{};
    move.QuadPart = offset;
    if (!SetFilePointerEx(handle_of(file), move, &at, kMethod[origin])) return false;
    position = at.QuadPart;
    return true;
}

DosResult host_delete(const std::string& path) {
    if (device_name(path)) return kDosAccessDenied;
    std::wstring name = wide_path(path);
    DWORD a = GetFileAttributesW(name.c_str());
    // A directory goes through RemoveDirectoryW, which removes only empty ones. A failed attribute
    // lookup falls to DeleteFileW, whose error is reported.
    bool removed = (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) ? RemoveDirectoryW(name.c_str())
                                                                                       : DeleteFileW(name.c_str());
    return removed ? kDosOk : error_for(GetLastError());
}

std::vector<std::string> host_directory_names(const std::string& dir) {
    std::vector<std::string> names;
    // An empty folder name means the current folder. A folder that cannot be listed yields an
    // empty list, the same as an empty folder.
    std::wstring pattern = wide_path(dir.empty() ? "." : dir) + L"\\*";
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::wstring_view name(data.cFileName);
        if (name != L"." && name != L"..") names.push_back(narrow(name));
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return names;
}

bool host_exists(const std::string& path) {
    return GetFileAttributesW(wide_path(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string host_working_directory() {
    // The first call gives the size with the terminator, the second the length without it: for
    // "C:\X", 5 then 4. The resize drops the terminator.
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::string();
    std::wstring buffer(n, L'\0');
    n = GetCurrentDirectoryW(n, buffer.data());
    buffer.resize(n);
    return narrow_path(buffer);
}

bool host_change_directory(const std::string& path) { return SetCurrentDirectoryW(wide_path(path).c_str()) != 0; }

std::string host_canonical(const std::string& path) {
    std::wstring name = wide_path(path);
    DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    // When the full path cannot be had, the name is returned unchanged.
    if (n == 0) return path;
    std::wstring buffer(n, L'\0');
    n = GetFullPathNameW(name.c_str(), n, buffer.data(), nullptr);
    buffer.resize(n);
    return narrow_path(buffer);
}

bool host_path_is_absolute(const std::string& path) {
    // A leading slash means the root of the current drive. "C:x" is relative, because a separator
    // must follow the colon.
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

bool host_path_is_own(const std::string& name) {
    // Only a drive letter, a colon and a forward slash, as in "c:/dir", count as this form.
    bool letter = !name.empty() && ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return letter && name.size() >= 3 && name[1] == ':' && name[2] == '/';
}

// "octavo" in the user's own temporary folder.
std::string host_private_directory() {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // A result larger than the buffer is the size the path would need, so such a path is treated
    // as unavailable.
    if (n == 0 || n > MAX_PATH) return std::string();
    std::wstring dir = std::wstring(temp, n);
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    dir += L"octavo";
    // An existing folder is accepted, but it must then be a real directory and not a reparse
    // point.
    if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
    DWORD a = GetFileAttributesW(dir.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return std::string();
    return narrow_path(dir);
}

bool host_disk_space(const std::string& path, uint64_t& block_bytes, uint64_t& free_blocks, uint64_t& total_blocks) {
    ULARGE_INTEGER free_to_user{}, total{};
    if (!GetDiskFreeSpaceExW(wide_path(path).c_str(), &free_to_user, &total, nullptr)) return false;
    // Fixed 4096-byte blocks with remainders dropped: 10000 bytes free gives 2 blocks. The free
    // count is what this user may use.
    constexpr uint64_t kBlock = 4096;
    block_bytes = kBlock;
    free_blocks = free_to_user.QuadPart / kBlock;
    total_blocks = total.QuadPart / kBlock;
    return true;
}
