// The BIOS keyboard buffer: 16-bit key words, the scan code in the high
// byte and the character code in the low byte (0 for an extended key). The
// host back-end fills it; the console services empty it.
#pragma once

#include <cstdint>

constexpr int kKeyboardBufferSize = 128;

// Key words for tests and back-ends.
constexpr uint16_t key_char(uint8_t c, uint8_t scan = 0) { return static_cast<uint16_t>(scan << 8 | c); }
constexpr uint16_t key_extended(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

void keyboard_reset();
// Adds a key; false when the buffer is full (the key is lost, as on a PC).
bool keyboard_push(uint16_t key);
bool keyboard_has_key();
// True when another key would be lost; back-ends leave keys with the host then.
bool keyboard_full();
// True when a key with character code c waits anywhere in the buffer.
bool keyboard_holds_char(uint8_t c);
uint16_t keyboard_take();
void keyboard_flush();
