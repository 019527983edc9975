// Headless sessions for tests: the machine with the headless back-end, and a
// runner that starts the whole viewer on a book with a key script and
// returns when the program ends or the script runs out. The screen is then
// read back with the headless_* functions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/book.h"
#include "platform/headless.h"

struct SessionOptions {
    AdapterType adapter = AdapterType::vga;
    int rows = 25;
    std::vector<std::string> args;  // command-line parameters
    // Runs after the machine is reset and before the program starts: the
    // place to configure drives, expanded memory or failures for a test.
    std::function<void()> before_entry;
};

// Runs the viewer on a private copy of `image` with the key script; returns
// the exit code, kScriptExhausted when the script ran out first.
int run_viewer(const BookImage& image, const std::vector<uint16_t>& keys, const SessionOptions& options = {});

// The copy of the book the last session ran on, with the header fields the
// viewer changed in memory.
BookImage& session_book();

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
