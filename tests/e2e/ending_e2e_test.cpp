// How a book ends when it is not quit, in a real terminal: every signal
// whose default ends a program ends it through the exit path with 128 + its
// number and the terminal as it was; a crash puts the terminal's modes back
// before the program dies; a terminal that goes away without a hang-up
// signal ends it as a hang-up does; a damaged book is refused before the
// screen is taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

class Ending : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string m = "@title Ending Book\n";
        for (int i = 1; i <= 40; ++i) m += "Line " + std::to_string(i) + "\n";
        bind_book("ending", m);
    }

    void start(e2e::Session& s, const Options& options = Options()) {
        std::string error;
        ASSERT_TRUE(e2e::start_book(s, book, options, error)) << error;
        ASSERT_TRUE(s.alt_screen());
        ASSERT_FALSE(e2e::same_modes(s.current_modes(), s.initial_modes()));  // raw while it runs
    }

    // The terminal as the program found it: modes, main screen, cursor shown.
    // The cursor is asked of the bytes too: leaving the alternate screen
    // brings back the cursor saved on entry in this terminal, visible, but
    // not in every terminal.
    static void expect_terminal_given_back(e2e::Session& s, const std::string& what) {
        EXPECT_TRUE(e2e::same_modes(s.current_modes(), s.initial_modes())) << what;
        EXPECT_FALSE(s.alt_screen()) << what;
        EXPECT_TRUE(s.cursor_visible()) << what;
        const std::string& out = s.output();
        std::size_t hidden = out.rfind("\x1b[?25l"), shown = out.rfind("\x1b[?25h");
        EXPECT_TRUE(hidden == std::string::npos || (shown != std::string::npos && shown > hidden))
            << what << ": the cursor was hidden last";
    }
};

TEST_F(Ending, EveryEndingSignalEndsThroughTheExitPath) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP},     {"SIGTERM", SIGTERM},   {"SIGQUIT", SIGQUIT}, {"SIGUSR1", SIGUSR1},
        {"SIGUSR2", SIGUSR2},   {"SIGALRM", SIGALRM},   {"SIGPIPE", SIGPIPE}, {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF},   {"SIGXCPU", SIGXCPU},   {"SIGXFSZ", SIGXFSZ}, {"SIGPOLL", SIGPOLL},
        {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
    };
    for (const Case& c : cases) {
        e2e::Session s;
        start(s);
        if (HasFatalFailure()) return;
        s.signal(c.number);
        int code = -1;
        ASSERT_TRUE(s.wait_exit(code)) << c.name << " did not end the program";
        EXPECT_EQ(code, 128 + c.number) << c.name;
        expect_terminal_given_back(s, c.name);
    }
}

// The crash's own course follows (a sanitizer may report it and abort), so
// only the end by a signal is asked for; the terminal is given back.
TEST_F(Ending, CrashGivesTheTerminalBack) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {
        {"SIGSEGV", SIGSEGV}, {"SIGBUS", SIGBUS}, {"SIGABRT", SIGABRT}, {"SIGFPE", SIGFPE}, {"SIGILL", SIGILL},
    };
    // A sanitizer's report ends in an abort, not in an exit code.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    Options options;
    options.env = {std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":abort_on_error=1"};
    for (const Case& c : cases) {
        e2e::Session s;
        start(s, options);
        if (HasFatalFailure()) return;
        s.signal(c.number);
        int code = 0;
        ASSERT_TRUE(s.wait_exit(code)) << c.name << " did not end the program";
        EXPECT_LT(code, 0) << c.name << " ended with code " << code;
        expect_terminal_given_back(s, c.name);
    }
}

// Started as `setsid` starts it, the book has no controlling terminal, so
// closing the terminal sends no SIGHUP: the end of its input must end it.
TEST_F(Ending, TerminalClosedWithoutHangUpSignalEndsAsAHangUp) {
    Options options;
    options.controlling_terminal = false;
    start(session, options);
    if (HasFatalFailure()) return;
    session.close_terminal();
    int code = -1;
    ASSERT_TRUE(session.wait_exit(code, 5000)) << "still running, " << session.cpu_seconds() << " s of CPU";
    EXPECT_EQ(code, 128 + SIGHUP);
}

// The header's line count, two bytes at 09A6h, made FFFFh in the bound
// program: found through the title field, which lies at header offset 0003h.
TEST_F(Ending, DamagedBookIsRefusedBeforeTheScreenIsTaken) {
    std::string bytes;
    {
        std::ifstream in(book, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string title =
        "\x0b"
        "Ending Book";
    std::size_t at = bytes.find(title);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(title, at + 1), std::string::npos);
    std::size_t header = at - 3;
    bytes[header + 0x09A6] = '\xFF';
    bytes[header + 0x09A7] = '\xFF';
    std::string damaged = dir.path + "/damaged";
    {
        std::ofstream out(damaged, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(chmod(damaged.c_str(), 0700), 0);

    Options options;
    options.capture_stderr = true;
    ASSERT_TRUE(session.start(damaged, options)) << session.failure();
    int code = -1;
    ASSERT_TRUE(session.wait_exit(code));
    EXPECT_EQ(code, 1);
    EXPECT_EQ(session.error_output(),
              "The book in this program is damaged (its line count is out of range) and cannot be shown.\n");
    EXPECT_EQ(session.output().find("\x1b[?1049h"), std::string::npos) << "the screen was taken";
    EXPECT_TRUE(e2e::same_modes(session.current_modes(), session.initial_modes()));
}

}  // namespace
