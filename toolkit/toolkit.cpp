/*
 * Starts screen output, regions, the key reader and the tick timer, in that order.
 */
#include "toolkit/toolkit.h"

#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "toolkit/timer.h"

void toolkit_start() {
    screen_init();
    region_init();
    init_keys();
    timer_init();
}
