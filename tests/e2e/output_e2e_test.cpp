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

// The whole manuscript as a UTF-8 locale has it sent.
const std::string kSentUtf8 =
    "\n\n"
    "  A <bold> word and a markhere\n"
    "          tab feed \u00e9\n"
    "  \n"
    "  [X:prog.exe]program line\n"
    "  \u250c\u2500\u2510\n";

class Output : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bind_book("book", kManuscript);
    }

    // Starts the book in the private folder (relative file names land there).
    void start(std::vector<std::string> env = {}) { start_in(session, std::move(env)); }
    void start_in(e2e::Session& s, std::vector<std::string> env) {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        Options options;
        options.env = std::move(env);
        std::string error;
        bool started = e2e::start_book(s, book, options, error);
        ASSERT_EQ(chdir(here), 0);
        ASSERT_TRUE(started) << error;
    }

    // Waits for the key-help line to come back after a command.
    void wait_key_help() { wait_key_help_in(session); }
    static void wait_key_help_in(e2e::Session& s) {
        ASSERT_TRUE(s.wait_settled(300));
        ASSERT_TRUE(s.wait_for_text(" L: ")) << s.screen_text();
        EXPECT_EQ(s.row_text(25).substr(0, 4), " L: ") << s.screen_text();
    }
};

// T, W and the name typed: the whole manuscript into the file.
void send_whole(e2e::Session& session, const std::string& name) {
    session.send_text("t");
    ASSERT_TRUE(session.wait_for_text("s<C>reen only")) << session.screen_text();
    session.send_text("w");
    ASSERT_TRUE(session.wait_for_text("Filename to send to:")) << session.screen_text();
    session.send_text(name + "\r");
}

// The PC's form (code page 437, CR LF) when asked for or when the locale
// is not UTF-8; UTF-8 with LF in a UTF-8 locale or when asked for.
TEST_F(Output, SendToFileWritesTheTextFormOfTheMachine) {
    const std::string pc =
        "\r\n\r\n"
        "  A <bold> word and a markhere\r\n"
        "          tab feed \x82\r\n"
        "  \r\n"
        "  [X:prog.exe]program line\r\n"
        "  \xDA\xC4\xBF\r\n";
    const struct {
        std::vector<std::string> env;
        const std::string& expected;
    } cases[] = {
        {{}, kSentUtf8},  // LANG=C.UTF-8
        {{"OCTAVO_TEXT=pc"}, pc},
        {{"LANG=C"}, pc},
        {{"LANG=C", "OCTAVO_TEXT=utf-8"}, kSentUtf8},
        {{"OCTAVO_TEXT="}, kSentUtf8},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.empty() ? "LANG=C.UTF-8" : c.env.back());
        const std::string name = "sent" + std::to_string(++n) + ".txt";
        e2e::Session own;
        start_in(own, c.env);
        if (HasFatalFailure()) return;
        send_whole(own, name);
        wait_key_help_in(own);
        int code = -1;
        ASSERT_TRUE(e2e::quit(own, code)) << own.screen_text();
        EXPECT_EQ(read_file(dir.path + "/" + name), c.expected);
    }
}

// In a UTF-8 locale the file holds what the screen shows, line drawing and
// national letters alike, and iconv reads it as UTF-8.
TEST_F(Output, SentScreenMatchesTheScreen) {
    bind_book("drawn",
              "@title Drawn\n@output file\n"
              "\u2554\u2550\u2550\u2550\u2550\u2550\u2550\u2557 \u2591\u2592\u2593\u2588\n"
              "\u2551 caf\u00e9 \u2551 \u00bd \u00a3 \u00df \u03c0\n"
              "\u255a\u2550\u2550\u2550\u2550\u2550\u2550\u255d \u00dcber \u00c7a\n");
    start();
    session.send_text("t");
    ASSERT_TRUE(session.wait_for_text("s<C>reen only")) << session.screen_text();
    session.send_text("c");
    ASSERT_TRUE(session.wait_for_text("Filename to send to:")) << session.screen_text();
    session.send_text("screen.txt\r");
    wait_key_help();

    std::string file = read_file(dir.path + "/screen.txt");
    ASSERT_EQ(file.substr(0, 2), "\n\n");
    std::istringstream lines(file.substr(2));
    std::string line;
    int row = 2;
    while (std::getline(lines, line)) {
        EXPECT_EQ(line, session.row_text(row)) << "row " << row;
        ++row;
    }
    EXPECT_EQ(row, 5);
    quit();

    const std::string path = dir.path + "/screen.txt";
    EXPECT_EQ(e2e::run_quietly({"iconv", "-f", "UTF-8", "-t", "UTF-32", path}), 0);
}

// A path of 120 characters, one of them outside ASCII, typed into the
// 37-column field: the file is made under that name, in UTF-8.
TEST_F(Output, LongPathIsWrittenWhereTyped) {
    start();
    std::string name = dir.path + "/\u00fcber-";
    const int typed_so_far = static_cast<int>(dir.path.size()) + 6;  // "/über-" is 6 characters
    name += std::string(static_cast<std::size_t>(120 - typed_so_far - 4), 'x') + ".txt";
    send_whole(session, name);
    wait_key_help();
    quit();
    EXPECT_EQ(read_file(name), kSentUtf8) << name;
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
