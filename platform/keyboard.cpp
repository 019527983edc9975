#include "platform/keyboard.h"

// The BIOS keyboard buffer: a ring of key words filled by the host back-end
// and emptied by the console's key read. A key that finds it full is lost.

namespace {

struct KeyboardState {
    uint16_t ring[kKeyboardBufferSize] = {};
    int head = 0;
    int count = 0;
};

KeyboardState keyboard;

}  // namespace

void keyboard_reset() { keyboard = KeyboardState{}; }

bool keyboard_push(uint16_t key) {
    if (keyboard.count == kKeyboardBufferSize) return false;
    keyboard.ring[(keyboard.head + keyboard.count) % kKeyboardBufferSize] = key;
    ++keyboard.count;
    return true;
}

bool keyboard_has_key() { return keyboard.count > 0; }

bool keyboard_full() { return keyboard.count == kKeyboardBufferSize; }

bool keyboard_holds_char(uint8_t c) {
    for (int i = 0; i < keyboard.count; ++i)
        if ((keyboard.ring[(keyboard.head + i) % kKeyboardBufferSize] & 0xFF) == c) return true;
    return false;
}

uint16_t keyboard_take() {
    if (keyboard.count == 0) return 0;
    uint16_t key = keyboard.ring[keyboard.head];
    keyboard.head = (keyboard.head + 1) % kKeyboardBufferSize;
    --keyboard.count;
    return key;
}

void keyboard_flush() {
    keyboard.head = 0;
    keyboard.count = 0;
}
