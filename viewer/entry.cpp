#include "viewer/entry.h"

#include "image/check.h"
#include "launcher/run.h"
#include "launcher/swap.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "platform/runtime.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "toolkit/timer.h"
#include "viewer/viewer.h"

// The program entry: the modules start in a fixed order (the run-time, the
// console, the printer device, screen output, regions and cursor, the key
// reader, the tick timer, the viewer, the program run's state, the swap
// module), the swap hooks are filled and expanded memory allowed, then the
// viewer runs and the program ends with code 0 through the exit path, where
// the exit hooks run in the reverse order of their installation. A damaged
// book is refused with code 1 before the console takes the screen.

void program_entry() {
    runtime_start();
    if (ImageCheck check = check_image(*book); check.fault != ImageFault::none)
        runtime_error(1, image_fault_message(check));
    console_start();
    printer_open();
    screen_init();
    region_init();
    init_keys();
    timer_init();
    viewer_init();
    run_init();
    swap_init();
    swap_hooks = SwapHooks{prepare_swap, run_swapped, release_swap};
    swap_use_ems(true);
    viewer_main();
    runtime_halt(0);
}
