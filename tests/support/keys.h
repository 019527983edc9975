// Key words for scripted sessions, as the BIOS keyboard buffer holds them.
#pragma once

#include <cstdint>

#include "platform/key_codes.h"
#include "platform/keyboard.h"

namespace keys {
// clang-format off
constexpr uint16_t Enter     = key_char(kKeyEnter, kScanEnter);
// Enter, Esc, Tab and Backspace carry both their control character and their scan code, so
// read_key returns the character with ExtendedKey clear, for example 0x0D for Enter.
constexpr uint16_t Esc       = key_char(kKeyEsc, kScanEsc);
constexpr uint16_t Tab       = key_char(kKeyTab, kScanTab);
constexpr uint16_t Backspace = key_char(kKeyBackspace, kScanBackspace);
// Space pairs ' ' with its scan code, while keys::ch below gives key_char the character alone.
constexpr uint16_t Space     = key_char(' ', kScanSpace);
// Each key from here down is built from a scan code alone: read_key returns that scan code with
// ExtendedKey set, so PgDn reads as 0x51 and CtrlPgUp as 0x84.
constexpr uint16_t ShiftTab  = key_extended(kScanShiftTab);
constexpr uint16_t AltC      = key_extended(kScanAltC);
constexpr uint16_t F1        = key_extended(kScanF1);
constexpr uint16_t F10       = key_extended(kScanF10);
constexpr uint16_t Home      = key_extended(kScanHome);
constexpr uint16_t Up        = key_extended(kScanUp);
constexpr uint16_t PgUp      = key_extended(kScanPgUp);
constexpr uint16_t Left      = key_extended(kScanLeft);
constexpr uint16_t Right     = key_extended(kScanRight);
constexpr uint16_t End       = key_extended(kScanEnd);
constexpr uint16_t Down      = key_extended(kScanDown);
constexpr uint16_t PgDn      = key_extended(kScanPgDn);
constexpr uint16_t Ins       = key_extended(kScanIns);
constexpr uint16_t Del       = key_extended(kScanDel);
constexpr uint16_t CtrlLeft  = key_extended(kScanCtrlLeft);
constexpr uint16_t CtrlRight = key_extended(kScanCtrlRight);
constexpr uint16_t CtrlPgDn  = key_extended(kScanCtrlPgDn);
constexpr uint16_t CtrlPgUp  = key_extended(kScanCtrlPgUp);
// clang-format on
// A plain character key.
constexpr uint16_t ch(char c) { return key_char(static_cast<uint8_t>(c)); }
}  // namespace keys
