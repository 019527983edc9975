// The information screen: the book's lines about itself in a framed panel
// over the middle of the page, until the reader presses a key.
#pragma once

// Shows the information lines, waits for one key and puts back the screen
// and the cursor as they were.
void show_info_screen();
