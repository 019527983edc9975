#include "shell/entry.h"

#include "image/check.h"
#include "launcher/run.h"
#include "launcher/swap.h"
#include "navigation/menu.h"
#include "output/print_setup.h"
#include "output/printrun.h"
#include "output/sendfile.h"
#include "platform/console.h"
#include "platform/host_memory.h"
#include "platform/printer_device.h"
#include "platform/printer_port.h"
#include "platform/runtime.h"
#include "search/find.h"
#include "toolkit/toolkit.h"
#include "view/view_state.h"
#include "shell/viewer.h"

// The program entry: the run-time starts, the book is checked, the console
// starts, the modules start in their fixed order, then the viewer runs and the program ends with
// code 0 through the exit path, where the exit hooks run in the reverse
// order of their installation. A damaged book is refused with code 1 before
// the console takes the screen.

void start_modules() {
    printer_open();
    toolkit_start();
    viewer_init();
    // Every run starts with no search text, the first menu entry, no file
    // name and the printer options at their start values.
    find_init();
    menu_init();
    sendfile_init();
    printer_init();
    printrun_init();
    run_init();
    swap_init();
    swap_hooks = SwapHooks{prepare_swap, run_swapped, release_swap};
    swap_use_ems(true);
}

// The check reads every byte of the book, which the first screen does not
// need. The book linked into the program is still the file's copy, which
// nothing has written yet, so each area's pages go back as soon as they are
// read, and the screens bring in only the pages they show.
static void give_back_area(const TextBlock& area) { host_memory_release_read(area.bytes, sizeof area.bytes); }

void program_entry() {
    runtime_start();
    if (ImageCheck check = check_image(*book, image_is_linked() ? give_back_area : nullptr);
        check.fault != ImageFault::none)
        runtime_error(1, image_fault_message(check));
    console_start();
    start_modules();
    viewer_main();
    runtime_halt(0);
}
