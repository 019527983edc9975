#include "platform/posix/host_write.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

// The write owns nothing: it blocks SIGPIPE for the one call and takes away
// the signal that call raised, leaving one that was already pending.

ssize_t write_without_sigpipe(int fd, const uint8_t* bytes, std::size_t count) {
    sigset_t pipe_set, old_mask, pending;
    sigemptyset(&pipe_set);
    sigaddset(&pipe_set, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_set, &old_mask);
    sigpending(&pending);
    bool was_pending = sigismember(&pending, SIGPIPE);
    ssize_t n = write(fd, bytes, count);
    int saved = errno;
    if (n < 0 && saved == EPIPE && !was_pending) {
        timespec zero{0, 0};
        sigtimedwait(&pipe_set, nullptr, &zero);
    }
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    errno = saved;
    return n;
}
