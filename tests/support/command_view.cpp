#include "tests/support/command_view.h"

#include <vector>

#include "navigation/menu.h"
#include "platform/console.h"
#include "search/find.h"
#include "tests/support/book_builder.h"
#include "tests/support/session.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "viewer/colours.h"
#include "viewer/page.h"
#include "viewer/status.h"
#include "viewer/viewer.h"

/*
 * The start-up of the viewer as far as the first page, done step by step so
 * that a test of one command sees the screen a reader would see before
 * pressing its key, whatever the book's section count.
 */

CommandView open_command_view(std::string_view manuscript, AdapterType adapter, int rows,
                              void (*adjust)(BookImage&)) {
    CommandView view;
    view.image = make_book(manuscript);
    if (adjust) adjust(*view.image);
    start_machine(adapter, rows);
    image_use(view.image.get());
    screen_init();
    region_init();
    init_keys();
    viewer_init();
    find_init();
    menu_init();
    setup_screen();
    init_colours();
    line_count = book->header.line_count;
    use_text_attr();
    if (is_colour_display()) {
        find_attr = 0x30;
        set_dialog_attr();
    } else {
        find_attr = 0x70;
        dialog_attr = 0x0F;
    }
    fill_rect(1, 1, 80, screen_rows, 7, 0, ' ');
    hide_cursor();
    margin_text.clear();
    for (int i = 0; i < book->header.left_margin && i < 80; ++i) margin_text.push(' ');
    pad_section_titles();
    draw_status_lines();
    draw_page();
    return view;
}

bool run_with_keys(const std::vector<uint16_t>& keys, void (*body)()) {
    headless_keys(keys);
    return run_program_part(body, 1000) == 1000;
}
