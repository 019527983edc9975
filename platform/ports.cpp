#include "platform/ports.h"

#include "platform/video.h"

// The I/O ports the program touches. The CRT status port cycles through a
// pattern of display, horizontal blank and vertical retrace phases as the
// reads go by, so a retrace wait written for the hardware ends after a few
// reads. The CGA mode register's bit 5 is the blink control. The interval
// timer keeps channel 0's mode and count as ports 43h and 40h program them.

namespace {

// Timer control byte fields (port 43h).
constexpr uint8_t kChannelMask = 0xC0;
constexpr uint8_t kAccessMask = 0x30;  // 30h: low byte, then high byte
constexpr uint8_t kModeMask = 0x0E;

struct PortState {
    uint32_t status_reads = 0;
    uint8_t cga_mode = 0x29;
    bool interrupts_enabled = true;
    uint8_t pit_mode = 3;
    uint32_t pit_count = 65536;
    uint8_t pit_access = 3;
    bool pit_expect_high = false;
    uint8_t pit_low = 0;
};

PortState ports;

uint8_t crt_status() {
    uint32_t n = ports.status_reads++;
    uint8_t status = 0;
    if (n % 8 >= 6) status |= kCrtDisplayDisabled;  // horizontal blank
    if (n % 200 >= 190) status |= kCrtVerticalRetrace | kCrtDisplayDisabled;
    return status;
}

void pit_control(uint8_t value) {
    if ((value & kChannelMask) != 0) return;  // only channel 0 is modelled
    uint8_t access = (value & kAccessMask) >> 4;
    if (access == 0) return;  // counter latch command
    uint8_t mode = (value & kModeMask) >> 1;
    if (mode >= 6) mode -= 4;  // 6 and 7 alias 2 and 3
    ports.pit_mode = mode;
    ports.pit_access = access;
    ports.pit_expect_high = false;
}

void pit_data(uint8_t value) {
    auto set_count = [](uint32_t count) { ports.pit_count = count == 0 ? 65536 : count; };
    switch (ports.pit_access) {
        case 1:
            set_count(value);
            break;
        case 2:
            set_count(static_cast<uint32_t>(value) << 8);
            break;
        default:
            if (!ports.pit_expect_high) {
                ports.pit_low = value;
                ports.pit_expect_high = true;
            } else {
                set_count(static_cast<uint32_t>(value) << 8 | ports.pit_low);
                ports.pit_expect_high = false;
            }
            break;
    }
}

}  // namespace

uint8_t port_in(uint16_t port) {
    switch (port) {
        case kCrtStatusPort:
        case kMonoStatusPort:
            return crt_status();
        case kCgaModePort:
            return ports.cga_mode;
        case 0x40:
            return static_cast<uint8_t>(ports.pit_count & 0xFF);
        default:
            return 0xFF;
    }
}

void port_out(uint16_t port, uint8_t value) {
    switch (port) {
        case kCgaModePort:
            ports.cga_mode = value;
            if (video_adapter() == AdapterType::cga) video_set_blinking((value & kCgaModeBlink) != 0);
            break;
        case 0x43:
            pit_control(value);
            break;
        case 0x40:
            pit_data(value);
            break;
        default:
            break;
    }
}

void cpu_disable_interrupts() { ports.interrupts_enabled = false; }
void cpu_enable_interrupts() { ports.interrupts_enabled = true; }
bool cpu_interrupts_enabled() { return ports.interrupts_enabled; }

uint8_t cga_mode_register() { return ports.cga_mode; }

uint8_t pit_channel0_mode() { return ports.pit_mode; }
uint32_t pit_channel0_count() { return ports.pit_count; }

void pit_reset() {
    ports.pit_mode = 3;
    ports.pit_count = 65536;
    ports.pit_access = 3;
    ports.pit_expect_high = false;
    ports.pit_low = 0;
}

uint32_t crt_status_reads() { return ports.status_reads; }

void ports_reset() { ports = PortState{}; }
