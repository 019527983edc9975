// The program entry: starts the modules in their fixed order, fills the swap
// hooks, runs the viewer and ends through the exit path with code 0.
#pragma once

// The modules' start-up once the machine runs (the run-time and the console
// started), in the one fixed order: the printer device, the toolkit (screen
// output, regions and cursor, key reader, tick timer), the view, the
// features' state (find, the section menu, send to file, print set-up and
// run, the program run), the swap module; then the swap hooks filled and
// expanded memory allowed. The test fixtures that start the viewer call
// this same list.
void start_modules();

// Runs the whole program on the machine as set up by the caller (the
// terminal back-end in octavo, the headless one in tests). Does not return.
[[noreturn]] void program_entry();
