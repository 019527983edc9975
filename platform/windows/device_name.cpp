#include "platform/windows/device_name.h"

/*
 * Device names of Windows, for the emulated machine's files and the
 * binder's outputs alike: a file of such a name is a device, whatever its
 * folder and extension (and trailing spaces before the extension).
 */

static bool same_letters(std::string_view a, std::string_view b);

static bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != b[i]) return false;
    }
    return true;
}

// True when the last part of `path` is a device name of Windows.
bool device_name(std::string_view path) {
    std::size_t cut = path.find_last_of("/\\:");
    std::string_view last = cut == std::string_view::npos ? path : path.substr(cut + 1);
    last = last.substr(0, last.find('.'));
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (same_letters(last, name)) return true;
    if (last.size() == 4 && (same_letters(last.substr(0, 3), "COM") || same_letters(last.substr(0, 3), "LPT")))
        return last[3] >= '1' && last[3] <= '9';
    return false;
}
