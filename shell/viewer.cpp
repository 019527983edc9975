#include "shell/viewer.h"

#include "image/book.h"
#include "navigation/menu.h"
#include "shell/keyloop.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

// The viewer's run: the first screen is the section menu for a book of
// several sections, otherwise the title line, the first page and the
// key-help line; then the key loop until the reader quits, and shutdown.

void viewer_main() {
    viewer_start();
    key_loop();
    viewer_shutdown();
}

void viewer_start() {
    viewer_prepare();
    if (book->header.section_count > 1) {
        section_menu_command();
    } else {
        draw_status_lines();
        draw_page();
    }
}
