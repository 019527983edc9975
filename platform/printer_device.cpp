#include "platform/printer_device.h"

#include "platform/dos_files.h"
#include "platform/printer_port.h"

// The handle of the device "LPT1". It sits above both the DOS handle table
// and the printer port, so that the table, which sends a printer handle's
// bytes to the port, and the port never reach up to each other.

static constexpr DosHandle kNoHandle = 0xFFFF;
static DosHandle lpt1_handle = kNoHandle;

void printer_open() {
    printer_close();
    printer_port_open();
    DosHandle handle = kNoHandle;
    if (dos_open("LPT1", kOpenWrite, handle) == kDosOk) lpt1_handle = handle;
}

void printer_close() {
    if (lpt1_handle != kNoHandle) dos_close(lpt1_handle);
    lpt1_handle = kNoHandle;
    printer_port_close();
}

uint16_t printer_handle() { return lpt1_handle; }
