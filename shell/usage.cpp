#include "shell/usage.h"

#include "image/book.h"
#include "platform/cp437.h"
#include "platform/runtime.h"
#include "view/colours.h"

// The book's --help and --version: the title from the book header, the
// colour numbers from the scheme table's bounds, and the keys, of which T
// and P only when the book's output rights allow them.

static std::string help_text(std::string_view program);

static std::string help_text(std::string_view program) {
    const BookHeader& h = book->header;
    std::string title;
    for (char c : h.title.view()) append_utf8(title, cp437_to_unicode(static_cast<uint8_t>(c)));
    std::string name(program);
    std::string out = (title.empty() ? std::string("An Octavo book") : title + ": an Octavo book") + "\n";
    out += "usage: " + name + " [COLOUR]     show the book in this terminal\n";
    out += "       " + name + " --help | --version\n";
    out +=
        "COLOUR is a colour scheme, 0.." + std::to_string(kLastColourScheme) + "; without it the book's own is used.\n";
    out += "Keys: arrows, space, PgUp/PgDn, Home/End move; Left/Right, Tab/Shift+Tab\n";
    out += "  shift sideways; M, F10 or Esc sections; F find; R or Enter repeat;\n";
    out += "  I information;";
    if (h.output_rights == 2 || h.output_rights == 3) out += " T to file;";
    if (h.output_rights == 1 || h.output_rights == 3) out += " P print;";
    out += " X run a program; Alt+C colours; Q quit.\n";
    return out;
}

std::string usage_answer(std::string_view program, std::string_view version) {
    if (param_count() != 1) return "";
    std::string param = param_str(1);
    if (param == "--help") return help_text(program);
    if (param == "--version") return std::string(program) + " (Octavo) " + std::string(version) + "\n";
    return "";
}
