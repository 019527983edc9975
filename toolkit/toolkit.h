// The toolkit's start-up: its modules in their fixed order (screen output,
// regions and cursor, the key reader, the tick timer), for the program entry
// and for tests that start the machine and the toolkit alone.
#pragma once

void toolkit_start();
