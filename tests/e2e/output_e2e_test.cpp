// Send to file and print from a bound book in a real terminal: T writes the
// exact file, P sends the exact byte stream to a file destination, and with
// no destination P shows the notice (the bell is counted by the headless
// tests, the terminal harness does not see it).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using e2e::Options;
using e2e::Session;

std::string binder_path() {
    std::string program = OCTAVO_E2E_PROGRAM;
    std::string path = program.substr(0, program.rfind('/') + 1) + "binder/octavo-bind";
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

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

class Output : public testing::Test {
protected:
    void SetUp() override {
        binder = binder_path();
        if (binder.empty()) GTEST_SKIP() << "no octavo-bind in the build folder yet";
        ASSERT_FALSE(dir.path.empty());
        std::string manuscript = dir.path + "/book.txt";
        {
            std::ofstream out(manuscript);
            out << kManuscript;
        }
        book = dir.path + "/book";
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl(binder.c_str(), binder.c_str(), manuscript.c_str(), "-o", book.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "binding failed";
    }

    // Starts the book in the private folder (relative file names land there).
    void start(std::vector<std::string> env = {}) {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        Options options;
        options.env = std::move(env);
        bool started = session.start(book, options);
        ASSERT_EQ(chdir(here), 0);
        ASSERT_TRUE(started) << session.failure();
        ASSERT_TRUE(session.wait_for_text("<Q>uit")) << session.screen_text();
        ASSERT_TRUE(session.wait_settled(200));
    }

    // Waits for the key-help line to come back after a command.
    void wait_key_help() {
        ASSERT_TRUE(session.wait_settled(300));
        ASSERT_TRUE(session.wait_for_text(" L: ")) << session.screen_text();
        EXPECT_EQ(session.row_text(25).substr(0, 4), " L: ") << session.screen_text();
    }

    void quit() {
        session.send_text("q");
        int code = -1;
        ASSERT_TRUE(session.wait_exit(code)) << session.screen_text();
        EXPECT_EQ(code, 0);
    }

    std::string binder;
    std::string book;
    e2e::TempDir dir;
    Session session;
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
