// The section menu: the book's table of contents over the whole screen, in
// one, two or three columns under an optional banner, with a highlight bar
// the reader moves to choose the section the view jumps to.
#pragma once

#include <cstdint>

// Where the entries lie, computed each time the menu opens. Entry i of a
// column (counting from 1) is on row row_base + i.
struct MenuLayout {
    uint8_t columns = 1;           // 1, 2 or 3
    uint8_t col_x[3] = {0, 0, 0};  // first screen column of each column's entries
    uint8_t row_base = 0;
    uint8_t count_1 = 0;   // entries in column 1
    uint8_t count_12 = 0;  // entries in columns 1 and 2 (three columns)
};

// The menu's colours, from the display and the book's menu style.
struct MenuColours {
    uint8_t fore = 15;
    uint8_t back = 1;         // screen, frame, prompt and entries
    uint8_t bar_attr = 0x30;  // the highlighted entry
    uint8_t shade_fore = 15;  // the banner bars, drawn on back
};

// A screen position, 1-based.
struct MenuPosition {
    uint8_t col = 1;
    uint8_t row = 1;
};

// The highlighted entry, 1 to section_count; where the next menu opens.
extern uint8_t menu_choice;

// The module's start-up: the highlight back on entry 1.
void menu_init();

// The layout for `count` entries of `title_width` characters, without the
// three-column cut of the titles.
MenuLayout compute_menu_layout(uint8_t count, uint8_t title_width);
// The layout of the last menu opened.
const MenuLayout& menu_layout();
// The colours for a colour or monochrome display and a menu style; a style
// above 3 on a colour display is replaced by 1 in `menu_style`.
MenuColours choose_menu_colours(bool colour_display, uint8_t& menu_style);
// The entry reached from entry k by the extended key `scan` (Up, Down, Home,
// End, Left, Right) among `count` entries laid out by `layout`; k for any
// other key.
uint8_t menu_move(const MenuLayout& layout, uint8_t count, uint8_t k, uint8_t scan);

// The screen column and row of entry k under `layout`.
MenuPosition layout_position(const MenuLayout& layout, uint8_t k);
// The screen column and row of entry k under the current layout.
MenuPosition entry_position(uint8_t k);
// Writes title k at the position of entry k in attr.
void draw_entry(uint8_t k, uint8_t attr);

// Lays out and draws the menu and runs its keys; leaves the last highlighted
// entry in menu_choice and 1Bh (Esc) or 0 (chosen) in prompt_exit_key. Q
// ends the program.
void choose_section(const MenuColours& colours);
// Shows the menu, moves the view to the chosen section, then redraws the
// status lines and the page.
void section_menu_command();
