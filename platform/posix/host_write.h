// Writes to host descriptors that a pipe without a reader cannot kill: the
// broken pipe comes back as the error EPIPE, never as the signal SIGPIPE,
// whatever the program does with that signal elsewhere.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// One write(2) with SIGPIPE held back; a SIGPIPE it raised is taken away.
ssize_t write_without_sigpipe(int fd, const uint8_t* bytes, std::size_t count);
