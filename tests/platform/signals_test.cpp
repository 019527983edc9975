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

}  // namespace
