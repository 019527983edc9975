// Program execution: the command tail split as a C start-up splits it, the
// child started without a shell and its exit code kept, the DOS error
// codes, the display handed over around the run, Ctrl+C reaching the child
// alone, the exchange of interrupt handlers, and PATH read the DOS way.
#include "platform/dos_exec.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "tests/platform/dos_fixture.h"

namespace {

using Args = std::vector<std::string>;

TEST(CommandTail, SplitsAsTheCStartUpDoes) {
    const struct {
        const char* tail;
        Args args;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"one two\tthree", {"one", "two", "three"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {"a\\\\\\b", {"a\\\\\\b"}},                 // backslashes alone stay
        {"a\\\"b c", {"a\"b", "c"}},                // \" is a quote
        {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},   // 3 backslashes and a quote
        {"a\\\\\\\\\"b c\" d", {"a\\\\b c", "d"}},  // 4 backslashes, the quote groups
        {"a\"b\"\" c d", {"ab\" c d"}},             // "" inside quotes
        {"C:\\DIR\\ FILE.TXT", {"C:\\DIR\\", "FILE.TXT"}},
        {"\"open", {"open"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_command_tail(c.tail), c.args) << c.tail;
}

// A Windows child splits its command line by the same rules, so the line
// made from a program line's words must split back into exactly them.
TEST(JoinCommandLine, SplitsBackIntoTheSameWords) {
    const std::vector<std::vector<std::string>> cases = {
        {"plain", "words"},
        {"two words", "tab\there"},
        {""},
        {"a", "", "b"},
        {"say \"hi\""},
        {"C:\\Program Files\\"},
        {"back\\\\", "x\\\"y"},
        {"\\\\server\\share", "trailing\\"},
    };
    for (const auto& args : cases) EXPECT_EQ(split_command_tail(join_command_line(args)), args) << join_command_line(args);
    EXPECT_EQ(join_command_line({"a b", "c"}), "\"a b\" c");
    EXPECT_EQ(join_command_line({"dir\\"}), "dir\\");
}

class DosExec : public DosTest {};

TEST_F(DosExec, ChildGetsItsArgumentsAndExitCode) {
    std::string a = tmp / "a b", b = tmp / "c\"d";
    std::string tail = "\"" + a + "\" " + tmp.path + "/c\\\"d\rignored after the carriage return";
    ASSERT_EQ(dos_exec("/usr/bin/touch", tail), kDosOk);
    EXPECT_TRUE(host_exists(a));
    EXPECT_TRUE(host_exists(b));
    EXPECT_FALSE(host_exists(tmp / "ignored"));
    EXPECT_EQ(dos_exit_code(), 0);

    ASSERT_EQ(dos_exec("/usr/bin/false", ""), kDosOk);
    EXPECT_EQ(dos_exit_code(), kExitNormal << 8 | 1);
    // The name goes through the DOS name rules: either separator, any case.
    ASSERT_EQ(dos_exec("/USR/BIN\\TRUE", ""), kDosOk);
    EXPECT_EQ(dos_exit_code(), 0);
}

std::string stand_in_path;
std::vector<std::string> stand_in_args;

TEST_F(DosExec, StandInTakesThePlaceOfTheChild) {
    write_host_file(c_root + "/prog.exe", "");
    dos_exec_set_stand_in([](const std::string& path, const std::vector<std::string>& args) -> uint8_t {
        stand_in_path = path;
        stand_in_args = args;
        return 42;
    });
    ASSERT_EQ(dos_exec("C:\\PROG.EXE", " one \"two three\""), kDosOk);
    EXPECT_EQ(stand_in_path, c_root + "/prog.exe");
    EXPECT_EQ(stand_in_args, (Args{"one", "two three"}));
    EXPECT_EQ(dos_exit_code(), 42);
    EXPECT_EQ(dos_exec("C:\\NOSUCH.EXE", ""), kDosFileNotFound);  // still looked up first
    start_machine();
    EXPECT_EQ(dos_exec("/usr/bin/false", ""), kDosOk);  // real children again
    EXPECT_EQ(dos_exit_code(), 1);
}

TEST_F(DosExec, TailIsCutTo126Characters) {
    std::string name(120, 'n');
    std::string tail = tmp.path + "/" + name;  // longer than 126 in all
    ASSERT_GT(tail.size(), kCommandTailMax);
    ASSERT_EQ(dos_exec("/usr/bin/touch", tail), kDosOk);
    EXPECT_TRUE(host_exists(tail.substr(0, kCommandTailMax)));
    EXPECT_FALSE(host_exists(tail));
}

TEST_F(DosExec, FailuresComeBackAsDosCodes) {
    write_host_file(c_root + "/plain.txt", "not a program");
    chmod((c_root + "/plain.txt").c_str(), 0644);
    write_host_file(c_root + "/garbage", "\x01\x02 not a known format");
    chmod((c_root + "/garbage").c_str(), 0755);
    const struct {
        std::string name;
        DosResult result;
    } cases[] = {
        {"C:\\NOSUCH.EXE", kDosFileNotFound}, {"C:\\NODIR\\PROG.EXE", kDosPathNotFound},
        {"C:\\", kDosAccessDenied},           {"C:\\PLAIN.TXT", kDosAccessDenied},
        {"C:\\GARBAGE", kDosBadFormat},       {"NUL", kDosAccessDenied},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_exec(c.name, ""), c.result) << c.name;
}

int suspends = 0, resumes = 0;
HostBackend counting;

TEST_F(DosExec, DisplayIsHandedToTheChildAndTakenBack) {
    counting = *headless_backend();
    counting.suspend = [] { ++suspends; };
    counting.resume = [] { ++resumes; };
    suspends = resumes = 0;
    host_use(&counting);
    EXPECT_EQ(dos_exec("/usr/bin/true", ""), kDosOk);
    EXPECT_EQ(dos_exec("C:\\NOSUCH", ""), kDosFileNotFound);  // nothing started, nothing handed over
    host_use(headless_backend());
    EXPECT_EQ(suspends, 1);
    EXPECT_EQ(resumes, 1);
}

TEST_F(DosExec, CtrlCReachesTheChildNotTheViewer) {
    // The child interrupts itself and dies of it: SIGINT was not left
    // ignored, although the viewer ignores it while it waits.
    ASSERT_EQ(dos_exec("/usr/bin/perl", "-e \"kill 'INT', $$; sleep 1; exit 7\""), kDosOk);
    EXPECT_EQ(dos_exit_code(), kExitCtrlC << 8 | SIGINT);

    // The child interrupts the viewer, with the start-up dispositions in
    // force as around every run: the viewer does not take it.
    exchange_interrupt_handlers();
    ASSERT_EQ(dos_exec("/usr/bin/perl", "-e \"kill 'INT', getppid(); exit 3\""), kDosOk);
    EXPECT_EQ(dos_exit_code(), kExitNormal << 8 | 3);
    exchange_interrupt_handlers();
    EXPECT_FALSE(runtime_break_pending());
}

TEST_F(DosExec, ExchangeSwapsHandlersWithTheStartUpOnes) {
    struct sigaction viewer {
    }, during{}, after{};
    sigaction(SIGINT, nullptr, &viewer);
    ASSERT_NE(viewer.sa_handler, SIG_DFL);  // the run-time's break handler
    EXPECT_FALSE(interrupt_handlers_exchanged());
    exchange_interrupt_handlers();
    EXPECT_TRUE(interrupt_handlers_exchanged());
    sigaction(SIGINT, nullptr, &during);
    // As the test program started: by default, or ignored in a background job.
    EXPECT_TRUE(during.sa_handler == SIG_DFL || during.sa_handler == SIG_IGN);
    exchange_interrupt_handlers();
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, viewer.sa_handler);

    // A session that ended between the two exchanges gets its handlers back.
    exchange_interrupt_handlers();
    start_machine();
    EXPECT_FALSE(interrupt_handlers_exchanged());
    sigaction(SIGINT, nullptr, &after);
    EXPECT_EQ(after.sa_handler, viewer.sa_handler);
}

TEST(DosEnvironment, PathReadsTheDosWay) {
    const char* saved = std::getenv("PATH");
    std::string saved_value = saved ? saved : "";
    setenv("PATH", "/usr/local/bin::/usr/bin:", 1);
    EXPECT_EQ(dos_environment("PATH"), "/usr/local/bin;.;/usr/bin;.");
    EXPECT_EQ(dos_environment("path"), "/usr/local/bin;.;/usr/bin;.");
    setenv("OCTAVO_TEST_VAR", "a:b", 1);
    EXPECT_EQ(dos_environment("OCTAVO_TEST_VAR"), "a:b");
    unsetenv("OCTAVO_TEST_VAR");
    EXPECT_EQ(dos_environment("OCTAVO_TEST_VAR"), "");
    setenv("PATH", saved_value.c_str(), 1);
}

}  // namespace
