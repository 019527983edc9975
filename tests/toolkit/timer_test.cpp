// The tick timer: channel 0 in rate-generator mode while the program runs,
// back in square-wave mode with the standard count after every end that goes
// through the exit path, with the exit chain passed on.
#include "toolkit/timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"
#include "toolkit/keys.h"

namespace {

std::vector<int> hook_calls;

void earlier_hook() { hook_calls.push_back(static_cast<int>(pit_channel0_mode())); }

class TimerTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        hook_calls.clear();
    }
};

TEST_F(TimerTest, RunsAsRateGeneratorAtTheStandardRate) {
    EXPECT_EQ(pit_channel0_mode(), 3);
    timer_init();
    EXPECT_EQ(pit_channel0_mode(), 2);
    EXPECT_EQ(pit_channel0_count(), 65536u);
    EXPECT_EQ(exit_proc, &timer_exit_hook);
}

TEST_F(TimerTest, NormalEndRestoresSquareWaveAndPassesTheChainOn) {
    exit_proc = earlier_hook;
    timer_init();
    int code = run_program_part([] { runtime_halt(0); }, 1000);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(pit_channel0_mode(), 3);
    EXPECT_EQ(pit_channel0_count(), 65536u);
    // The hook installed before the timer's runs after it.
    ASSERT_EQ(hook_calls.size(), 1u);
    EXPECT_EQ(hook_calls[0], 3);
    EXPECT_EQ(exit_proc, nullptr);
}

TEST_F(TimerTest, CtrlBreakWhileWaitingForAKeyRestoresSquareWave) {
    exit_proc = earlier_hook;
    timer_init();
    init_keys();
    runtime_raise_break();
    int code = run_program_part([] { read_key(); }, 1000);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(pit_channel0_mode(), 3);
    EXPECT_EQ(pit_channel0_count(), 65536u);
    EXPECT_EQ(hook_calls.size(), 1u);
}

TEST_F(TimerTest, RunTimeErrorRestoresSquareWave) {
    timer_init();
    int code = run_program_part([] { runtime_error(203, "Heap overflow error"); }, 1000);
    EXPECT_EQ(code, 203);
    EXPECT_EQ(pit_channel0_mode(), 3);
    EXPECT_EQ(pit_channel0_count(), 65536u);
}

TEST_F(TimerTest, EmergencyEndBypassesTheHook) {
    timer_init();
    int code = run_program_part([] { dos_terminate(253); }, 1000);
    EXPECT_EQ(code, 253);
    EXPECT_EQ(pit_channel0_mode(), 2);
}

}  // namespace
