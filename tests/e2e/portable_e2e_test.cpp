// A book on a machine other than the one that built it: copied alone into
// an empty folder and run with nothing in its environment but TERM; a TERM
// this machine does not describe (a common type stands in, named after the
// end); a private description found through TERMINFO_DIRS; and a terminal
// that cannot address the cursor, refused with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

// Runs a program to its end with the output streams discarded; its exit
// code, or -1.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class Portable : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string text = "@title Portable Book\n@output file\nThe first line\n";
        for (int i = 2; i <= 30; ++i) text += "Line " + std::to_string(i) + "\n";
        bind_book("portable", text);
    }

    void expect_first_screen() {
        EXPECT_EQ(session.row_text(1), "Portable Book" + std::string(60, ' ') + "<I>nfo");
        EXPECT_EQ(session.row_text(2), "The first line");
        EXPECT_EQ(session.row_text(24), "Line 23");
        std::string help = session.row_text(25);
        EXPECT_EQ(help.substr(0, 14), " L:   23  77% ") << help;
        EXPECT_NE(help.find("PgUp/Dn,Hm,End, <F>ind, <R>epeat, <T>o file,"), std::string::npos) << help;
        EXPECT_EQ(help.substr(help.size() - 6), "<Q>uit") << help;
    }
};

TEST_F(Portable, RunsAloneInAnEmptyFolderWithABareEnvironment) {
    e2e::TempDir empty;
    ASSERT_FALSE(empty.path.empty());
    std::filesystem::copy_file(book, empty.path + "/book");
    Options options;
    options.args = {"-i", "-C", empty.path, "TERM=xterm-256color", "./book"};
    std::string error;
    ASSERT_TRUE(e2e::start_book(session, "/usr/bin/env", options, error)) << error;
    expect_first_screen();
    quit();
}

TEST_F(Portable, UnknownTerminalTypeGetsAStandInNamedAfterTheEnd) {
    Options options;
    options.term = "no-such-terminal";
    std::string error;
    ASSERT_TRUE(e2e::start_book(session, book, options, error)) << error;
    expect_first_screen();
    quit();
    const std::string note =
        "This machine has no description of the terminal type no-such-terminal; the book used xterm-256color.\r\n";
    EXPECT_TRUE(session.wait_until([&] { return session.output().find(note) != std::string::npos; }))
        << session.screen_text();
}

TEST_F(Portable, PrivateDescriptionIsFoundThroughTerminfoDirs) {
    std::string source = dir.path + "/octavo-e2e.src";
    std::ofstream(source) << "octavo-e2e|terminal described for this test,\n\tuse=xterm-256color,\n";
    std::string compiled = dir.path + "/terminfo";
    ASSERT_EQ(mkdir(compiled.c_str(), 0700), 0);
    ASSERT_EQ(run({"/usr/bin/tic", "-x", "-o", compiled, source}), 0) << "tic (ncurses-bin) failed";
    Options options;
    options.term = "octavo-e2e";
    options.env = {"TERMINFO_DIRS=" + compiled, "HOME=" + dir.path};
    options.capture_stderr = true;
    std::string error;
    ASSERT_TRUE(e2e::start_book(session, book, options, error)) << error;
    expect_first_screen();
    quit();
    EXPECT_EQ(session.error_output(), "");  // no stand-in was needed
    std::filesystem::remove_all(compiled);
}

TEST_F(Portable, TerminalWithoutCursorAddressingIsRefused) {
    Options options;
    options.term = "dumb";
    options.capture_stderr = true;
    ASSERT_TRUE(session.start(book, options)) << session.failure();
    int code = -1;
    ASSERT_TRUE(session.wait_exit(code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(session.error_output(),
              "Octavo cannot run on the terminal type \"dumb\": it cannot move the cursor. Set TERM to this "
              "terminal's type.\n");
    EXPECT_FALSE(session.alt_screen());
}

}  // namespace
