// The program entry: starts the modules in their fixed order, fills the swap
// hooks, runs the viewer and ends through the exit path with code 0.
#pragma once

// Runs the whole program on the machine as set up by the caller (the
// terminal back-end in octavo, the headless one in tests). Does not return.
[[noreturn]] void program_entry();
