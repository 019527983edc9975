#include "viewer/entry.h"

#include "platform/console.h"
#include "platform/runtime.h"

// The program entry: the modules start in a fixed order (the run-time, the
// console, the printer device, screen output, regions and cursor, the key
// reader, the tick timer, the viewer, the swap module), then the viewer runs
// and the program ends with code 0 through the exit path.

void program_entry() {
    runtime_start();
    console_start();
    runtime_halt(0);
}
