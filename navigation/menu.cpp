#include "navigation/menu.h"

#include <string>

#include "image/book.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "search/dialogs.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

/*
 * The section menu. This module owns the highlighted entry (menu_choice),
 * which lives for the whole run, and the layout of the menu on screen,
 * computed afresh each time it opens. The section titles, the banner and
 * the menu style come from the book header; the menu writes two of them
 * back: a style above 3 becomes 1, and for three columns the titles are
 * cut to 22 characters, both for the rest of the run. The screen under the
 * menu is not saved: the caller's view is drawn again afterwards.
 */

static constexpr uint8_t kMaxEntries = 56;
static constexpr uint8_t kThreeColumnWidth = 22;  // 24 between column starts, less 2
static constexpr uint8_t kBannerFore = 14;        // yellow

// Code page 437 shade bytes of the banner bars.
static constexpr char kLightShade = '\xB0';
static constexpr char kMediumShade = '\xB1';
static constexpr char kDarkShade = '\xB2';
static constexpr char kFullBlock = '\xDB';
static constexpr char kUpperHalf = '\xDF';
static constexpr char kLowerHalf = '\xDC';

static const char kPrompt[] = " Select with arrow keys, Enter to accept, Esc to cancel, Q to quit ";

struct MenuState {
    MenuLayout layout;
};

static MenuState menu;
uint8_t menu_choice = 1;

static uint8_t entry_count();
static std::string shade_bar(char middle);
static void cut_titles_for_three_columns();
static void draw_menu(const MenuColours& colours);

void menu_init() {
    menu = MenuState{};
    menu_choice = 1;
}

// The number of entries, held to what the header can carry.
static uint8_t entry_count() {
    uint8_t n = book->header.section_count;
    return n > kMaxEntries ? kMaxEntries : n;
}

MenuLayout compute_menu_layout(uint8_t count, uint8_t title_width) {
    MenuLayout l;
    int h = title_width / 2;
    int n = count;
    if (n <= 16) {
        l.columns = 1;
        l.col_x[0] = static_cast<uint8_t>(41 - h);
        int base = 14 - n / 2;
        if (n < 9) base -= 1;
        if (n == 16) base += 1;
        l.row_base = static_cast<uint8_t>(base);
        l.count_1 = count;
        l.count_12 = count;
    } else if (n <= 32) {
        l.columns = 2;
        l.count_1 = static_cast<uint8_t>(n / 2 + n % 2);
        l.count_12 = count;
        l.col_x[0] = static_cast<uint8_t>(21 - h);
        l.col_x[1] = static_cast<uint8_t>(61 - h);
        l.row_base = static_cast<uint8_t>(14 - l.count_1 / 2 + (n > 30 ? 1 : 0));
    } else {
        l.columns = 3;
        int c1 = n / 3 + (n % 3 != 0 ? 1 : 0);
        int rest = n - c1;
        int c2 = rest / 2 + rest % 2;
        l.count_1 = static_cast<uint8_t>(c1);
        l.count_12 = static_cast<uint8_t>(c1 + c2);
        l.col_x[0] = static_cast<uint8_t>(17 - h);
        l.col_x[1] = static_cast<uint8_t>(41 - h);
        l.col_x[2] = static_cast<uint8_t>(65 - h);
        l.row_base = static_cast<uint8_t>(14 - c1 / 2);
    }
    return l;
}

const MenuLayout& menu_layout() { return menu.layout; }

// Colour table of the menu styles. Style 0, for which the book format
// defines no colours, shows as style 1, the binder's default, without
// changing the header.
MenuColours choose_menu_colours(bool colour_display, uint8_t& menu_style) {
    if (!colour_display) return MenuColours{15, 0, 0x70, 7};
    if (menu_style > 3) menu_style = 1;
    switch (menu_style) {
        case 2:
            return MenuColours{7, 0, 0x30, 7};
        case 3:
            return MenuColours{15, 4, 0x70, 15};
        default:
            return MenuColours{15, 1, 0x30, 15};
    }
}

uint8_t menu_move(const MenuLayout& l, uint8_t count, uint8_t k, uint8_t scan) {
    int n = count;
    int c1 = l.count_1;
    int c12 = l.count_12;
    int next = k;
    switch (scan) {
        case kScanUp:
            next = k > 1 ? k - 1 : n;
            break;
        case kScanDown:
            next = k < n ? k + 1 : 1;
            break;
        case kScanHome:
            next = 1;
            break;
        case kScanEnd:
            next = n;
            break;
        case kScanLeft:
        case kScanRight:
            if (l.columns == 2) {
                next = k > c1 ? k - c1 : k + c1;
            } else if (l.columns == 3) {
                bool right = scan == kScanRight;
                if (k <= c1)
                    next = right ? k + c1 : k + c12;
                else if (k <= c12)
                    next = right ? k + (c12 - c1) : k - c1;
                else
                    next = right ? k - c12 : k - (c12 - c1);
            }
            if (next > n) next = n;
            break;
        default:
            break;
    }
    if (next < 1) next = 1;
    return static_cast<uint8_t>(next);
}

