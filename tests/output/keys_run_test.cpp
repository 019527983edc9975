// T and P in whole viewer sessions: each is offered and answered only when
// the book's output rights allow it, and the key-help line says so.
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "tests/output/golden.h"
#include "tests/support/book_builder.h"
#include "tests/support/session.h"

namespace {

// This is the screen row whose text the tests read with headless_row.
constexpr int R = 25;

struct RightsCase {
    const char* rights;
    bool file;
    bool print;
    const char* reminder;  // columns 54 to 72 of the key-help line
};

// Each entry pairs an @output value with whether T and P should respond to it.
const RightsCase kRights[] = {
    {"none", false, false, "                   "},
    {"print", false, true, "<P>rint,           "},
    {"file", true, false, "<T>o file,         "},
    {"both", true, true, "<P>rint, <T>o file,"},
};

std::string book_text(const char* rights) {
    // The rights word goes into the @output line, followed by two text lines to send.
    return std::string("@title Rights\n@output ") + rights + "\nfirst line\nsecond line\n";
}

class OutputKeys : public ::testing::Test {
protected:
    void SetUp() override {
        // This fails at once if ScratchDir could not create its folder.
        ASSERT_FALSE(scratch.path.empty());
        // Printer output goes to a file in the scratch folder. TearDown removes the variable so
        // later tests do not inherit it.
        setenv("OCTAVO_PRINTER", (scratch.path + "/printer.out").c_str(), 1);
    }
    void TearDown() override { unsetenv("OCTAVO_PRINTER"); }
    ScratchDir scratch;
};

TEST_F(OutputKeys, OfferedAndAnsweredOnlyWhenTheBookAllows) {
    for (const RightsCase& c : kRights) {
        SCOPED_TRACE(c.rights);
        auto image = make_book(book_text(c.rights));

        EXPECT_EQ(run_viewer(*image, {}), kScriptExhausted);
        std::string row = headless_row(R);
        // substr(53, 19) is zero-based, so it covers columns 54 to 72 counted from one.
        EXPECT_EQ(row.substr(53, 19), c.reminder);

        // The script ends where the key leaves the session waiting.
        EXPECT_EQ(run_viewer(*image, {keys::ch('t')}), kScriptExhausted);
        row = headless_row(R);
        // The file prompt is recognised by its "s<C>reen only" choice, which must appear only with
        // file rights.
        EXPECT_EQ(row.find("s<C>reen only") != std::string::npos, c.file) << row;

        EXPECT_EQ(run_viewer(*image, {keys::ch('p')}), kScriptExhausted);
        row = headless_row(R);
        EXPECT_EQ(row.find("<E>pson dot matrix") != std::string::npos, c.print) << row;
    }
}

TEST_F(OutputKeys, SessionPrintsAndSendsThroughTheKeyLoop) {
    auto image = make_book(book_text("both"));
    std::string name = scratch.path + "/t.txt";
    // The name is typed into the prompt, which takes at most 255 characters.
    ASSERT_LE(name.size(), 255u) << "the temporary folder's name is too long for the file prompt";
    std::vector<uint16_t> k = {keys::ch('t'), keys::ch('w')};
    for (char ch : name) k.push_back(keys::ch(ch));
    k.push_back(keys::Enter);
    // These keys answer the print set-up in the order family, scope, length, pause, drawing: E, W,
    // "13" with Enter, then N and N. '\r' here stands for Enter.
    for (char ch : std::string("pew13\rnn")) k.push_back(ch == '\r' ? keys::Enter : keys::ch(ch));
    k.push_back(keys::ch('q'));
    EXPECT_EQ(run_viewer(*image, k), 0);
    // Lines in the sent file end in CR LF.
    EXPECT_EQ(read_whole_file(name), "\r\n\r\nfirst line\r\nsecond line\r\n");
    std::string printed = read_whole_file(scratch.path + "/printer.out");
    // With Epson and length 13, the stream starts with ESC C followed by the single byte 0x0D.
    EXPECT_EQ(printed.substr(0, 3), std::string("\x1B\x43\x0D", 3));
    EXPECT_NE(printed.find("first line\r\n\f"), std::string::npos) << escape_bytes(printed);
}

}  // namespace
