// The viewer's colours: the attribute variables of the text rows, the
// highlight, the title and key-help lines, the dialogs and the found text;
// the 19 colour schemes; and the colour number of the command line.
#pragma once

#include <cstdint>

using ColourScheme = uint8_t;

constexpr ColourScheme kLastColourScheme = 18;

extern uint8_t text_attr;       // text rows, margin, blank rows
extern uint8_t highlight_attr;  // text after a highlight-on byte
extern uint8_t status_attr;     // the title and key-help lines
extern uint8_t dialog_attr;     // bottom-row dialogs and messages
extern uint8_t find_attr;       // the text a search found
extern uint8_t draw_attr;       // the next character of a text row; scratch

// Sets text_attr, highlight_attr and status_attr from the scheme table; a
// scheme above 18 gives scheme 18. Draws nothing.
void apply_colour_scheme(ColourScheme scheme);
// dialog_attr for a colour display, from the book's colour_scheme.
void set_dialog_attr();
// The start-up colours: the book's scheme (0 on monochrome) or the number
// on the command line. False, with the book's colours set, when the number
// is not one of 0..18: the caller refuses it.
bool init_colours();
