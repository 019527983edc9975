#include "launcher/run.h"

#include <algorithm>
#include <string>

#include "image/line_format.h"
#include "launcher/swap.h"
#include "platform/console.h"
#include "platform/dos_exec.h"
#include "platform/dos_fcb.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/drives.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/status.h"
#include "view/view_state.h"

/*
 * The program run. It owns ExecResult and the swap file's name, both kept
 * for the whole run of the viewer; everything else lives for one program
 * line. The swap module is reached only through swap_hooks, which the
 * program entry fills; the screen is handed to DOS with viewer_shutdown and
 * taken back with setup_screen.
 *
 * Lines that do not follow the format: a reference of nothing but blanks
 * ("[X:   ]") yields an empty name and no parameters, as the page display
 * reads the same bracket as the closing one; the run then reports the empty
 * name as not found. A line without any "]" takes the reference to the end
 * of the line. Parameters are cut to 80 characters.
 *
 * Program paths are not cut: DOS keeps a found path to 80 characters and
 * an EXEC path to 79, but a host folder may lie deeper, and its programs
 * still run. A failure message too long for the row loses the start of
 * the name, so that the message's end stays in view.
 */

uint16_t ExecResult = 0;
PString<11> SwapFileName = make_pstring<11>("ocswap1.$$$");

static constexpr std::string_view kInitialSwapFileName = "ocswap1.$$$";
static constexpr std::size_t kSwapDigit = 7;  // 1-based position of the digit
static constexpr std::size_t kRowWidth = 80;
static constexpr std::string_view kElided = "...";
static constexpr uint8_t kMessageRow = 10;
static constexpr uint8_t kYellowOnBlack = 0x0E;

// Every attribute a directory entry can have: read-only, hidden, system,
// volume label, directory, archive.
static constexpr uint8_t kAnyEntry =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrVolume | kAttrDirectory | kAttrArchive;
// Files only: directories and volume labels are not asked for.
static constexpr uint8_t kAnyFile = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

static bool entry_exists(std::string_view name, uint8_t mask);
static bool search_path(std::string_view name, std::string& found);
static std::string swap_directory();
static std::string choose_swap_path();
static void show_failure(const String255& name);

static bool entry_exists(std::string_view name, uint8_t mask) {
    DosFindData found;
    return dos_find_first(name, mask, found) == kDosOk;
}

// The path search: the name relative to the current directory, then in
// each directory of PATH in order.
static bool search_path(std::string_view name, std::string& found) {
    if (entry_exists(name, kAnyFile)) {
        found = std::string(name);
        return true;
    }
    std::string path = dos_environment("PATH");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        if (dir.back() != ':' && dir.back() != '\\') dir += '\\';
        std::string candidate = dir + std::string(name);
        if (entry_exists(candidate, kAnyFile)) {
            found = candidate;
            return true;
        }
    }
    return false;
}

// The directory whose root takes the swap file: the current drive's when it
// is a fixed disk, else C:'s when that is one, else the current drive's.
static std::string swap_directory() {
    std::string dir;
    if (is_fixed_disk()) {
        dos_get_current_directory(0, dir);
        return dir;
    }
    std::string remembered;
    dos_get_current_directory(0, remembered);
    bool on_c = false;
    if (dos_change_directory("C:") == kDosOk) {
        if (is_fixed_disk()) on_c = dos_get_current_directory(0, dir) == kDosOk;
        dos_change_directory(remembered);
    }
    if (!on_c) dos_get_current_directory(0, dir);
    return dir;
}

// Root + SwapFileName, the digit raised past existing entries up to '9'.
static std::string choose_swap_path() {
    std::string root = swap_directory().substr(0, 3);
    while (entry_exists(root + SwapFileName.str(), kAnyEntry) && SwapFileName.at1(kSwapDigit) < '9')
        ++SwapFileName.at1(kSwapDigit);
    return root + SwapFileName.str();
}