MenuPosition layout_position(const MenuLayout& l, uint8_t k) {
    MenuPosition p;
    if (k <= l.count_1) {
        p.col = l.col_x[0];
        p.row = static_cast<uint8_t>(l.row_base + k);
    } else if (l.columns == 2 || k <= l.count_12) {
        p.col = l.col_x[1];
        p.row = static_cast<uint8_t>(l.row_base + k - l.count_1);
    } else {
        p.col = l.col_x[2];
        p.row = static_cast<uint8_t>(l.row_base + k - l.count_12);
    }
    return p;
}

MenuPosition entry_position(uint8_t k) { return layout_position(menu.layout, k); }

void draw_entry(uint8_t k, uint8_t attr) {
    if (k < 1 || k > kMaxEntries) return;
    MenuPosition p = entry_position(k);
    put_text(p.col, p.row, attr, book->header.section_titles[k - 1].view());
}

// The three-column cut: no title may be wider than the distance between
// two column starts allows; the cut stays for the rest of the run.
static void cut_titles_for_three_columns() {
    bool cut = section_title_width > kThreeColumnWidth;
    for (uint8_t i = 0; i < entry_count(); ++i) {
        PString<40>& title = book->header.section_titles[i];
        if (title.length > kThreeColumnWidth) {
            title.length = kThreeColumnWidth;
            cut = true;
        }
    }
    if (cut) section_title_width = kThreeColumnWidth;
}

// A banner bar: left shade, 41 middle characters, right shade; 80 in all.
// The light shade runs eleven bytes on the left and ten on the right.
static std::string shade_bar(char middle) {
    std::string bar;
    bar.append(11, kLightShade).append(5, kMediumShade).append(3, kDarkShade).append(1, kFullBlock);
    bar.append(41, middle);
    bar.append(1, kFullBlock).append(3, kDarkShade).append(5, kMediumShade).append(10, kLightShade);
    return bar;
}

static void draw_menu(const MenuColours& c) {
    const BookHeader& h = book->header;
    draw_frame(1, 1, 80, screen_rows, c.fore, c.back, kFrameSingle);
    uint8_t banners = h.banner_count > 3 ? 3 : h.banner_count;
    if (banners > 0) {
        uint8_t shade = make_attr(c.shade_fore, c.back);
        put_text(1, 1, shade, shade_bar(kUpperHalf));
        for (uint8_t k = 1; k <= banners; ++k) {
            put_text(1, static_cast<uint8_t>(k + 1), shade, shade_bar(' '));
            show_centred(1, 80, static_cast<uint8_t>(k + 1), kBannerFore, c.back, h.banner_lines[k - 1].view());
        }
        put_text(1, static_cast<uint8_t>(banners + 2), shade, shade_bar(kLowerHalf));
    }
    uint8_t normal = make_attr(c.fore, c.back);
    for (uint8_t k = 1; k <= entry_count(); ++k) draw_entry(k, normal);
    draw_entry(menu_choice, c.bar_attr);
    console_attr = normal;
    write_centred(1, 80, screen_rows, console_attr, kPrompt);
}

void choose_section(const MenuColours& colours) {
    uint8_t n = entry_count();
    menu.layout = compute_menu_layout(n, section_title_width);
    if (menu.layout.columns == 3) {
        cut_titles_for_three_columns();
        menu.layout = compute_menu_layout(n, section_title_width);
    }
    draw_menu(colours);

    uint8_t normal = make_attr(colours.fore, colours.back);
    KeyCode key = 0;
    for (;;) {
        while (!await_key()) {
            if (!take_screen_size()) continue;
            fill_rect(1, 1, 80, screen_rows, colours.fore, colours.back, ' ');
            draw_menu(colours);
        }
        key = upper_key(read_key());
        draw_entry(menu_choice, normal);
        if (ExtendedKey) menu_choice = menu_move(menu.layout, n, menu_choice, key);
        draw_entry(menu_choice, colours.bar_attr);
        if (ExtendedKey) continue;
        if (key == kKeyEnter || key == kKeyEsc || key == 'Q') break;
    }

    if (key == 'Q') {
        viewer_shutdown();
        runtime_halt(0);
    }
    prompt_exit_key = key == kKeyEsc ? kKeyEsc : 0;
    hide_cursor();
}

void section_menu_command() {
    set_bright_background(adapter_kind);
    MenuColours colours = choose_menu_colours(is_colour_display(), book->header.menu_style);
    fill_rect(1, 1, 80, screen_rows, colours.fore, colours.back, ' ');
    choose_section(colours);
    if (prompt_exit_key != kKeyEsc && menu_choice >= 1 && menu_choice <= kMaxEntries) {
        top_line = book->header.section_starts[menu_choice - 1];
        lines_above = static_cast<uint16_t>(top_line - 1);
    }
    draw_status_lines();
    draw_page();
}
