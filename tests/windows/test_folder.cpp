/*
 * Win32 helpers the host test uses, with paths passed as UTF-8 strings and converted to UTF-16
 * through wide_path and narrow_path. enter_work_folder creates a folder named by the process id in
 * the temporary folder and makes it current; leave_work_folder steps out of it and removes it with
 * all it holds. Only copy_file and exists_by_wide_name report a result; the other calls' failures
 * go unchecked.
 */
#include "tests/windows/test_folder.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/wide.h"

namespace {

// Depth first: entries are removed, and folders recursed into, before the folder itself.
void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = data.cFileName;
            // Skipping "." and ".." keeps the recursion from reaching the folder itself or its
            // parent.
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            // Attributes are cleared first, so read-only entries can be deleted too.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

}  // namespace

std::string enter_work_folder() {
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temp);
    // The process id keeps runs at the same time in separate folders.
    std::wstring folder = std::wstring(temp) + L"octavo-host-test-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    SetCurrentDirectoryW(folder.c_str());
    return narrow_path(folder);
}

void leave_work_folder(const std::string& folder) {
    std::wstring name = wide_path(folder);
    // Steps out to the parent first, because Windows does not remove a folder that is still
    // current.
    SetCurrentDirectoryW((name + L"\\..").c_str());
    remove_tree(name);
}

bool copy_file(const std::string& from, const std::string& to) {
    return CopyFileW(wide_path(from).c_str(), wide_path(to).c_str(), FALSE) != 0;
}

void make_folder(const std::string& name) { CreateDirectoryW(wide_path(name).c_str(), nullptr); }

bool exists_by_wide_name(const wchar_t* name) { return GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES; }

void set_environment(const char* name, const char* value) { _putenv_s(name, value); }

std::string other_host_drive() {
    DWORD drives = GetLogicalDrives();
    // Bit 0 of the mask is A, so Z is bit 25; scanning down from Z returns the highest letter
    // above C, such as "Z:".
    for (char letter = 'Z'; letter > 'C'; --letter)
        if (drives & (1u << (letter - 'A'))) return std::string(1, letter) + ":";
    return std::string();
}