// before + name + after, the name's start given up for "..." when the
// whole would not fit the row.
static std::string with_name(std::string_view before, std::string_view name, std::string_view after) {
    std::size_t room = kRowWidth - before.size() - after.size();
    std::string shown(name);
    if (shown.size() > room) shown = std::string(kElided) + shown.substr(shown.size() - (room - kElided.size()));
    return std::string(before) + shown + std::string(after);
}

// The message for a run that failed, centred on the blank screen.
static void show_failure(const String255& name) {
    auto centred = [](uint8_t row, std::string_view text) { show_centred(1, 80, row, 14, 0, text); };
    if (ExecResult == kDosFileNotFound) {
        centred(kMessageRow, with_name("", name.view(), " not found.  Press any key."));
    } else if (ExecResult == kDosNotEnoughMemory) {
        centred(kMessageRow, "Not enough memory to run program.");
        centred(kMessageRow + 1, "Consider increasing the availability of");
        centred(kMessageRow + 2, "either EMS memory or disk space on current drive.");
        centred(kMessageRow + 3, "Press any key.");
    } else {
        centred(kMessageRow, with_name("Cannot execute ", name.view(), "   Press any key."));
    }
}

void run_init() {
    ExecResult = 0;
    SwapFileName.clear();
    SwapFileName.assign(kInitialSwapFileName);
}

void split_program_line(String255& line, String80& parameters) {
    parameters.clear();
    std::string_view reference = program_reference(line.view());
    std::string_view name = reference;
    std::size_t blank = reference.find(' ');
    if (blank != std::string_view::npos) {
        name = reference.substr(0, blank);
        std::string_view rest = reference.substr(blank);
        rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        parameters.assign(rest);
    }
    String255 upper = make_pstring<255>(name);
    line = upper_string(upper);
}

void run_program_line(String255& line) {
    String80 parameters;
    split_program_line(line, parameters);
    viewer_shutdown();
    console_write("Executing " + line.str());
    console_newline();
    run_program(line, parameters);
    if (ExecResult == 0) {
        hide_cursor();
        write_centred(1, 80, console_screen_rows(), kYellowOnBlack, "Press any key to return to text viewer");
        read_key();
        setup_screen();
        return;
    }
    setup_screen();
    fill_rect(1, 1, 80, screen_rows, 7, 0, ' ');
    show_failure(line);
    read_key();
}

void run_program(const String255& name, const String80& parameters) {
    std::string program = name.str();
    bool has_dot = program.find('.') != std::string::npos;
    if (!entry_exists(program, kAnyEntry)) {
        std::string found;
        bool hit = search_path(program, found);
        if (!hit && !has_dot) hit = search_path(program + ".com", found) || search_path(program + ".exe", found);
        if (hit) {
            std::string full;
            program = dos_full_path(found, full) == kDosOk ? full : found;
        } else {
            ExecResult = kDosFileNotFound;
            if (program.empty()) return;
        }
    }

    std::string swap_path = choose_swap_path();
    bool swapped = swap_hooks.prepare != nullptr && swap_hooks.prepare(dos_heap_top(), swap_path);
    if (!swapped) {
        run_unswapped(program, parameters);
        return;
    }
    exchange_interrupt_handlers();
    ExecResult = swap_hooks.run(program, parameters.view());
    exchange_interrupt_handlers();
    swap_hooks.release();
}

bool is_fixed_disk() {
    DriveAllocation info;
    return dos_allocation_info(0, info) == kDosOk && info.media == kMediaFixedDisk;
}

void run_unswapped(std::string_view program, const String80& parameters) {
    std::string path(program);
    std::string tail(parameters.view().substr(0, kCommandTailMax));
    // The two file control blocks DOS hands the program: the first two words
    // of the tail. The host's program reads its arguments instead.
    FileControlBlock first, second;
    std::size_t used = 0, more = 0;
    dos_parse_file_name(tail, first, used);
    dos_parse_file_name(std::string_view(tail).substr(used), second, more);
    tail += '\r';
    exchange_interrupt_handlers();
    ExecResult = dos_exec(path, tail);
    exchange_interrupt_handlers();
}
