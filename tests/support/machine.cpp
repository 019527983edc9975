/*
 * Starts the headless back-end, then the run-time, then the console, in that order.
 */
#include "tests/support/machine.h"

#include "platform/console.h"
#include "platform/runtime.h"

void start_machine(AdapterType adapter, int rows) {
    headless_start(adapter, rows);
    runtime_start();
    console_start();
}
