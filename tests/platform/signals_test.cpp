// The host signals that end the program: a failed write of the program's
// own does not end it, while the same signal from another process does,
// through the exit path with 128 + its number.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/runtime.h"
#include "tests/support/machine.h"

namespace {

// Sends `signal_number` to this process from a child process.
void signal_from_elsewhere(int signal_number) {
    pid_t parent = getpid();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kill(parent, signal_number);
        _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

TEST_F(MachineTest, WriteToAPipeNoOneReadsFailsAndGoesOn) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    errno = 0;
    EXPECT_EQ(write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(fds[1]);
    EXPECT_FALSE(runtime_break_pending());
    EXPECT_EQ(run_program_part([] { runtime_check_break(); }, -2), -2);
}

TEST_F(MachineTest, SignalsFromElsewhereEndWith128PlusTheirNumber) {
    for (int s : {SIGPIPE, SIGXFSZ, SIGUSR1, SIGQUIT, SIGALRM, SIGRTMIN + 1}) {
        start_machine();
        signal_from_elsewhere(s);
        EXPECT_TRUE(runtime_break_pending()) << s;
        EXPECT_EQ(run_program_part([] { runtime_check_break(); }, -2), 128 + s) << s;
    }
}

// Two exit hooks; the one that runs first is hit by `arrive` and then
// writes, as a hook that puts the screen back does.
void (*arrive)() = nullptr;
ExitProc before_first = nullptr, before_second = nullptr;
int first_runs = 0, first_finished = 0, second_runs = 0;

void second_hook() {
    exit_proc = before_second;
    ++second_runs;
}

void first_hook() {
    exit_proc = before_first;
    ++first_runs;
    arrive();
    runtime_check_break();
    ++first_finished;
}

TEST_F(MachineTest, SignalWhileEndingCutsNoHookShort) {
    const struct {
        const char* what;
        void (*arrive)();
    } cases[] = {
        {"SIGTERM", [] { signal_from_elsewhere(SIGTERM); }},
        {"SIGHUP", [] { signal_from_elsewhere(SIGHUP); }},
        {"Ctrl+C", [] { runtime_raise_break(); }},
    };
    for (const auto& c : cases) {
        start_machine();
        arrive = c.arrive;
        first_runs = first_finished = second_runs = 0;
        before_second = exit_proc;
        exit_proc = second_hook;
        before_first = exit_proc;
        exit_proc = first_hook;
        EXPECT_EQ(run_program_part([] { runtime_halt(7); }), 7) << c.what;  // the first code stands
        EXPECT_EQ(first_runs, 1) << c.what;
        EXPECT_EQ(first_finished, 1) << c.what;
        EXPECT_EQ(second_runs, 1) << c.what;
    }
}

}  // namespace
