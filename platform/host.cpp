#include "platform/host.h"

#include "platform/headless.h"

// Which host back-end the machine runs on. Until a program chooses the
// terminal, the headless back-end answers, so tests need no set-up for it.

namespace {
const HostBackend* current = nullptr;
}

void host_use(const HostBackend* backend) { current = backend; }

const HostBackend& host() { return current ? *current : *headless_backend(); }
