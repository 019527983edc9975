// The Windows host services, run under Windows or wine: files with UTF-8
// names, the device names refused as files, attributes kept by Windows,
// a program found in the current folder and on PATH with .exe and .com
// added, its words received exactly, and its exit code. Everything happens
// in a temporary folder of the test's own, removed at the end. The exit
// code is the number of failed checks. Run as: TEST ECHO_CHILD.EXE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_exec.h"
#include "platform/dos_files.h"
#include "platform/drives.h"
#include "platform/headless/headless.h"
#include "platform/host_files.h"
#include "tests/windows/test_folder.h"

namespace {

// Counts the failed checks; main returns it as the exit code.
int failures = 0;

// A failed check is printed and counted, and the run goes on.
void check(bool ok, const char* what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

// A file that cannot be opened reads as empty, the same as an empty file.
std::string read_all(const char* name) {
    std::string text;
    if (std::FILE* f = std::fopen(name, "rb")) {
        char buffer[512];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void files() {
    const char* name = "\xC3\xBC" "ber \xE2\x82\xAC.txt";  // "über €.txt"
    DosHandle h = 0;
    std::size_t done = 0;
    // The file is created by its UTF-8 name.
    check(dos_create(name, 0, h) == kDosOk, "a file with a UTF-8 name is created");
    check(dos_write(h, "hello", 5, done) == kDosOk && done == 5, "and written");
    dos_close(h);
    // Finding the file by its UTF-16 name shows the UTF-8 bytes were converted rather than stored
    // as they are.
    check(exists_by_wide_name(L"\u00FCber \u20AC.txt"), "under its UTF-16 name");
    DosFindData found;
    // The pattern is upper case and the file name lower case, and found.name must come back as the
    // same UTF-8 bytes.
    check(dos_find_first("*.TXT", 0, found) == kDosOk && found.name == name && found.size == 5,
          "find gives the UTF-8 name and the size");
    char buffer[8] = {};
    // The read asks for 8 bytes, but only the 5 written come back.
    check(dos_open(name, kOpenRead, h) == kDosOk && dos_read(h, buffer, sizeof buffer, done) == kDosOk && done == 5 &&
              std::memcmp(buffer, "hello", 5) == 0,
          "it reads back");
    dos_close(h);
    check(dos_set_attributes(name, kAttrReadOnly | kAttrHidden) == kDosOk, "attributes are set");
    uint8_t attributes = 0;
    // The archive bit is masked out, since Windows may set it on a written file.
    check(dos_get_attributes(name, attributes) == kDosOk && (attributes & ~kAttrArchive) == (kAttrReadOnly | kAttrHidden),
          "and kept by Windows");
    std::printf("     attributes read back: %02X\n", attributes);
    // A read-only file is refused with access denied, so its attributes are cleared before the
    // next delete.
    check(dos_delete(name) == kDosAccessDenied, "a read-only file is not deleted");
    dos_set_attributes(name, 0);
    check(dos_delete(name) == kDosOk, "a plain one is");
    // Device names are refused whatever their case and extension, including conin$.
    for (const char* device : {"CON.TXT", "aux", "com1.log", "LPT2.DAT", "conin$"})
        check(dos_create(device, 0, h) == kDosAccessDenied, device);
    check(dos_create("NUL.TXT", 0, h) == kDosOk && dos_close(h) == kDosOk, "NUL is the machine's own null device");
    // A missing folder gives error 3, which is kept apart from error 2 for a missing file.
    check(dos_open("missing\\x.txt", kOpenRead, h) == kDosPathNotFound, "a missing folder is error 3");
    check(dos_open("missing.txt", kOpenRead, h) == kDosFileNotFound, "a missing file is error 2");
}

// The same child is copied as echo.exe and bin/tool.com, so one program tests both added
// extensions.
void programs(const std::string& child) {
    check(copy_file(child, "echo.exe"), "the child program is in place");
    make_folder("bin");
    copy_file(child, "bin/tool.com");
    // The words are an embedded quote, trailing backslashes, an empty word and a path ending in a
    // backslash; each must reach the child unchanged.
    const std::vector<std::string> words = {"plain", "two words", "quo\"te", "back\\\\", "", "C:\\dir\\"};
    check(dos_exec("echo", join_command_line(words)) == kDosOk, "a program in the current folder runs, .exe added");
    check(dos_exit_code() == 7, "its exit code comes back");
    check(read_all("args.txt") == "[plain]\n[two words]\n[quo\"te]\n[back\\\\]\n[]\n[C:\\dir\\]\n",
          "it receives exactly the words of its line");
    // Removed so the next check sees only what the PATH run writes; empty alone could mean it
    // never ran, which is why the exit code is checked too.
    std::remove("args.txt");
    // The first PATH entry does not exist and must be passed over.
    set_environment("PATH", "missing-folder;bin");
    check(dos_exec("tool", "") == kDosOk && read_all("args.txt").empty() && dos_exit_code() == 7,
          "a program on PATH runs, .com added");
    check(dos_exec("nothing-of-that-name", "") == kDosFileNotFound, "a program not found is error 2");
    check(dos_exec("bin", "") == kDosAccessDenied, "a folder is error 5");
}

// The host's own paths, as its calls give them back ("C:/..."), and a
// drive letter the machine lacks, name the host's files.
void host_paths(const std::string& work) {
    DosHandle h = 0;
    // The file is created by its full host path, the folder as narrow_path gave it.
    check(dos_create(work + "/own.txt", 0, h) == kDosOk && dos_close(h) == kDosOk, "a host path is created");
    check(exists_by_wide_name(L"own.txt"), "in the host folder it names");
    std::string full;
    check(dos_full_path("own.txt", full) == kDosOk && full == work + "/own.txt", "the full path is the host's");
    // echo.exe was copied here by programs(), so this check depends on it running first.
    check(dos_full_path("echo.exe", full) == kDosOk && dos_exec(full, "") == kDosOk && dos_exit_code() == 7,
          "a program runs by its full host path, as the launcher gives it");
    std::string drive = other_host_drive();
    uint8_t attributes = 0;
    // With no other drive this check is skipped, not counted as a failure.
    if (!drive.empty())
        check(dos_get_attributes(drive + "\\", attributes) == kDosOk && (attributes & kAttrDirectory),
              "a drive the machine lacks is the host's");
}

void swap_folder(const std::string& work) {
    DriveConfig c;
    c.root = work;
    // Drive C now names the work folder, so C:\SWAP.$$$ lies in it.
    drive_configure('C', c);
    DosHandle h = 0;
    check(dos_create("C:\\SWAP.$$$", kAttrHidden, h) == kDosOk && dos_close(h) == kDosOk, "a private file is created");
    // Whether the file was removed is checked through its host path.
    check(dos_delete_plain_file("C:\\SWAP.$$$") == kDosOk && !host_exists(work + "/SWAP.$$$"), "and removed");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ECHO_CHILD.EXE\n", argv[0]);
        return 2;
    }
    // The child's path is made canonical before the current folder changes, so a relative path
    // still names it afterwards.
    std::string child = host_canonical(argv[1]);
    std::string folder = enter_work_folder();
    // swap_folder runs last because it reconfigures drive C.
    headless_start();
    files();
    programs(child);
    host_paths(folder);
    swap_folder(folder);
    // The work folder is removed before the count is printed and returned; zero means every check
    // passed.
    leave_work_folder(folder);
    std::printf("%d failed\n", failures);
    return failures;
}
