// Headless sessions of the whole program: a runner that starts it through
// its entry on a book with a key script and returns when the program ends or
// the script runs out. The screen is then read back with the headless_*
// functions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/book.h"
#include "tests/support/machine.h"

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
