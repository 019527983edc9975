// Start and end of a program on the terminal: it shows its screen, Ctrl+C
// and the termination signals end it through the exit path with the
// terminal given back as it was, it waits for keys without using the CPU,
// and a terminal too small gets a notice. Run on the probe and on the book
// program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "tests/e2e/harness.h"

namespace {

using e2e::Options;
using e2e::Session;

class Program : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        path = GetParam() == "probe" ? e2e::probe_path() : e2e::program_path();
        if (path.empty()) {
            GTEST_SKIP() << "no " << (is_probe() ? "probe" : "octavo or octavo-template")
                         << " executable in the build folder yet";
        }
        ASSERT_FALSE(marks.path.empty());
    }

    // Starts the program and waits until its screen stands still.
    void start(Options options = Options()) {
        options.env.push_back("OCTAVO_PROBE_MARK=" + mark_path());
        ASSERT_TRUE(session.start(path, options)) << session.failure();
        ASSERT_TRUE(session.wait_until([&] {
            return session.screen_text().find_first_not_of(" \n") != std::string::npos;
        })) << "blank screen";
        ASSERT_TRUE(session.wait_settled(200)) << session.screen_text();
    }

    bool is_probe() const { return GetParam() == "probe"; }
    std::string mark_path() const { return marks.path + "/mark"; }

    // What the probe's exit hook wrote.
    std::string mark() const {
        std::ifstream in(mark_path());
        std::string line;
        std::getline(in, line);
        return line;
    }

    // The program ends with `code` and the terminal is as it found it.
    void expect_end(int code) {
        int got = 0;
        ASSERT_TRUE(session.wait_exit(got)) << "the program did not end\n" << session.screen_text();
        EXPECT_EQ(got, code) << session.screen_text();
        EXPECT_TRUE(e2e::same_modes(session.initial_modes(), session.current_modes()));
        EXPECT_TRUE(session.cursor_visible());
        EXPECT_FALSE(session.alt_screen());
        // What a later program writes has the terminal's own colours.
        session.write_output("\r\nZ");
        ASSERT_EQ(session.cell(1, session.cursor_row()).ch, U'Z');
        e2e::Cell after = session.cell(1, session.cursor_row());
        EXPECT_TRUE(after.fg_default && after.bg_default);
        EXPECT_FALSE(after.bold || after.reverse || after.blink || after.underline);
        if (is_probe()) {
            EXPECT_EQ(mark(), "exit " + std::to_string(code)) << "the exit hook did not run";
        }
        EXPECT_EQ(session.screen_text().find("Sanitizer"), std::string::npos) << session.screen_text();
    }

    std::string path;
    e2e::TempDir marks;
    Session session;
};

TEST_P(Program, ShowsAScreen) {
    start();
    EXPECT_TRUE(session.alt_screen());
    EXPECT_NE(session.screen_text().find_first_not_of(" \n"), std::string::npos) << "blank screen";
    if (is_probe()) {
        EXPECT_EQ(session.row_text(1).substr(0, 21), "Octavo terminal probe");
    }
}

TEST_P(Program, CtrlCEndsWithCode255) {
    start();
    session.send_bytes("\x03");
    expect_end(255);
}

// Ctrl+C at the keyboard is the PC's Ctrl+Break (above); a SIGINT from
// another process is a signal like any other.
TEST_P(Program, SigintEndsWith130) {
    start();
    session.signal(SIGINT);
    expect_end(128 + SIGINT);
    EXPECT_EQ(session.screen_text().find("^C"), std::string::npos) << session.screen_text();
}

TEST_P(Program, SigtermEndsThroughTheExitPath) {
    start();
    session.signal(SIGTERM);
    expect_end(128 + SIGTERM);
}

TEST_P(Program, SighupEndsThroughTheExitPath) {
    start();
    session.signal(SIGHUP);
    expect_end(128 + SIGHUP);
}

TEST_P(Program, WaitsForKeysWithoutUsingTheCpu) {
    start();
    double before = session.cpu_seconds();
    session.pump(1000);
    double used = session.cpu_seconds() - before;
    EXPECT_LT(used, 0.05) << "CPU seconds used in one idle second";
}

TEST_P(Program, SmallTerminalShowsTheNotice) {
    Options options;
    options.rows = 20;
    options.cols = 60;
    start(options);
    EXPECT_TRUE(session.wait_for_text("Octavo needs a terminal of at least 80 x 25")) << session.screen_text();
}

TEST_P(Program, ProbeQuitsWithCodeZero) {
    if (!is_probe()) GTEST_SKIP() << "the probe's own quit key";
    start();
    session.send_text("q");
    expect_end(0);
}

INSTANTIATE_TEST_SUITE_P(E2e, Program, testing::Values("probe", "octavo"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
