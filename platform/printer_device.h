// The printer device "LPT1" as the program holds it: a DOS handle opened for
// writing in raw mode once at start-up and kept open, through which the
// print run writes. What lies behind the device, and its status, are the
// printer port's (printer_port.h).
#pragma once

#include <cstdint>

// Chooses the port's destination and opens "LPT1" for writing.
void printer_open();
// Gives the handle back and closes the port's destination; safe to call
// twice.
void printer_close();
// The DOS handle of "LPT1" opened by printer_open.
uint16_t printer_handle();
