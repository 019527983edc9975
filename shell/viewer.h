// The viewer's run: start-up with the first screen (the section menu for a
// book of several sections), the key loop, shutdown.
#pragma once

// Start-up, the key loop until the reader quits, shutdown.
void viewer_main();
// Sets up the screen and the view state and shows the first screen; ends
// the program on a wrong colour number on the command line.
void viewer_start();
