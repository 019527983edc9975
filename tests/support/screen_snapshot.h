// The whole emulated screen and cursor at one moment, for tests that check
// that something (a window, a panel, a command) puts everything back.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/region.h"

struct ScreenSnapshot {
    std::vector<uint8_t> chars, attrs;  // every cell of every row, row by row
    CursorState cursor;
    bool hidden = false;
};

// Characters, attributes, cursor position and shape of the screen now.
ScreenSnapshot take_screen_snapshot();

// Expects two snapshots to be the same in every cell and in the cursor.
void expect_same_screen(const ScreenSnapshot& a, const ScreenSnapshot& b);
