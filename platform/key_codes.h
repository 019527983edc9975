// The keyboard's vocabulary: the BIOS scan codes of the PC/AT keyboard (the
// high byte of a key word, and the code that reading an extended key gives)
// and the character codes of the keys that type a control character. The
// key map, the key reader and every table of keys name their keys here.
#pragma once

#include <cstdint>

// Scan codes. A key alone gives its own code; with Shift, Ctrl or Alt an
// extended key gives the BIOS's code for that combination, of which those
// the program reads are named below the plain keys.
// clang-format off
enum ScanCode : uint8_t {
    kScanEsc        = 0x01,
    kScanBackspace  = 0x0E,
    kScanTab        = 0x0F,
    kScanEnter      = 0x1C,
    kScanSpace      = 0x39,
    kScanF1         = 0x3B,
    kScanF2         = 0x3C,
    kScanF3         = 0x3D,
    kScanF4         = 0x3E,
    kScanF5         = 0x3F,
    kScanF6         = 0x40,
    kScanF7         = 0x41,
    kScanF8         = 0x42,
    kScanF9         = 0x43,
    kScanF10        = 0x44,
    kScanHome       = 0x47,
    kScanUp         = 0x48,
    kScanPgUp       = 0x49,
    kScanLeft       = 0x4B,
    kScanRight      = 0x4D,
    kScanEnd        = 0x4F,
    kScanDown       = 0x50,
    kScanPgDn       = 0x51,
    kScanIns        = 0x52,
    kScanDel        = 0x53,
    kScanF11        = 0x85,
    kScanF12        = 0x86,

    kScanShiftTab   = 0x0F,  // Shift+Tab: the Tab key's code, extended
    kScanAltC       = 0x2E,  // Alt+letter: the letter key's code, extended
    kScanCtrlLeft   = 0x73,
    kScanCtrlRight  = 0x74,
    kScanCtrlEnd    = 0x75,
    kScanCtrlPgDn   = 0x76,
    kScanCtrlHome   = 0x77,
    kScanCtrlPgUp   = 0x84,
};
// clang-format on

// Character codes of the keys that type a control character.
constexpr uint8_t kKeyBackspace = 0x08;
constexpr uint8_t kKeyTab = 0x09;
constexpr uint8_t kKeyEnter = 0x0D;
constexpr uint8_t kKeyEsc = 0x1B;
