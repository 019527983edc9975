/*
 * Turns capabilities of the loaded terminfo description into byte strings and writes bytes to
 * standard output. Every string lookup passes through lookup, which maps curses' "not a string
 * capability" marker to null, and expand, which runs tputs into the shared buffer so padding
 * becomes part of the returned string.
 */
#include "platform/terminal/terminal_direct.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

/*
 * Terminal control strings from the terminal description loaded for the
 * session, with their padding handled by tputs, collected into strings. No
 * state beyond the string being collected.
 */

namespace {

std::string collected;

int collect(int c) {
    collected += static_cast<char>(c);
    return c;
}

char* lookup(const char* capability) {
    char* cap = tigetstr(capability);
    return cap == reinterpret_cast<char*>(-1) ? nullptr : cap;
}

// The buffer is cleared first so each call returns only its own expansion; a null cap gives an
// empty string.
std::string expand(const char* cap) {
    collected.clear();
    if (cap != nullptr) tputs(cap, 1, collect);
    return collected;
}

}  // namespace

std::string terminal_control(const char* capability) { return expand(lookup(capability)); }

std::string terminal_control(const char* capability, int p1, int p2, int p3, int p4) {
    char* cap = lookup(capability);
    // A missing capability is never handed to tiparm.
    return expand(cap == nullptr ? nullptr : tiparm(cap, p1, p2, p3, p4));
}

std::string terminal_string(const char* capability) {
    const char* cap = lookup(capability);
    return cap != nullptr ? std::string(cap) : std::string();
}

bool terminal_has(const char* capability) {
    const char* cap = lookup(capability);
    return cap != nullptr && *cap != '\0';
}

int terminal_number(const char* capability) {
    int n = tigetnum(capability);
    // Both of tigetnum's failure results, absent and not numeric, become -1.
    return n < 0 ? -1 : n;
}

bool terminal_flag(const char* capability) { return tigetflag(capability) > 0; }

void terminal_write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        // A zero-byte write or any other error drops the unwritten rest.
        if (n < 0 && errno == EINTR) continue;  // a resize or a stop came
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void terminal_ring_bell() { terminal_write(terminal_control(terminal_has("bel") ? "bel" : "flash")); }

namespace {

int environment_number(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr) return 0;
    char* end = nullptr;
    long n = std::strtol(text, &end, 10);
    // Only a whole decimal string from 1 to 9999 counts, so "30x", "0" and "-5" all give 0.
    return end != text && *end == '\0' && n > 0 && n < 10000 ? static_cast<int>(n) : 0;
}

}  // namespace

void terminal_size(int& height, int& width) {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        height = size.ws_row;
        width = size.ws_col;
        return;
    }
    height = environment_number("LINES");
    width = environment_number("COLUMNS");
    // For example, with no ioctl size, no LINES and a description without "lines", the height
    // becomes 24.
    if (height <= 0) height = terminal_number("lines") > 0 ? terminal_number("lines") : 24;
    if (width <= 0) width = terminal_number("cols") > 0 ? terminal_number("cols") : 80;
}
