// The emulated DOS as a whole: one start-up that puts every DOS service of
// the machine (drives, files, the text file, program execution, memory,
// expanded memory, the printer port) back in its power-on state.
#pragma once

// Closes what is open (files, the printer destination) and resets the
// drive table, memory, the expanded-memory driver and the exit code. The
// headless back-end calls it for every new session.
void dos_start();
