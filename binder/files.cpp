#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "binder/binder.h"

/*
 * File access of the binder, a host tool: whole-file reads, and writes that
 * go through a private temporary file (mode 0600, created exclusively, no
 * links followed) renamed over the target once complete.
 */

// The whole contents of a file; false with a message when it cannot be read.
bool read_whole_file(const std::string& path, std::string& out, std::string& error) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + std::strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);
    return true;
}

// Writes a file through a private temporary file renamed into place.
bool write_file_safely(const std::string& path, std::string_view bytes, unsigned mode, std::string& error) {
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            ok = false;
        else
            done += static_cast<std::size_t>(n);
    }
    mode_t mask = umask(0);
    umask(mask);
    if (ok && fchmod(fd, static_cast<mode_t>(mode) & ~mask) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        error = path + ": " + std::strerror(errno);
        unlink(temp.c_str());
    }
    return ok;
}
