// Send to file and print from a bound book in a real terminal: T writes the
// exact file, P sends the exact byte stream to a file destination, and with
// no destination P shows the notice (the bell is counted by the headless
// tests, the terminal harness does not see it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr const char* kManuscript =
    "@title Output Book\n"
    "@margin 2\n"
    "@output both\n"
    "A {b}bold{/b} word and a mark~here\n"
    "\ttab{ff}feed \xC3\xA9\n"
    "\n"
    "-C-screen only\n"
    "[X:prog.exe]program line\n"
    "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n";

class Output : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bind_book("book", kManuscript);
    }

    // Starts the book in the private folder (relative file names land there).
    void start(std::vector<std::string> env = {}) {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        Options options;
        options.env = std::move(env);
        std::string error;
        bool started = e2e::start_book(session, book, options, error);
        ASSERT_EQ(chdir(here), 0);
        ASSERT_TRUE(started) << error;
    }

    // Waits for the key-help line to come back after a command.
    void wait_key_help() {
        ASSERT_TRUE(session.wait_settled(300));
        ASSERT_TRUE(session.wait_for_text(" L: ")) << session.screen_text();
        EXPECT_EQ(session.row_text(25).substr(0, 4), " L: ") << session.screen_text();
    }
};

TEST_F(Output, SendToFileWritesTheExactFile) {
    start();
    session.send_text("t");
    ASSERT_TRUE(session.wait_for_text("s<C>reen only")) << session.screen_text();
    session.send_text("w");
    ASSERT_TRUE(session.wait_for_text("Filename to send to:")) << session.screen_text();
    session.send_text("sent.txt\r");
    wait_key_help();
    quit();
    EXPECT_EQ(read_file(dir.path + "/sent.txt"),
              "\r\n\r\n"
              "  A <bold> word and a markhere\r\n"
              "          tab feed \x82\r\n"
              "  \r\n"
              "  [X:prog.exe]program line\r\n"
              "  \xDA\xC4\xBF\r\n");
}

TEST_F(Output, PrintSendsTheExactStreamToTheDestination) {
    std::string printer = dir.path + "/printer.out";
    start({"OCTAVO_PRINTER=" + printer});
    session.send_text("p");
    ASSERT_TRUE(session.wait_for_text("<E>pson dot matrix")) << session.screen_text();
    session.send_text("h");
    ASSERT_TRUE(session.wait_for_text("s<C>reen only")) << session.screen_text();
    session.send_text("w");
    ASSERT_TRUE(session.wait_for_text("Printing page length:")) << session.screen_text();
    session.send_text("13\r");
    ASSERT_TRUE(session.wait_for_text("Pause after each page")) << session.screen_text();
    session.send_text("n");
    ASSERT_TRUE(session.wait_for_text("Use alternative line drawing")) << session.screen_text();
    session.send_text("y");
    wait_key_help();
    quit();

    std::string header_end = "\r\n\r\n\r\n\r\n\r\n\r\n";
    auto header = [&](int page) { return std::string(72, ' ') + std::to_string(page) + "." + header_end; };
    std::string expected = "\x1B&l13P" + header(1) + "  A \x1B(s5Bbold\x1B(s0B word and a markhere\r\n";
    // "~" with one line on the page is not counted (no text line finished
    // yet); the form feed is: a new page, the rest of the line on it.
    expected += header_end + header(2) + "          tab\f" + header(3) + "feed \x82\r\n";
    expected += header_end + header(4) + "  \r\n";
    expected += header_end + header(5) + "  [X:prog.exe]program line\r\n";
    expected += header_end + header(6) + "  +-+\r\n" + header_end;
    EXPECT_EQ(read_file(printer), expected);
}

TEST_F(Output, NoPrinterShowsTheNotice) {
    start({"OCTAVO_PRINTER="});
    session.send_text("p");
    ASSERT_TRUE(session.wait_for_text("Printer not ready.  Press Esc.")) << session.screen_text();
    session.send_key(VTERM_KEY_ESCAPE);
    wait_key_help();
    quit();
}

}  // namespace
