#include "platform/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Choosing the terminal description and loading it: TERM as given when the terminfo
// folders describe it (TERMINFO, ~/.terminfo, TERMINFO_DIRS, then the
// system's own), else the first of a few common types that exist, which
// draw well enough on nearly every terminal in use. A description without
// cursor addressing (dumb, a printing terminal) cannot show a page.

namespace {

// Nearest first: most terminals in use speak xterm's language.
const char* const kFallbackTypes[] = {"xterm-256color", "xterm", "vt100"};

struct TypeChoice {
    std::string wanted;    // TERM, or empty when it is not set
    std::string stand_in;  // the description used instead, or empty
};

TypeChoice choice;

enum class Description { missing, no_cursor_addressing, usable };

// Whether this machine describes `type`, and how well. A usable
// description stays loaded for the session.
Description describe(const char* type) {
    int status = 0;
    if (setupterm(type, STDOUT_FILENO, &status) != OK) return Description::missing;
    const char* cup = tigetstr("cup");
    bool addressing = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
    if (addressing) return Description::usable;
    terminal_type_close();
    return Description::no_cursor_addressing;
}

}  // namespace

bool terminal_type_choose(std::string& type, std::string& error) {
    const char* term = std::getenv("TERM");
    choice = TypeChoice{};
    choice.wanted = term != nullptr ? term : "";
    if (!choice.wanted.empty()) {
        switch (describe(choice.wanted.c_str())) {
            case Description::usable:
                type = choice.wanted;
                return true;
            case Description::no_cursor_addressing:
                error = "Octavo cannot run on the terminal type \"" + choice.wanted +
                        "\": it cannot move the cursor. Set TERM to this terminal's type.";
                return false;
            case Description::missing:
                break;
        }
    }
    for (const char* fallback : kFallbackTypes) {
        if (describe(fallback) != Description::usable) continue;
        type = fallback;
        choice.stand_in = fallback;
        return true;
    }
    error = "Octavo cannot use this terminal: no description of " +
            (choice.wanted.empty() ? std::string("it (TERM is not set)") : "\"" + choice.wanted + "\"") +
            " or of xterm-256color, xterm or vt100 was found.";
    return false;
}

void terminal_type_close() {
    if (cur_term != nullptr) del_curterm(cur_term);
    cur_term = nullptr;
}

void terminal_type_report() {
    if (choice.stand_in.empty()) return;
    if (choice.wanted.empty())
        std::fprintf(stderr, "TERM was not set; the book used the terminal type %s.\n", choice.stand_in.c_str());
    else
        std::fprintf(stderr, "This machine has no description of the terminal type %s; the book used %s.\n",
                     choice.wanted.c_str(), choice.stand_in.c_str());
}
