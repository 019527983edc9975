// The tick timer: channel 0 of the interval timer runs as a rate generator
// while the viewer runs and goes back to the BIOS square wave when the
// program ends through its exit path. The tick rate itself never changes.
#pragma once

// Start-up: installs the exit hook and puts channel 0 into mode 2 with the
// standard count of 65536.
void timer_init();

// Exit hook: passes the chain on and puts channel 0 back into mode 3 with
// the count 65536.
void timer_exit_hook();
