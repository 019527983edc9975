#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "binder/binder.h"
#include "platform/windows/device_name.h"
#include "platform/windows/wide.h"

/*
 * File access of the binder on Windows, with the guarantees it has on
 * Linux: bounded whole-file reads (a file or standard input), and outputs
 * that never destroy anything. An output goes into a temporary file beside
 * its destination, created exclusively, and replaces the destination once
 * complete. A device name (CON, PRN, AUX, NUL, COMn, LPTn, with any
 * extension), a folder, and the input itself are refused before anything
 * is written. Names are UTF-8 here, as the author typed them, and UTF-16
 * at the API; standard input and output carry bytes, not text.
 *
 * The console's control events (Ctrl+C, Ctrl+Break, the window closed) are
 * handled on a thread of their own: the handler removes the temporary file
 * being written, holding the lock that the main thread takes around a
 * rename, and ends the process. The temporary file is opened sharing
 * deletion, so that it can be removed while it is still open.
 */

static CRITICAL_SECTION temp_lock;
static std::wstring temp_in_use;  // under temp_lock

static BOOL WINAPI on_control_event(DWORD event);
static void record_temp(const std::wstring& temp);
static std::string error_text(DWORD error);
static bool same_file(const std::wstring& a, const std::wstring& b);
static void set_binary(FILE* stream);

