// File name parsing into a file control block (2901h): blanks and one
// separator skipped, drive, name and extension upper-cased and padded, "*"
// filled with "?", where the parse stops, and a drive that does not exist.
#include "platform/dos_fcb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/dos_fixture.h"

namespace {

// One input and what the parse must give back: the status, the drive number (0 when none is given;
// c: gives 3 and q: gives 17), the blank-padded name and extension, and how many characters of the
// text were used.
struct ParseCase {
    std::string text;
    uint8_t status;
    uint8_t drive;
    std::string name;       // 8 characters
    std::string extension;  // 3 characters
    std::size_t consumed;
};

class ParseFileName : public DosTest {};

TEST_F(ParseFileName, FieldsStatusAndStop) {
    const std::vector<ParseCase> cases = {
        {"  file.txt rest", kParseNoWildcards, 0, "FILE    ", "TXT", 10},
        {"c:ReadMe", kParseNoWildcards, 3, "README  ", "   ", 8},
        {" , name", kParseNoWildcards, 0, "NAME    ", "   ", 7},  // one separator skipped
        {"longfilename.text more", kParseNoWildcards, 0, "LONGFILE", "TEX", 17},
        {"*.c", kParseWildcards, 0, "????????", "C  ", 3},
        {"ab?d.*", kParseWildcards, 0, "AB?D    ", "???", 6},
        {"q:x.y", kParseInvalidDrive, 17, "X       ", "Y  ", 5},
        {"/switch", kParseNoWildcards, 0, "        ", "   ", 0},
        {"", kParseNoWildcards, 0, "        ", "   ", 0},
        {"a;b", kParseNoWildcards, 0, "A       ", "   ", 1},
    };
    for (const ParseCase& c : cases) {
        FileControlBlock fcb;
        // Both outputs start at 99 so that every case, even the empty text, shows the parse
        // writing a drive of 0 and a count of 0 rather than leaving them untouched.
        fcb.drive = 99;
        std::size_t consumed = 99;
        EXPECT_EQ(dos_parse_file_name(c.text, fcb, consumed), c.status) << c.text;
        EXPECT_EQ(fcb.drive, c.drive) << c.text;
        // The fields carry no terminator, hence the explicit lengths of 8 and 3.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fcb.name), 8), c.name) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fcb.extension), 3), c.extension) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
}

TEST_F(ParseFileName, SecondWordFromWhereTheFirstStopped) {
    std::string tail = " one.txt two.doc";
    FileControlBlock first, second;
    std::size_t used = 0, more = 0;
    dos_parse_file_name(tail, first, used);
    // With " one.txt two.doc" the first call uses 8 characters (one blank and ONE.TXT), so the
    // second starts at " two.doc" and skips its own leading blank.
    dos_parse_file_name(std::string_view(tail).substr(used), second, more);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.name), 8), "TWO     ");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second.extension), 3), "DOC");
}

}  // namespace
