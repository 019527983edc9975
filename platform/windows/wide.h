// UTF-8 in the program, UTF-16 at the Win32 API: the conversions, and
// host paths ("/" between their parts) as the API takes them.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

std::wstring wide(std::string_view utf8);
std::string narrow(std::wstring_view utf16);
// A host path for the API: "\" between its parts.
std::wstring wide_path(std::string_view path);
// A path from the API as the program keeps it: "/" between its parts.
std::string narrow_path(std::wstring_view path);
// The system's message for a Win32 error code, without its line end.
std::string system_message(DWORD error);
