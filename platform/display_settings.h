// The settings a reader gives the display back-end through the
// environment, read the same way on every host: OCTAVO_ADAPTER (mono, cga,
// ega or vga: the adapter the program sees; unset or empty, the display
// decides) and OCTAVO_EMS (kilobytes of expanded memory).
#pragma once

#include <string>

#include "platform/video.h"

struct DisplaySettings {
    bool adapter_chosen = false;
    AdapterType adapter = AdapterType::vga;
};

// Reads both settings (the expanded memory is configured at once); false
// with the message to stop with when one of them is wrong.
bool display_settings_read(DisplaySettings& settings, std::string& error);
