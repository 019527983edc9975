#include "navigation/info.h"

#include "image/book.h"
#include "platform/console.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/status.h"
#include "view/view_state.h"

/*
 * The information screen. It keeps no state: the panel is one window of
 * the region module's stack, opened here and closed again before the
 * command returns, so whatever lay under it (and the cursor) comes back
 * without a redraw. The lines are the header's info_lines. When the
 * terminal changes size meanwhile, the panel is closed, the page drawn at
 * the new size and the panel opened again over it.
 */

static constexpr uint8_t kMaxInfoLines = 10;

static void open_info_panel() {
    bool colour = is_colour_display();
    uint8_t fore = colour ? 15 : 7;
    uint8_t back = colour ? 1 : 0;
    open_window(8, 6, 72, 20, fore, back, kFrameSingle);
    console_attr = make_attr(fore, back);
    const BookHeader& h = book->header;
    uint8_t count = h.info_count > kMaxInfoLines ? kMaxInfoLines : h.info_count;
    for (uint8_t i = 1; i <= count; ++i)
        show_centred(10, 70, static_cast<uint8_t>(7 + i), fore, back, h.info_lines[i - 1].view());
}

void show_info_screen() {
    open_info_panel();
    while (!await_key()) {
        close_window();
        use_text_attr();
        follow_screen_size();
        open_info_panel();
    }
    read_key();
    close_window();
    use_text_attr();
}
