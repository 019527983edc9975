// Viewer tests without the program entry: the machine and the screen
// modules started as the entry starts them, a bound book made the book in
// use, and the viewer's start-up run on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "image/book.h"
#include "platform/runtime.h"
#include "tests/support/book_builder.h"
#include "tests/support/session.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "shell/entry.h"
#include "view/view_state.h"
#include "shell/viewer.h"

// What start_viewer returns when start-up finished without ending the program.
constexpr int kStartedUp = -100;

struct ViewerRun {
    std::unique_ptr<BookImage> image;
    int code = kStartedUp;
};

// Starts the machine, runs `before` (changes to the image or the machine),
// starts the modules as the program entry does, then viewer_start on the
// image.
inline ViewerRun start_viewer_on(std::unique_ptr<BookImage> image, const SessionOptions& options = {},
                                 const std::function<void(BookImage&)>& before = {}) {
    ViewerRun run;
    run.image = std::move(image);
    start_machine(options.adapter, options.rows);
    image_use(run.image.get());
    if (before) before(*run.image);
    runtime_set_args(options.args);
    start_modules();
    run.code = run_program_part([] { viewer_start(); }, kStartedUp);
    return run;
}

// Binds `manuscript` and starts the viewer on it.
inline ViewerRun start_viewer(std::string_view manuscript, const SessionOptions& options = {},
                              const std::function<void(BookImage&)>& before = {}) {
    return start_viewer_on(make_book(manuscript), options, before);
}

// Characters of `row` from column `from` to column `to`.
inline std::string screen_text(int row, int from, int to) { return headless_row(row).substr(from - 1, to - from + 1); }

// A manuscript of `count` lines "Line 1", "Line 2", ...
inline std::string numbered_lines(int count, std::string_view head = "@title Numbers\n") {
    std::string m(head);
    for (int i = 1; i <= count; ++i) m += "Line " + std::to_string(i) + "\n";
    return m;
}
