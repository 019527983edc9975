/*
 * Each conversion first asks the API how long the result will be, sizes the string to that, then
 * converts into it. The path forms convert and then swap the separators, and system_message turns
 * a Win32 error code into text for the program's messages.
 */
#include "platform/windows/wide.h"

#include <windows.h>

// Conversions through the API's own UTF-8 code page; a name that is not
// UTF-8 keeps what converts.

std::wstring wide(std::string_view utf8) {
    // An empty input returns at once, since the API gives no length for zero characters.
    if (utf8.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // A failed sizing call gives zero, which leaves the result empty rather than negative in size.
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string narrow(std::wstring_view utf16) {
    if (utf16.empty()) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// For example "C:/books/a.txt" becomes L"C:\books\a.txt".
std::wstring wide_path(std::string_view path) {
    std::wstring out = wide(path);
    for (wchar_t& c : out)
        if (c == L'/') c = L'\\';
    return out;
}

std::string narrow_path(std::wstring_view path) {
    std::string out = narrow(path);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // With no system text for the code, the message is "error " followed by the code in decimal.
    std::string message = n > 0 ? narrow(std::wstring_view(text, n)) : "error " + std::to_string(error);
    if (text != nullptr) LocalFree(text);
    // System texts end in a line break and sometimes a space; trimming them lets a message sit
    // inside a longer line such as "cannot open ...: <message>".
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}
