#include "platform/printer_port.h"

// Interrupt 17h over the printer port of the host: the byte goes to the
// destination, and the status byte answers as printer_status says.

void bios_printer(CpuRegs& regs) {
    uint8_t port = static_cast<uint8_t>(regs.dx);
    switch (regs.ah()) {
        case 0x00: {
            uint8_t c = regs.al();
            bool ok = port == 0 && printer_device_write(&c, 1);
            regs.set_ah(ok ? printer_status(port) : static_cast<uint8_t>(printer_status(port) | 0x01));
            break;
        }
        case 0x01:
        case 0x02:
            regs.set_ah(printer_status(port));
            break;
        default:
            break;
    }
}
