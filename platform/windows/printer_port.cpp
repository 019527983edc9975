#include "platform/printer_port.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_exec.h"
#include "platform/host_programs.h"
#include "platform/windows/spooler_calls.h"
#include "platform/windows/wide.h"

/*
 * The printer port on Windows: where the bytes of "LPT1" go. OCTAVO_PRINTER
 * works as on Linux: a path (a device such as LPT1 or COM1, opened at
 * once; else a file, created or appended to at the first byte printed),
 * or "|" and a command, started without a shell, in a process group of its
 * own so that the console's Ctrl+C does not reach it, at the first byte of
 * each print, and given the bytes on its standard input until the print
 * ends; or "@" and the name of a printer Windows knows, which gets each
 * print as one raw job through the spooler (platform/spooler). Unset, the
 * book prints to LPT1 when it opens. What went wrong is
 * kept and written to the error stream when the program ends.
 *
 * Writes to a command go through a pipe with room for a whole page or
 * more; a command that stops reading holds a write until it ends or is
 * stopped at the end of the print.
 */

namespace {

enum class Destination : uint8_t { none, device, file, command, spooler };

// The name of a print in the spooler's queue.
constexpr char kSpoolerDocument[] = "Octavo";

constexpr int kDefaultWriteWaitMs = 2000;
constexpr DWORD kCloseWaitMs = 5000;
constexpr DWORD kPipeBytes = 65536;
constexpr std::size_t kTroublesKept = 8;
constexpr wchar_t kDefaultPort[] = L"\\\\.\\LPT1";

struct PrinterState {
    Destination kind = Destination::none;
    HANDLE handle = INVALID_HANDLE_VALUE;  // the device, file or the command's input
    HANDLE process = nullptr;              // the command of the print in progress
    std::string path;
    std::vector<std::string> command;
    std::string setting;
    std::string unavailable;
    bool job_open = false;
    bool lost = false;
    std::vector<std::string> troubles;
    int forced_status = -1;
    int write_wait_ms = kDefaultWriteWaitMs;
    bool exit_hook = false;
};

PrinterState printer;

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

void note_trouble(const std::string& reason) {
    if (reason.empty()) return;
    for (const std::string& t : printer.troubles)
        if (t == reason) return;
    if (printer.troubles.size() < kTroublesKept) printer.troubles.push_back(reason);
}


bool command_running() {
    return printer.process != nullptr && WaitForSingleObject(printer.process, 0) == WAIT_TIMEOUT;
}

// A device name: LPTn, COMn, PRN, AUX, or a path in the device space.
bool names_device(const std::string& path) {
    if (path.rfind("\\\\.\\", 0) == 0) return true;
    std::string upper;
    for (char c : path) upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (upper == "PRN" || upper == "AUX") return true;
    return upper.size() == 4 && (upper.rfind("LPT", 0) == 0 || upper.rfind("COM", 0) == 0) && upper[3] >= '1' &&
           upper[3] <= '9';
}

bool open_device(const std::wstring& name, const std::string& shown) {
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        printer.unavailable = "cannot open " + quoted(shown) + ": " + system_message(GetLastError());
        return false;
    }
    printer.handle = h;
    printer.kind = Destination::device;
    printer.path = shown;
    return true;
}

bool open_file() {
    HANDLE h = CreateFileW(wide_path(printer.path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        note_trouble("cannot open " + quoted(printer.path) + ": " + system_message(GetLastError()));
        return false;
    }
    printer.handle = h;
    return true;
}

// Starts the command of a print, its input a pipe from us.
bool start_command() {
    printer.job_open = true;
    std::string program = printer.command[0];
    if (host_program_find(program) != kDosOk) {
        note_trouble("cannot start " + quoted(printer.setting) + ": " + quoted(printer.command[0]) +
                     " is not found on the search path");
        return false;
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, kPipeBytes)) {
        note_trouble("cannot start " + quoted(printer.setting) + ": " + system_message(GetLastError()));
        return false;
    }
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                             nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = nul;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::vector<std::string> words = printer.command;
    words[0] = program;
    for (char& c : words[0])
        if (c == '/') c = '\\';
    std::wstring line = wide(join_command_line(words));
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(wide_path(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                                  CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process);
    DWORD error = GetLastError();
    CloseHandle(read_end);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) {
        CloseHandle(write_end);
        note_trouble("cannot start " + quoted(printer.setting) + ": " + system_message(error));
        return false;
    }
    CloseHandle(process.hThread);
    printer.process = process.hProcess;
    printer.handle = write_end;
    return true;
}

// The end of a print to a command: its input ends and it is waited for;
// what went wrong is kept.
void end_command() {
    if (printer.handle != INVALID_HANDLE_VALUE) CloseHandle(printer.handle);
    printer.handle = INVALID_HANDLE_VALUE;
    printer.job_open = false;
    if (printer.process == nullptr) return;
    std::string what = quoted(printer.setting);
    if (WaitForSingleObject(printer.process, kCloseWaitMs) == WAIT_TIMEOUT) {
        TerminateProcess(printer.process, 1);
        note_trouble(what + " did not finish within " + std::to_string(kCloseWaitMs / 1000) +
                     " seconds and was stopped");
    } else {
        DWORD code = 0;
        GetExitCodeProcess(printer.process, &code);
        if (code != 0) note_trouble(what + " ended with exit code " + std::to_string(code));
    }
    CloseHandle(printer.process);
    printer.process = nullptr;
}

