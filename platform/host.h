// The host back-end behind the emulated machine: the terminal (terminfo),
// the Windows console, or the headless one used by tests. The console and keyboard services call
// these slots; nothing above the platform layer sees them.
#pragma once

#include <cstdint>

struct HostBackend {
    // Take over the host display; called by the console's start-up.
    void (*open)();
    // Give the host display back as it was; idempotent.
    void (*close)();
    // Bring the host display up to date with video memory and the cursor.
    void (*present)();
    // Move the keys the host has into the keyboard buffer. Waits up to
    // timeout_ms (-1: until a key or a signal arrives, 0: no wait).
    void (*pump_keys)(int timeout_ms);
    // Wait the given time (a virtual clock in the headless back-end).
    void (*delay_ms)(uint32_t ms);
    // Milliseconds on a clock that only goes forward (in the headless
    // back-end the virtual clock of delay_ms).
    uint64_t (*clock_ms)();
    // Sound the bell.
    void (*bell)();
    // Leave the display to a child program, showing the emulated screen as
    // it stands; take the keys back afterwards. What the child left stays
    // in view, with the program's later writes drawn over it, until the
    // next key brings the program's own display back.
    void (*suspend)();
    void (*resume)();
};

// Chooses the back-end. Using the machine before one is chosen is a fault:
// host() then stops the program with a message.
void host_use(const HostBackend* backend);
const HostBackend& host();

// The display back-end of the host the program is built for: the terminal
// or the Windows console, whichever display library the program links.
const HostBackend* display_backend();
