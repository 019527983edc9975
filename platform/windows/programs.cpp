#include "platform/host_programs.h"

#include <windows.h>

#include <cstdlib>

#include "platform/dos_exec.h"
#include "platform/windows/console_control.h"
#include "platform/windows/wide.h"

/*
 * Win32 children: a program is found as the Windows command interpreter
 * finds it (the current folder, then each folder on PATH; the name as
 * given, then with .com and .exe added), started by CreateProcessW with no
 * shell between, and waited for. Its words reach it as a command line that
 * its start-up code splits back into exactly those words.
 */

namespace {

constexpr const char* kAddedExtensions[] = {"", ".com", ".exe"};
constexpr DWORD kCtrlCExit = 0xC000013A;  // STATUS_CONTROL_C_EXIT
constexpr DWORD kFailureStatus = 0xC0000000;  // an NTSTATUS error: the program failed

DosResult error_for(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return kDosFileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_DIRECTORY:
            return kDosPathNotFound;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
            return kDosBadFormat;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return kDosNotEnoughMemory;
        default:
            return kDosAccessDenied;
    }
}

// True for a plain file; `error` the DOS answer otherwise.
bool plain_file(const std::string& path, DosResult& error) {
    DWORD a = GetFileAttributesW(wide_path(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        error = error_for(GetLastError());
        return false;
    }
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        error = kDosAccessDenied;
        return false;
    }
    return true;
}

// The name as given, then with .com and .exe added, in `folder`.
bool find_in(const std::string& folder, const std::string& name, std::string& found, DosResult& error) {
    std::string base = folder.empty() ? name : folder + "/" + name;
    for (const char* extension : kAddedExtensions) {
        DosResult why = kDosFileNotFound;
        if (plain_file(base + extension, why)) {
            found = base + extension;
            return true;
        }
        if (why != kDosFileNotFound && error == kDosFileNotFound) error = why;
    }
    return false;
}

}  // namespace

const char kHostPathListSeparator = ';';

DosResult host_program_find(std::string& path) {
    DosResult error = kDosFileNotFound;
    std::string found;
    if (find_in("", path, found, error)) {
        path = found;
        return kDosOk;
    }
    if (path.find_first_of("/\\:") != std::string::npos) return error;
    const char* search = std::getenv("PATH");
    std::string folders = search != nullptr ? search : "";
    std::size_t at = 0;
    while (at <= folders.size()) {
        std::size_t end = folders.find(';', at);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(at, end - at);
        DosResult ignored = kDosFileNotFound;  // a folder on PATH that is not there is no error
        if (!folder.empty() && find_in(folder, path, found, ignored)) {
            path = found;
            return kDosOk;
        }
        at = end + 1;
    }
    return error;
}

DosResult host_program_run(const std::string& path, const std::vector<std::string>& args, uint16_t& exit_code) {
    // The program's own name as Windows writes paths: a program such as
    // cmd.exe reads a "/" in it as the start of a switch.
    std::string name = path;
    for (char& c : name)
        if (c == '/') c = '\\';
    std::vector<std::string> words = args;
    words.insert(words.begin(), name);
    std::wstring line = wide(join_command_line(words));
    std::wstring program = wide_path(path);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    console_control_hold(true);
    BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process);
    if (!started) {
        DWORD error = GetLastError();
        console_control_hold(false);
        return error_for(error);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    console_control_hold(false);
    uint8_t type = code == kCtrlCExit ? kExitCtrlC : code >= kFailureStatus ? kExitAbnormal : kExitNormal;
    exit_code = static_cast<uint16_t>(type << 8 | (code & 0xFF));
    return kDosOk;
}
