// The Windows print spooler's calls (winspool), for the spooler's jobs
// (platform/spooler/spooler.h).
#pragma once

#include "platform/spooler/spooler.h"

extern const SpoolerCalls windows_spooler_calls;
