// The Windows console back-end: the emulated screen in a screen buffer of
// the program's own, drawn as characters and attributes with the PC's
// glyphs, and the console's key events as BIOS key words. It works through
// a ConsoleApi, so that tests can drive it without Windows.
#pragma once

#include <cstdint>

#include "platform/console/wincon_api.h"
#include "platform/host.h"

// The back-end's slots, on `api` (which must outlive the program's use).
const HostBackend* wincon_backend(const ConsoleApi* api);

// The BIOS key word a key-down event stands for; 0 for a key that gives
// none (a shift key alone, a key the PC does not have).
uint16_t wincon_key_word(const ConsoleKey& key);
