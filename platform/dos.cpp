#include "platform/dos.h"

#include "platform/dos_exec.h"
#include "platform/dos_files.h"
#include "platform/dos_memory.h"
#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/printer_device.h"
#include "platform/printer_port.h"
#include "platform/text_file.h"

// The start-up of the DOS services, in the order that lets each close what
// it holds while the services it uses still work: the printer and the text
// file give their handles back before the handle table is cleared.

void dos_start() {
    printer_close();
    printer_reset();
    text_file_start();
    dos_files_start();
    drives_start();
    ems_start();
    dos_memory_start();
    dos_exec_start();
}
