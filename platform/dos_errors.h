// The result codes of the emulated DOS services: 0 for success, otherwise
// the DOS error code the service would answer with the carry flag set.
// Every typed DOS function returns one of these; there is no global error
// variable.
#pragma once

#include <cstdint>

using DosResult = uint16_t;

constexpr DosResult kDosOk = 0;
constexpr DosResult kDosInvalidFunction = 1;
constexpr DosResult kDosFileNotFound = 2;
constexpr DosResult kDosPathNotFound = 3;
constexpr DosResult kDosTooManyOpenFiles = 4;
constexpr DosResult kDosAccessDenied = 5;
constexpr DosResult kDosInvalidHandle = 6;
constexpr DosResult kDosBlocksDestroyed = 7;  // memory control blocks destroyed
constexpr DosResult kDosNotEnoughMemory = 8;
constexpr DosResult kDosInvalidBlock = 9;  // invalid memory block address
constexpr DosResult kDosBadFormat = 11;
constexpr DosResult kDosInvalidAccess = 12;  // invalid access code
constexpr DosResult kDosInvalidDrive = 15;
constexpr DosResult kDosNoMoreFiles = 18;
constexpr DosResult kDosSeekError = 25;
constexpr DosResult kDosWriteFault = 29;
constexpr DosResult kDosReadFault = 30;
constexpr DosResult kDosDiskFull = 39;  // extended error 27h, insufficient disk space

// Attribute bits of a directory entry.
constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolume = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
