#include "tests/support/command_view.h"

#include <vector>

#include "tests/support/book_builder.h"
#include "tests/support/session.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "viewer/page.h"
#include "viewer/status.h"
#include "viewer/viewer.h"

/*
 * The start-up of the viewer as far as the first page, without the section
 * menu, so that a test of one command sees the screen a reader would see
 * before pressing its key, whatever the book's section count.
 */

CommandView open_command_view(std::string_view manuscript, AdapterType adapter, int rows, void (*adjust)(BookImage&)) {
    CommandView view;
    view.image = make_book(manuscript);
    if (adjust) adjust(*view.image);
    start_machine(adapter, rows);
    image_use(view.image.get());
    screen_init();
    region_init();
    init_keys();
    viewer_init();
    viewer_prepare();
    draw_status_lines();
    draw_page();
    return view;
}

bool run_with_keys(const std::vector<uint16_t>& keys, void (*body)()) {
    headless_keys(keys);
    return run_program_part(body, 1000) == 1000;
}