void choose_destination() {
    const char* setting = std::getenv("OCTAVO_PRINTER");
    if (setting != nullptr) {
        if (setting[0] == '@') {
            if (setting[1] == '\0') {
                printer.unavailable = "OCTAVO_PRINTER names no printer after \"@\"";
            } else {
                printer.kind = Destination::spooler;
                spooler_select(&windows_spooler_calls, setting + 1, kSpoolerDocument);
            }
        } else if (setting[0] == '|') {
            printer.command = split_command_tail(setting + 1);
            printer.setting = std::string(setting + 1);
            if (printer.command.empty())
                printer.unavailable = "OCTAVO_PRINTER names no command after \"|\"";
            else
                printer.kind = Destination::command;
        } else if (setting[0] != '\0') {
            std::string path = setting;
            if (names_device(path)) {
                std::wstring name = path.rfind("\\\\.\\", 0) == 0 ? wide(path) : L"\\\\.\\" + wide(path);
                open_device(name, path);
            } else {
                printer.kind = Destination::file;
                printer.path = path;
            }
        } else {
            printer.unavailable = "no printer: OCTAVO_PRINTER is set but empty";
        }
        return;
    }
    if (!open_device(kDefaultPort, "LPT1"))
        printer.unavailable = "no printer: OCTAVO_PRINTER is not set and LPT1 cannot be opened";
}

// Why the file cannot take a print now; empty when it can. Nothing is
// created before the first byte.
std::string file_unwritable() {
    std::wstring name = wide_path(printer.path);
    DWORD a = GetFileAttributesW(name.c_str());
    if (a != INVALID_FILE_ATTRIBUTES) {
        if (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return "cannot open " + quoted(printer.path) + ": " + system_message(ERROR_ACCESS_DENIED);
        return std::string();
    }
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return "cannot open " + quoted(printer.path) + ": " + system_message(error);
    std::size_t cut = name.find_last_of(L"\\");
    if (cut == std::wstring::npos) return std::string();
    DWORD folder = GetFileAttributesW(name.substr(0, cut + 1).c_str());
    if (folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY)) return std::string();
    return "cannot open " + quoted(printer.path) + ": " + system_message(ERROR_PATH_NOT_FOUND);
}

bool write_all(const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        DWORD n = 0;
        DWORD ask = count > 0x10000 ? 0x10000 : static_cast<DWORD>(count);
        if (!WriteFile(printer.handle, bytes, ask, &n, nullptr) || n == 0) return false;
        bytes += n;
        count -= n;
    }
    return true;
}

void close_at_exit() {
    printer_port_close();
    for (const std::string& t : printer.troubles) std::fprintf(stderr, "Printer: %s\n", t.c_str());
    std::fflush(stderr);
}

}  // namespace

void printer_reset() {
    printer_port_close();
    bool exit_hook = printer.exit_hook;
    printer = PrinterState{};
    printer.exit_hook = exit_hook;
}

void printer_port_open() {
    printer_port_close();
    choose_destination();
    if (!printer.exit_hook) {
        printer.exit_hook = true;
        std::atexit(close_at_exit);
    }
}

void printer_end_job() {
    if (printer.kind == Destination::command && printer.job_open) end_command();
    std::string reason;
    if (printer.kind == Destination::spooler && !spooler_end_job(reason)) note_trouble(reason);
}

void printer_port_close() {
    printer_end_job();
    if (printer.handle != INVALID_HANDLE_VALUE) CloseHandle(printer.handle);
    printer.handle = INVALID_HANDLE_VALUE;
    if (printer.kind == Destination::spooler) spooler_close();
    printer.kind = Destination::none;
    printer.path.clear();
    printer.command.clear();
    printer.setting.clear();
    printer.unavailable.clear();
    printer.lost = false;
}

std::vector<std::string> printer_troubles() { return printer.troubles; }

bool printer_device_write(const void* data, std::size_t count) {
    switch (printer.kind) {
        case Destination::none:
            return false;
        case Destination::file:
            if (printer.handle == INVALID_HANDLE_VALUE && !open_file()) return false;
            break;
        case Destination::command:
            if (!printer.job_open) start_command();
            if (!command_running()) {
                printer.lost = true;
                return false;
            }
            break;
        case Destination::device:
            break;
        case Destination::spooler: {
            std::string reason;
            if (spooler_write(data, count, reason)) return true;
            printer.lost = true;
            note_trouble(reason);
            return false;
        }
    }
    bool written = write_all(static_cast<const uint8_t*>(data), count);
    if (!written) {
        printer.lost = true;
        if (printer.kind != Destination::command)
            note_trouble(quoted(printer.path) + " did not take the bytes; they were lost");
    }
    return written;
}

uint8_t printer_status(uint8_t port) {
    if (port != 0) return kPrinterNotReady;
    if (printer.forced_status >= 0) return static_cast<uint8_t>(printer.forced_status);
    switch (printer.kind) {
        case Destination::none:
            note_trouble(printer.unavailable);
            return kPrinterNotReady;
        case Destination::file: {
            if (printer.handle != INVALID_HANDLE_VALUE) return kPrinterReady;
            std::string reason = file_unwritable();
            note_trouble(reason);
            return reason.empty() ? kPrinterReady : kPrinterNotReady;
        }
        case Destination::command: {
            if (printer.job_open) return command_running() ? kPrinterReady : kPrinterNotReady;
            std::string program = printer.command[0];
            if (host_program_find(program) == kDosOk) return kPrinterReady;
            note_trouble("cannot start " + quoted(printer.setting) + ": " + quoted(printer.command[0]) +
                         " is not found on the search path");
            return kPrinterNotReady;
        }
        case Destination::device:
            return kPrinterReady;
        case Destination::spooler: {
            std::string reason;
            if (spooler_ready(reason)) return kPrinterReady;
            note_trouble(reason);
            return kPrinterNotReady;
        }
    }
    return kPrinterNotReady;
}

void printer_force_status(int status) { printer.forced_status = status; }

void printer_set_write_wait(int ms) { printer.write_wait_ms = ms; }
