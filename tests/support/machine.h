// The machine for tests: the headless back-end with the run-time and the
// console started, and a runner for a piece of program that may end it.
#pragma once

#include <gtest/gtest.h>

#include "platform/headless/headless.h"

// Starts the machine alone (no viewer): headless back-end, run-time and
// console, for tests of the toolkit and of single commands.
void start_machine(AdapterType adapter = AdapterType::vga, int rows = 25);

// Runs `body` as a piece of program: returns the exit code if it ended the
// program (HeadlessEnd), or `fallthrough` if it returned normally.
template <typename F>
int run_program_part(F body, int fallthrough = 0) {
    try {
        body();
    } catch (const HeadlessEnd& end) {
        return end.code;
    }
    return fallthrough;
}

// Fixture for tests that need the machine started.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override { start_machine(); }
};
