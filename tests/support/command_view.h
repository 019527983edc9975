// A view ready for one command: the machine started, a book in use and the
// viewer's state and first page set up as start-up leaves them, without the
// section menu that start-up may open and without the key loop. Tests of
// single commands (menu, information screen, find) call the command on it.
#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "image/book.h"
#include "platform/headless/headless.h"

struct CommandView {
    std::unique_ptr<BookImage> image;
};

// Binds `manuscript`, makes it the book in use and draws its first page.
// `adjust` may change the bound image before anything reads it.
CommandView open_command_view(std::string_view manuscript, AdapterType adapter = AdapterType::vga, int rows = 25,
                              void (*adjust)(BookImage&) = nullptr);

// The start-ups of the features a test program links (find, the section
// menu, the output commands, the program run), in the program entry's
// order; every command view runs them after the view's. A test program
// registers them once, from a static initialiser; always true.
bool command_view_also_starts(std::initializer_list<void (*)()> starts);

// Runs `body` with `keys` in the script; true when it returned, false when
// it ended the program or waited past the end of the script.
bool run_with_keys(const std::vector<uint16_t>& keys, void (*body)());
