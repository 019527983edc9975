#include "toolkit/timer.h"

#include <atomic>
#include <cstdint>

#include "platform/ports.h"
#include "platform/runtime.h"

// The timer module owns the exit procedure it displaced at start-up, put
// back by its hook so that the chain of exit hooks goes on. The hardware is
// the 8253/8254 interval timer: control port 43h, channel 0 data port 40h.

static ExitProc saved_exit_proc = nullptr;

static void io_delay();
static void program_channel0(uint8_t control);

// Control bytes for channel 0: bits 7-6 channel 0, bits 5-4 low byte then
// high byte, bits 3-1 the mode, bit 0 binary counting.
constexpr uint8_t kRateGenerator = 0x34;  // mode 2
constexpr uint8_t kSquareWave = 0x36;     // mode 3, the BIOS default

constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kTimerChannel0Port = 0x40;

// The pause between two writes to the timer: on the PC a jump to the next
// instruction; here a barrier keeps the writes apart and in order.
static void io_delay() { std::atomic_signal_fence(std::memory_order_seq_cst); }

// Writes the control byte and then the count 0 (meaning 65536), low byte
// first, so the tick rate stays the standard 18.2 per second.
static void program_channel0(uint8_t control) {
    port_out(kTimerControlPort, control);
    io_delay();
    port_out(kTimerChannel0Port, 0x00);
    io_delay();
    port_out(kTimerChannel0Port, 0x00);
}

void timer_init() {
    saved_exit_proc = exit_proc;
    exit_proc = timer_exit_hook;
    program_channel0(kRateGenerator);
}

void timer_exit_hook() {
    exit_proc = saved_exit_proc;
    program_channel0(kSquareWave);
}
