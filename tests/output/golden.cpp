/*
 * Converts byte streams to and from the escaped text that golden files hold, and compares a test's
 * output with a stored golden file. matches_golden either rewrites the file through escape_bytes
 * when OCTAVO_UPDATE_GOLDEN is "1", or reads the file, unescapes it and compares it byte for byte.
 * On a mismatch it finds the first differing offset and shows a hex_dump of both streams starting
 * up to 32 bytes before it. ScratchDir, read_whole_file and file_present give tests a throwaway
 * folder and plain file access.
 */
#include "tests/output/golden.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// The folder of the golden files, beside this source file: named by the
// build, since __FILE__ may be relative (a compiler cache rewrites paths)
// and a test may have changed the working directory.
static std::filesystem::path golden_dir() { return OCTAVO_GOLDEN_DIR; }

std::string escape_bytes(const std::string& bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        // A CR LF pair becomes the escaped pair plus a real line break, so each output line sits
        // on its own text line. A lone CR falls through to the hex branch, so "a\rb" becomes
        // "a\x0Db".
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\\r\\n\n";
            ++i;
        } else if (c == '\f') {
            // A form feed also ends the text line, so each printed page starts on a new line of
            // the golden file.
            out += "\\f\n";
        } else if (c == '\\') {
            // The backslash is doubled so unescape_bytes can tell a literal backslash from the
            // start of an escape.
            out += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Every other byte, including a bare LF, becomes four characters such as "\x0A"; eight
            // bytes hold those and the terminator.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    // A closing line break keeps the file ending on a newline, and unescape_bytes drops it again.
    // Empty input stays empty.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out;
}

static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string unescape_bytes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Real line breaks carry no bytes, because escape_bytes writes every stored LF inside
        // "\r\n" or as "\x0A".
        if (c == '\n') continue;
        // A backslash that is the last character is kept as it is.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        if (e == 'r')
            out += '\r';
        else if (e == 'n')
            out += '\n';
        else if (e == 'f')
            out += '\f';
        else if (e == '\\')
            out += '\\';
        else if (e == 'x' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            // Both characters after 'x' must be hex digits: "\xC7" gives 12*16+7 = 199.
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            // An unknown escape, or a "\x" without two hex digits, is kept as both characters.
            out += '\\';
            out += e;
        }
    }
    return out;
}

// Sixteen bytes a row, offsets in hex, from `from` for `rows` rows.
static std::string hex_dump(const std::string& bytes, std::size_t from, std::size_t rows) {
    std::ostringstream out;
    // The start is rounded down to a row boundary, so a start of 0x25 becomes 0x20.
    from -= from % 16;
    for (std::size_t row = 0; row < rows && from < bytes.size(); ++row, from += 16) {
        char line[96];
        std::snprintf(line, sizeof line, "%06zX ", from);
        out << line;
        for (std::size_t i = from; i < from + 16; ++i) {
            if (i < bytes.size()) {
                std::snprintf(line, sizeof line, " %02X", static_cast<unsigned char>(bytes[i]));
                out << line;
            } else {
                // A short last row is padded with three spaces per missing byte so the character
                // column lines up.
                out << "   ";
            }
        }
        out << "  ";
        for (std::size_t i = from; i < from + 16 && i < bytes.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(bytes[i]);
            out << (c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.');
        }
        out << '\n';
    }
    return out.str();
}

::testing::AssertionResult matches_golden(const std::string& name, const std::string& actual) {
    std::filesystem::path path = golden_dir() / name;
    const char* update = std::getenv("OCTAVO_UPDATE_GOLDEN");
    // Only the exact value "1" writes the file. The write is not checked, and the assertion passes
    // either way.
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        out << escape_bytes(actual);
        return ::testing::AssertionSuccess() << "written " << name;
    }
    std::ifstream in(path, std::ios::binary);
    // The escaped actual stream is shown so that it can be copied into a new golden file.
    if (!in) return ::testing::AssertionFailure() << "no golden file " << name << "\nactual:\n" << escape_bytes(actual);
    std::stringstream text;
    text << in.rdbuf();
    // The comparison is made after unescaping, so the layout of line breaks in the file has no
    // effect.
    std::string expected = unescape_bytes(text.str());
    if (expected == actual) return ::testing::AssertionSuccess();
    // When one stream is a prefix of the other, at stops at the shorter length.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    // The dump starts two rows before the difference. For example, at=0x47 gives from=0x27, which
    // rounds to 0x20, and six rows then cover 0x20 to 0x7F.
    std::size_t from = at < 32 ? 0 : at - 32;
    char where[64];
    std::snprintf(where, sizeof where, "first difference at offset %zXh", at);
    return ::testing::AssertionFailure() << name << ": " << where << " (expected " << expected.size() << " bytes, got "
                                         << actual.size() << ")\nexpected:\n"
                                         << hex_dump(expected, from, 6) << "actual:\n"
                                         << hex_dump(actual, from, 6);
}

ScratchDir::ScratchDir() {
    // mkdtemp replaces the XXXXXX in place and creates the folder. On failure path stays empty,
    // which the tests check before use.
    std::string pattern = (std::filesystem::temp_directory_path() / "octavo-output-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
}

ScratchDir::~ScratchDir() {
    if (path.empty()) return;
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(path, ignored);
}

std::string read_whole_file(const std::string& path) {
    // A file that cannot be opened, like an empty file, gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool file_present(const std::string& path) {
    std::error_code ignored;
    // symlink_status counts a dangling link as present, and any error counts as absent.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}
