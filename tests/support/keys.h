// Key words for scripted sessions, as the BIOS keyboard buffer holds them.
#pragma once

#include <cstdint>

#include "platform/keyboard.h"

namespace keys {
constexpr uint16_t Enter = key_char(0x0D, 0x1C);
constexpr uint16_t Esc = key_char(0x1B, 0x01);
constexpr uint16_t Tab = key_char(0x09, 0x0F);
constexpr uint16_t Backspace = key_char(0x08, 0x0E);
constexpr uint16_t Space = key_char(' ', 0x39);
constexpr uint16_t ShiftTab = key_extended(0x0F);
constexpr uint16_t AltC = key_extended(0x2E);
constexpr uint16_t F1 = key_extended(0x3B);
constexpr uint16_t F10 = key_extended(0x44);
constexpr uint16_t Home = key_extended(0x47);
constexpr uint16_t Up = key_extended(0x48);
constexpr uint16_t PgUp = key_extended(0x49);
constexpr uint16_t Left = key_extended(0x4B);
constexpr uint16_t Right = key_extended(0x4D);
constexpr uint16_t End = key_extended(0x4F);
constexpr uint16_t Down = key_extended(0x50);
constexpr uint16_t PgDn = key_extended(0x51);
constexpr uint16_t Ins = key_extended(0x52);
constexpr uint16_t Del = key_extended(0x53);
constexpr uint16_t CtrlLeft = key_extended(0x73);
constexpr uint16_t CtrlRight = key_extended(0x74);
constexpr uint16_t CtrlPgDn = key_extended(0x76);
constexpr uint16_t CtrlPgUp = key_extended(0x84);
// A plain character key.
constexpr uint16_t ch(char c) { return key_char(static_cast<uint8_t>(c)); }
}  // namespace keys
