#include "view/view_state.h"

#include <string>

#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"

// The view state: the line on top, the sideways shift, the screen's rows
// and adapter kind, the margin text, the common width of the section titles
// and the console attribute to give back at the end. Start-up fills it from
// the book header and clears the screen; shutdown gives the display back as
// the reader's prompt had it.

uint16_t line_count = 0;
LineNumber top_line = 1;
uint16_t lines_above = 0;
uint8_t h_offset = 0;
uint8_t screen_rows = 25;
String80 margin_text = {};
uint8_t section_title_width = 0;
uint8_t adapter_kind = kAdapterEgaVga;
uint8_t saved_attr = 0x07;
uint8_t last_key = 0;

static constexpr uint8_t kTextModeColour80 = 3;
static constexpr uint8_t kLastTextMode = 7;

// The screen is given back first so that the message lands on a usable
// terminal: blinking on, cursor shown, cleared in the prompt's colours.
[[noreturn]] static void refuse_colour_number() {
    viewer_shutdown();
    console_newline();
    console_write("Valid colours 0.." + std::to_string(kLastColourScheme));
    console_newline();
    runtime_halt(0);
}

void viewer_init() {
    set_size_follower(follow_screen_size);
    line_count = 0;
    top_line = 1;
    lines_above = 0;
    h_offset = 0;
    screen_rows = 25;
    margin_text.clear();
    section_title_width = 0;
    adapter_kind = kAdapterEgaVga;
    saved_attr = 0x07;
    last_key = 0;
}

void viewer_prepare() {
    saved_attr = console_attr;
    setup_screen();
    select_area(1);
    if (!init_colours()) refuse_colour_number();
    saved_attr = console_attr;

    line_count = book->header.line_count;
    h_offset = 0;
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

    top_line = 1;
    lines_above = 0;
    margin_text.clear();
    for (int i = 0; i < book->header.left_margin && i < 80; ++i) margin_text.push(' ');
    pad_section_titles();
}

// Graphics modes (above 7) become 80 x 25 colour text; text modes stay.
void setup_screen() {
    if (query_video_mode() > kLastTextMode) {
        CpuRegs r;
        r.ax = kTextModeColour80;
        bios_video(r);
    }
    screen_rows = console_screen_rows();
    if (!is_colour_display())
        adapter_kind = kAdapterMono;
    else if (has_ega_or_vga())
        adapter_kind = kAdapterEgaVga;
    else
        adapter_kind = kAdapterCga;
    set_bright_background(adapter_kind);
    hide_cursor();
}

bool take_screen_size() {
    if (!console_size_changed()) return false;
    console_take_size();
    setup_screen();
    return true;
}

bool follow_screen_size() {
    if (!take_screen_size()) return false;
    const uint8_t attr = console_attr;
    use_text_attr();
    draw_status_lines();
    draw_page();
    console_attr = attr;
    return true;
}

void viewer_shutdown() {
    set_blinking(adapter_kind);
    show_cursor();
    console_attr = saved_attr;
    console_clear();
}
