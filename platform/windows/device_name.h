// The device names of Windows: CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name
// a device in every folder and with any extension.
#pragma once

#include <string_view>

// True when the last part of `path` is a device name of Windows.
bool device_name(std::string_view path);
