/*
 * Reads the display's settings from the environment: the adapter named in OCTAVO_ADAPTER, the EMS
 * size in OCTAVO_EMS (through ems_take_setting) and the text form in OCTAVO_TEXT. Each reader
 * returns false with a message for the reader in `error`.
 */
#include "platform/display_settings.h"

#include <cstdlib>
#include <cstring>

#include "platform/ems.h"

// The names of the adapters, and the messages for a wrong setting.

namespace {

struct AdapterName {
    const char* name;
    AdapterType type;
};

constexpr AdapterName kAdapterNames[] = {
    {"mono", AdapterType::monochrome},
    {"cga", AdapterType::cga},
    {"ega", AdapterType::ega},
    {"vga", AdapterType::vga},
};

}  // namespace

bool display_settings_read(DisplaySettings& settings, std::string& error) {
    // Reset first, so an unset or empty OCTAVO_ADAPTER leaves the defaults with adapter_chosen
    // false.
    settings = DisplaySettings{};
    const char* value = std::getenv("OCTAVO_ADAPTER");
    if (value != nullptr && *value != '\0') {
        bool known = false;
        for (const AdapterName& a : kAdapterNames) {
            if (std::strcmp(value, a.name) != 0) continue;
            settings.adapter_chosen = true;
            settings.adapter = a.type;
            known = true;
        }
        // A name must match exactly, in lower case: "VGA" is refused, and then OCTAVO_EMS is not
        // read.
        if (!known) {
            error = "OCTAVO_ADAPTER must be mono, cga, ega or vga, not \"" + std::string(value) + "\"";
            return false;
        }
    }
    if (!ems_take_setting(std::getenv("OCTAVO_EMS"))) {
        error = "OCTAVO_EMS must be a number of kilobytes from 0 to " + std::to_string(kEmsMaxKilobytes);
        return false;
    }
    return true;
}

bool text_settings_read(bool utf8_host, TextForm utf8_form, std::string& error) {
    const char* value = std::getenv("OCTAVO_TEXT");
    TextForm form = TextForm::pc;
    if (!text_form_choose(value, utf8_host, utf8_form, form)) {
        error = "OCTAVO_TEXT must be pc or utf-8, not \"" + std::string(value) + "\"";
        return false;
    }
    text_file_set_form(form);
    return true;
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = nullptr;
    // The first set and non-empty of the three wins, as in the POSIX order of LC_ALL, LC_CTYPE and
    // LANG.
    for (const char* candidate : {lc_all, lc_ctype, lang}) {
        if (candidate != nullptr && *candidate != '\0') {
            name = candidate;
            break;
        }
    }
    if (name == nullptr) return false;
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) return false;
    std::string charset;
    // The charset runs from the dot to an '@' or the end, lower-cased, with '-' and '_' dropped:
    // "en_US.UTF-8@euro" gives "utf8".
    for (const char* c = dot + 1; *c != '\0' && *c != '@'; ++c) {
        if (*c == '-' || *c == '_') continue;
        charset += static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
    }
    return charset == "utf8";
}
