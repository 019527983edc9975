// The terminal back-end: the emulated screen and keyboard on the host's
// terminal, with the control strings of its terminfo description.
#pragma once

#include "platform/host.h"

// The back-end's slots, for host_use.
const HostBackend* terminal_backend();
