// The headless back-end: keys come from a script, delays run on a virtual
// clock, and the emulated screen is read back by the tests. When the script
// runs out while the program waits for a key, the screen is left as it was
// and the program ends through the exit path with kScriptExhausted.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/video.h"

constexpr int kScriptExhausted = -1;

// Thrown by the headless process end so that a session returns to its
// runner; carries the exit code.
struct HeadlessEnd {
    int code;
};

// Resets the machine for a new session: video (adapter, rows), ports,
// keyboard, clock, exit chain; makes the headless back-end the host.
void headless_start(AdapterType adapter = AdapterType::vga, int rows = 25);

// The back-end's slots, for host_use.
const HostBackend* headless_backend();

// Puts keys straight into the keyboard buffer, as if typed while the program
// was busy: a key test sees them at once.
void headless_type_ahead(std::initializer_list<uint16_t> keys);

// Appends key words (see keyboard.h) to the script.
void headless_keys(std::initializer_list<uint16_t> keys);
void headless_keys(const std::vector<uint16_t>& keys);
// Appends one key word per byte of text (plain characters).
void headless_type(const std::string& text);
// Appends a resize to the script: when the program next waits for a key,
// the display offers `rows` rows instead (no key is delivered then).
void headless_resize(int rows);
// Keys still in the script.
std::size_t headless_keys_left();

// The virtual clock: milliseconds spent in delays so far.
uint64_t headless_clock_ms();
int headless_bell_count();
// Number of times the program waited for a key with none in the buffer.
int headless_idle_waits();

// Screen read-back, 1-based columns and rows of the emulated text screen.
uint8_t headless_char(int column, int row);
uint8_t headless_attr(int column, int row);
// The 80 character bytes of a row.
std::string headless_row(int row);
// The whole screen as rows of text joined by '\n', bytes 00h-1Fh and from 7Fh
// shown as '.', for failure messages.
std::string headless_dump();
