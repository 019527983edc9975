#include "platform/terminal/terminal_direct.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

/*
 * Terminal control strings from the terminal description curses loaded,
 * with their padding handled by tputs, collected into strings. No state
 * beyond the string being collected.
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

std::string expand(const char* cap) {
    collected.clear();
    if (cap != nullptr) tputs(cap, 1, collect);
    return collected;
}

}  // namespace

std::string terminal_control(const char* capability) { return expand(lookup(capability)); }

std::string terminal_control(const char* capability, int p1, int p2) {
    char* cap = lookup(capability);
    return expand(cap == nullptr ? nullptr : tiparm(cap, p1, p2));
}

void terminal_write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}
