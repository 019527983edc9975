// The settings a reader gives the display back-end through the
// environment, read the same way on every host: OCTAVO_ADAPTER (mono, cga,
// ega or vga: the adapter the program sees; unset or empty, the display
// decides), OCTAVO_EMS (kilobytes of expanded memory) and OCTAVO_TEXT (pc
// or utf-8: the form of the text files that send to file writes; unset or
// empty, the host decides).
#pragma once

#include <string>

#include "platform/text_file.h"
#include "platform/video.h"

struct DisplaySettings {
    bool adapter_chosen = false;
    AdapterType adapter = AdapterType::vga;
};

// Reads both settings (the expanded memory is configured at once); false
// with the message to stop with when one of them is wrong.
bool display_settings_read(DisplaySettings& settings, std::string& error);

// Reads OCTAVO_TEXT and sets the text files' form: `utf8_host` tells
// whether the host's text is UTF-8 when the setting leaves it to the host,
// and `utf8_form` is the host's UTF-8 form (its line end). False with the
// message to stop with when the setting is wrong.
bool text_settings_read(bool utf8_host, TextForm utf8_form, std::string& error);

// Whether the locale the environment names for characters is UTF-8: the
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty, by its
// character set (the part after the dot, "UTF-8" or "utf8" in any case).
// The terminal then sends and shows UTF-8.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);
