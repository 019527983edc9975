#include "platform/host.h"

#include <cstdio>
#include <cstdlib>

// Which host back-end the machine runs on: the program chooses the terminal,
// a test's machine start-up the headless one. A service used before either
// is a fault in the program, stopped at once rather than run on a back-end
// that nobody chose.

namespace {
const HostBackend* current = nullptr;
}

void host_use(const HostBackend* backend) { current = backend; }

const HostBackend& host() {
    if (!current) {
        std::fputs("octavo: the machine was used before a host back-end was chosen\n", stderr);
        std::abort();
    }
    return *current;
}
