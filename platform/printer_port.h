// The printer on the first parallel port: the DOS device "LPT1" in raw mode
// and the BIOS printer service (interrupt 17h). The bytes go, unchanged and
// at once, to the host destination chosen when the device is opened:
//
// - the environment variable OCTAVO_PRINTER, when set: a device (opened at
//   once and kept open), a file (created or appended to at the first byte
//   printed), or "|" and a command with its arguments (split as a command
//   tail is, started without a shell, in a process group of its own, its
//   output discarded and its error output kept), which is started at the
//   first byte of each print and receives the bytes on its standard input
//   until printer_end_job; set but empty: no printer;
// - otherwise the first parallel-port printer device of the host,
//   /dev/lp0 or else /dev/usb/lp0, when one can be opened for writing;
// - otherwise no printer.
//
// Status (interrupt 17h function 2): a parallel-port device answers with its
// status register, a USB printer with the byte its driver reports (it has no
// busy bit); another device, a file that can be written and a command that
// can be started or runs and reads are ready (90h). No destination, a file
// that cannot be written, a command that is not found or has ended read 38h
// (busy, out of paper, I/O error); a command that has stopped reading reads
// 10h (busy). Why a destination was not ready or lost bytes is kept, and
// written to the error stream when the program ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

constexpr uint8_t kPrinterReady = 0x90;     // not busy, selected
constexpr uint8_t kPrinterNotReady = 0x38;  // busy, out of paper, I/O error
constexpr uint8_t kPrinterBusy = 0x10;      // selected but busy

// Machine start-up: closes any destination, default wait, nothing open.
void printer_reset();

// Chooses the destination described above, as the program does once at
// start-up when it opens the device "LPT1" (see printer_device.h).
void printer_port_open();
// Ends the print in progress: a command gets the end of its input and is
// waited for (five seconds at most, then stopped), and the next byte starts
// it afresh; a device or file stays open.
void printer_end_job();
// Closes the destination, ending the print in progress. Runs at process
// end as well, and then writes the reasons kept; safe to call twice.
void printer_port_close();
// The reasons for printer trouble kept so far, oldest first: an open error,
// a command not found, or what a command wrote on its error output and how
// it ended. printer_reset forgets them.
std::vector<std::string> printer_troubles();

// Writes bytes to the destination, in order, unbuffered. False when they
// were lost (no destination, the device off line, the command gone or not
// reading within the wait); never blocks for longer than the wait.
bool printer_device_write(const void* data, std::size_t count);

// The BIOS status byte of printer port `port` (0 = LPT1; others have none).
uint8_t printer_status(uint8_t port = 0);

// Tests: printer_status(0) answers `status` from now on, whatever the
// destination; a negative value lets the destination answer again, as
// printer_reset does.
void printer_force_status(int status);

// Interrupt 17h: function 0 prints AL, 1 initialises, 2 reads the status;
// AH receives the status byte, DX is the port.
void bios_printer(CpuRegs& regs);

// Longest wait, in milliseconds, for a destination to take a byte (2000 by
// default); tests shorten it. printer_reset sets it back.
void printer_set_write_wait(int ms);
