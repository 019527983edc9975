// Reading the prose that the benchmarks bind: Debian ships it gzip-packed
// or plain, and gzread reads both.
#pragma once

#include <zlib.h>

#include <string>

// Appends the whole (unpacked) contents of `path` to `out`; false when the
// file cannot be read to its end.
inline bool read_gz(const std::string& path, std::string& out) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    int n = 0;
    while ((n = gzread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    gzclose(f);
    return n == 0;
}
