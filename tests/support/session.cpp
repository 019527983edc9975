/*
 * Runs the whole program headless through its entry. The book is copied into a file-level holder
 * that outlives the run, so a test can read back what the viewer changed without touching its own
 * image.
 */
#include "tests/support/session.h"

#include <memory>

#include "platform/runtime.h"
#include "shell/entry.h"

namespace {
std::unique_ptr<BookImage> current_book;
}

BookImage& session_book() {
    if (!current_book) current_book = std::make_unique<BookImage>();
    return *current_book;
}

int run_viewer(const BookImage& image, const std::vector<uint16_t>& keys, const SessionOptions& options) {
    headless_start(options.adapter, options.rows);
    runtime_set_args(options.args);
    headless_keys(keys);
    session_book() = image;
    image_use(&session_book());
    if (options.before_entry) options.before_entry();
    return run_program_part([] { program_entry(); });
}