static BOOL WINAPI on_control_event(DWORD) {
    // Never left: the process ends with the lock held, so no rename follows.
    EnterCriticalSection(&temp_lock);
    if (!temp_in_use.empty()) DeleteFileW(temp_in_use.c_str());
    // Ends as Windows ends a program on Ctrl+C, with STATUS_CONTROL_C_EXIT
    // (wine's own ending gives 0, which would read as success).
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

static void record_temp(const std::wstring& temp) {
    EnterCriticalSection(&temp_lock);
    temp_in_use = temp;
    LeaveCriticalSection(&temp_lock);
}

// The system's message, ended without its full stop, as the binder's
// messages are.
static std::string error_text(DWORD error) {
    std::string message = system_message(error);
    while (!message.empty() && message.back() == '.') message.pop_back();
    return message;
}

// True when both names open the same file (same volume, same file index).
static bool same_file(const std::wstring& a, const std::wstring& b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::wstring* names[2] = {&a, &b};
    for (int i = 0; i < 2; ++i) {
        HANDLE h = CreateFileW(names[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        BOOL got = GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
        if (!got) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

static void set_binary(FILE* stream) {
    std::fflush(stream);
    _setmode(_fileno(stream), _O_BINARY);
}

std::vector<std::string> host_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) args.push_back(narrow(words[i]));
    LocalFree(words);
    return args;
}

bool standard_error_is_terminal() { return _isatty(_fileno(stderr)) != 0; }

// Installs the console control handler that removes a temporary output
// file on Ctrl+C, Ctrl+Break or the console closed; messages in UTF-8.
void output_install_cleanup() {
    InitializeCriticalSection(&temp_lock);
    SetConsoleCtrlHandler(on_control_event, TRUE);
    SetConsoleOutputCP(CP_UTF8);
}

// The whole contents of a file, or of standard input for "-"; refuses a
// file of more than `limit` bytes without reading further.
bool read_whole_file(const std::string& path, std::size_t limit, std::string& out, std::string& error) {
    const bool stdin_input = path == "-";
    const std::string name = stdin_input ? std::string("standard input") : path;
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (stdin_input) {
        set_binary(stdin);
    } else {
        DWORD attributes = GetFileAttributesW(wide_path(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = name + ": is a folder";
            return false;
        }
        h = CreateFileW(wide_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = name + ": " + error_text(GetLastError());
            return false;
        }
    }
    out.clear();
    static char buf[65536];
    bool ok = true;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
            DWORD e = GetLastError();
            if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) break;  // the writer has ended
            error = name + ": " + error_text(e);
            ok = false;
            break;
        }
        if (n == 0) break;
        if (out.size() + n > limit) {
            error = name + ": larger than " + std::to_string(limit) + " bytes; no book holds that much";
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    if (!stdin_input) CloseHandle(h);
    if (!ok) out.clear();
    return ok;
}

// Refuses a destination that is a device name, a folder or no file, or
// that is the file `input` ("" or "-" for none).
bool output_check(const std::string& destination, const std::string& input, std::string& error) {
    if (device_name(destination)) {
        error = destination + ": a device, not a regular file; nothing written";
        return false;
    }
    const std::wstring dest = wide_path(destination);
    DWORD attributes = GetFileAttributesW(dest.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND) return true;
        error = destination + ": " + error_text(e);
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = destination + ": a folder, not a regular file; nothing written";
        return false;
    }
    if (!input.empty() && input != "-" && same_file(wide_path(input), dest)) {
        error = destination + ": this is the input file " + input + ", which the output would replace; nothing written";
        return false;
    }
    return true;
}

// Checks the destination and creates the temporary file beside it.
bool output_open(const std::string& destination, const std::string& input, OutputFile& out, std::string& error) {
    out = OutputFile{};
    if (!output_check(destination, input, error)) return false;
    out.path = destination;
    const std::wstring base = wide_path(destination);
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t suffix[32];
        std::swprintf(suffix, 32, L".%05lx%03x", static_cast<unsigned long>(GetCurrentProcessId() & 0xFFFFF),
                      (serial++ + GetTickCount()) & 0xFFF);
        std::wstring temp = base + suffix;
        EnterCriticalSection(&temp_lock);
        HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD e = GetLastError();
        if (h != INVALID_HANDLE_VALUE) temp_in_use = temp;
        LeaveCriticalSection(&temp_lock);
        if (h == INVALID_HANDLE_VALUE) {
            if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
            error = destination + ": " + error_text(e);
            return false;
        }
        out.fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
        if (out.fd < 0) {
            CloseHandle(h);
            DeleteFileW(temp.c_str());
            record_temp(std::wstring());
            error = destination + ": " + std::strerror(errno);
            return false;
        }
        out.temp = narrow(temp);
        return true;
    }
    error = destination + ": no free name for a temporary file beside it";
    return false;
}

// Writes `bytes` into the temporary file and moves it over the destination
// (Windows keeps no permission bits: `mode` is not used); on failure
// removes it.
bool output_commit(OutputFile& f, std::string_view bytes, unsigned, std::string& error) {
    const std::wstring temp = wide(f.temp);
    HANDLE h = f.fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(f.fd)) : INVALID_HANDLE_VALUE;
    bool ok = h != INVALID_HANDLE_VALUE;
    DWORD saved = ok ? 0 : ERROR_INVALID_HANDLE;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        DWORD n = 0;
        DWORD ask = bytes.size() - done > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size() - done);
        if (!WriteFile(h, bytes.data() + done, ask, &n, nullptr) || n == 0) {
            saved = GetLastError();
            ok = false;
        }
        done += n;
    }
    if (ok && !FlushFileBuffers(h)) saved = GetLastError(), ok = false;
    if (f.fd >= 0) _close(f.fd);
    f.fd = -1;
    EnterCriticalSection(&temp_lock);
    if (ok && !MoveFileExW(temp.c_str(), wide_path(f.path).c_str(), MOVEFILE_REPLACE_EXISTING))
        saved = GetLastError(), ok = false;
    if (!ok) DeleteFileW(temp.c_str());
    temp_in_use.clear();
    LeaveCriticalSection(&temp_lock);
    if (!ok) error = f.path + ": " + error_text(saved);
    return ok;
}

// Removes the temporary file of an output that is not wanted after all.
void output_abandon(OutputFile& f) {
    if (f.fd >= 0) _close(f.fd);
    f.fd = -1;
    EnterCriticalSection(&temp_lock);
    if (!f.temp.empty()) DeleteFileW(wide(f.temp).c_str());
    temp_in_use.clear();
    LeaveCriticalSection(&temp_lock);
}

// Writes a file safely: output_open, then output_commit.
bool write_file_safely(const std::string& path, std::string_view bytes, unsigned mode, const std::string& input,
                       std::string& error) {
    OutputFile f;
    if (!output_open(path, input, f, error)) return false;
    return output_commit(f, bytes, mode, error);
}

// Writes `bytes` to standard output, unchanged.
bool write_standard_output(std::string_view bytes, std::string& error) {
    set_binary(stdout);
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD n = 0;
        DWORD ask = bytes.size() - done > (1u << 20) ? (1u << 20) : static_cast<DWORD>(bytes.size() - done);
        if (!WriteFile(h, bytes.data() + done, ask, &n, nullptr) || n == 0) {
            error = "standard output: " + error_text(GetLastError());
            return false;
        }
        done += n;
    }
    return true;
}
