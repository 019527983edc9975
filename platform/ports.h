// The I/O port space: the CRT status port 3DAh, the CGA mode control port
// 3D8h and the interval timer's ports 40h and 43h, plus the interrupt flag.
// Ports nobody answers read as FFh and ignore writes.
#pragma once

#include <cstdint>

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// CLI and STI. The emulation keeps a count for tests; nothing is masked.
void cpu_disable_interrupts();
void cpu_enable_interrupts();
bool cpu_interrupts_enabled();

// Last value written to the CGA mode control register (29h after reset).
uint8_t cga_mode_register();

// Programmable interval timer, channel 0: its mode (0..5) and reload count
// (0 standing for 65536), as last programmed through ports 43h and 40h.
uint8_t pit_channel0_mode();
uint32_t pit_channel0_count();
// Back to the BIOS default: mode 3, count 65536.
void pit_reset();

// Number of status reads of port 3DAh since reset (the retrace wait's work).
uint32_t crt_status_reads();
void ports_reset();
