// Golden byte streams for the output tests: stored as escaped text so that a
// reader can check them by eye (printable ASCII as it is, "\r\n" and "\f"
// each followed by a real line break, other bytes as "\xHH", a backslash as
// "\\"; real line breaks in the file carry no bytes). A mismatch reports a
// hex dump of both streams around the first difference. With
// OCTAVO_UPDATE_GOLDEN=1 in the environment the files are written instead.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The escaped form of bytes, as the golden files hold it.
std::string escape_bytes(const std::string& bytes);
// The bytes of an escaped text.
std::string unescape_bytes(const std::string& text);

// Compares `actual` with tests/output/golden/<name>.
::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual);

// A private temporary directory (mode 0700), removed with its files at the end.
struct ScratchDir {
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string path;
};

// The whole contents of a file; empty when it cannot be read.
std::string read_whole_file(const std::string& path);
// True when a file of that name exists.
bool file_present(const std::string& path);
