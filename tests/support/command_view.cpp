#include "tests/support/command_view.h"

#include <vector>

#include "tests/support/book_builder.h"
#include "tests/support/machine.h"
#include "toolkit/toolkit.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

/*
 * The start-up of the viewer as far as the first page, without the section
 * menu, so that a test of one command sees the screen a reader would see
 * before pressing its key, whatever the book's section count. The machine,
 * the toolkit and the view start as the program entry starts them; then the
 * features that the test program links, in the order they registered.
 */

namespace {
std::vector<void (*)()>& feature_starts() {
    static std::vector<void (*)()> starts;
    return starts;
}
}  // namespace

bool command_view_also_starts(std::initializer_list<void (*)()> starts) {
    for (auto start : starts) feature_starts().push_back(start);
    return true;
}

CommandView open_command_view(std::string_view manuscript, AdapterType adapter, int rows, void (*adjust)(BookImage&)) {
    CommandView view;
    view.image = make_book(manuscript);
    if (adjust) adjust(*view.image);
    start_machine(adapter, rows);
    image_use(view.image.get());
    toolkit_start();
    viewer_init();
    for (auto start : feature_starts()) start();
    viewer_prepare();
    draw_status_lines();
    draw_page();
    return view;
}

bool run_with_keys(const std::vector<uint16_t>& keys, void (*body)()) {
    headless_keys(keys);
    return run_program_part(body, 1000) == 1000;
}
