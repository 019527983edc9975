// Benchmark of a book's start-up against the pager less, side by side on
// the same 16,800-line text: the time from starting the program to its
// first full screen in an 80 x 25 terminal, and its peak resident memory.
// Each program runs on a pseudo-terminal read back through libvterm, in
// turns, many times; the medians and the ratios book / less are printed.
// Usage: startup_bench [RUNS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/prose_file.h"

namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr std::size_t kLines = 16800;
constexpr int kTimeoutMs = 10000;

using Clock = std::chrono::steady_clock;

// One program run: how long until its first full screen, its peak
// resident memory, and whether it got there at all.
struct RunResult {
    bool ok = false;
    double start_ms = 0;
    long peak_rss_kb = 0;
};

// The text both programs show: prose from the Jargon File, tabs expanded,
// characters outside printable ASCII as '?', each line cut to 80 columns
// so that both show it on one row the same way; repeated up to 16,800 lines.
bool load_text(std::vector<std::string>& lines) {
    std::string raw;
    if (!read_gz("/usr/share/doc/jargon-text/jargon.txt.gz", raw)) return false;
    std::vector<std::string> prose;
    std::size_t pos = 0;
    while (pos < raw.size()) {
        std::size_t nl = raw.find('\n', pos);
        if (nl == std::string::npos) nl = raw.size();
        std::string line;
        for (std::size_t i = pos; i < nl; ++i) {
            unsigned char c = static_cast<unsigned char>(raw[i]);
            if (c == '\t') {
                do line += ' ';
                while (line.size() % 8 != 0);
            } else if (c >= 0x80) {
                if ((c & 0xC0) != 0x80) line += '?';  // one mark per UTF-8 sequence
            } else if (c >= 0x20 && c < 0x7F && c != '~') {
                line += static_cast<char>(c);
            } else if (c == '~') {
                line += '-';  // a book hides "~"; less shows it
            }
        }
        if (line.size() > kCols) line.resize(kCols);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        prose.push_back(line);
        pos = nl + 1;
    }
    if (prose.size() < 300) return false;
    // The lexicon's prose chapters start after its front matter.
    std::size_t first = std::min<std::size_t>(274, prose.size() - 1);
    for (std::size_t i = first; lines.size() < kLines; i = i + 1 < prose.size() ? i + 1 : first)
        lines.push_back(prose[i]);
    return true;
}

bool write_file(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out.flush());
}

// Runs a program to its end with no terminal; true when it exits with 0.
bool run_quietly(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string row_text(VTermScreen* screen, int row) {
    std::string out;
    for (int col = 0; col < kCols; ++col) {
        VTermScreenCell cell{};
        VTermPos pos{row, col};
        vterm_screen_get_cell(screen, pos, &cell);
        uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
        out += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// What a full first screen looks like: these text rows (0-based row,
// text), and the status row not blank.
struct Expected {
    std::vector<std::pair<int, std::string>> rows;
    int status_row = kRows - 1;
};

bool screen_full(VTermScreen* screen, const Expected& want) {
    for (const auto& [row, text] : want.rows)
        if (row_text(screen, row) != text) return false;
    return !row_text(screen, want.status_row).empty();
}

// The peak resident memory of a running process (VmHWM). The rusage of a
// child would not do: it counts this benchmark's own pages, which the child
// held between fork and exec.
long peak_rss_kb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Starts `argv` on a fresh 80 x 25 pseudo-terminal, waits for the first
// full screen, takes its peak memory and quits it with "q".
RunResult run_once(const std::vector<std::string>& args, const std::vector<std::string>& env, const Expected& want) {
    RunResult result;
    int master = -1, slave = -1;
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return result;
    fcntl(master, F_SETFD, FD_CLOEXEC);
    VTerm* vt = vterm_new(kRows, kCols);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_enable_altscreen(screen, 1);
    vterm_screen_reset(screen, 1);

    std::vector<std::string> a = args, e = env;
    std::vector<char*> argv, envp;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : e) envp.push_back(s.data());
    envp.push_back(nullptr);

    Clock::time_point start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(slave);
    bool full = false;
    char buffer[65536];
    while (pid > 0 && !full) {
        int left =
            kTimeoutMs -
            static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        pollfd p{master, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        vterm_input_write(vt, buffer, static_cast<size_t>(n));
        full = screen_full(screen, want);
    }
    if (full) {
        result.start_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        // Whatever the program does once its screen is full counts too.
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 50) > 0 && read(master, buffer, sizeof buffer) > 0) {
        }
        result.peak_rss_kb = peak_rss_kb(pid);
    }

    if (pid > 0) {
        if (write(master, "q", 1) != 1) kill(pid, SIGKILL);
        // Keep reading so that the program never blocks on its output.
        int status = 0;
        Clock::time_point quit = Clock::now();
        for (;;) {
            pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) > 0 && read(master, buffer, sizeof buffer) <= 0) {
                // The terminal is closed; the program is ending.
            }
            if (Clock::now() - quit > std::chrono::milliseconds(kTimeoutMs)) kill(pid, SIGKILL);
        }
        result.ok = full && WIFEXITED(status);
    }
    vterm_free(vt);
    close(master);
    return result;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::atoi(argv[1]) : 30;
    if (runs < 1) runs = 1;
    std::vector<std::string> lines;
    if (!load_text(lines)) {
        std::printf("skipped: the Jargon File is not installed (Debian package jargon-text)\n");
        return 0;
    }

    char dir_template[] = "/tmp/octavo-startup-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) return 1;
    std::string dir = dir_template;
    std::string text, manuscript = "@title Start-up Benchmark\n";
    for (const std::string& line : lines) {
        text += line + "\n";
        if (!line.empty() && line[0] == '@') manuscript += '@';
        for (char c : line) manuscript += c == '{' ? std::string("{{") : std::string(1, c);
        manuscript += '\n';
    }
    std::string text_path = dir + "/text.txt", manuscript_path = dir + "/book.txt", book_path = dir + "/book";
    if (!write_file(text_path, text) || !write_file(manuscript_path, manuscript) ||
        !run_quietly({OCTAVO_BENCH_BINDER, manuscript_path, "-o", book_path})) {
        std::printf("could not bind the benchmark book in %s\n", dir.c_str());
        return 1;
    }

    // The book shows text line n on row n + 1 under its title; less shows
    // it on row n. Both end with their status row.
    Expected book_screen, less_screen;
    for (int row = 1; row < kRows - 1; ++row) book_screen.rows.push_back({row, lines[row - 1]});
    for (int row = 0; row < kRows - 1; ++row) less_screen.rows.push_back({row, lines[row]});
    const std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                          "LESSHISTFILE=-"};

    std::vector<double> book_ms, less_ms, book_kb, less_kb;
    for (int i = 0; i < runs; ++i) {
        RunResult b = run_once({book_path}, env, book_screen);
        RunResult l = run_once({"less", text_path}, env, less_screen);
        if (!b.ok || !l.ok) {
            std::printf("run %d failed: book %s, less %s\n", i + 1, b.ok ? "ok" : "no full screen",
                        l.ok ? "ok" : "no full screen");
            return 1;
        }
        book_ms.push_back(b.start_ms);
        less_ms.push_back(l.start_ms);
        book_kb.push_back(static_cast<double>(b.peak_rss_kb));
        less_kb.push_back(static_cast<double>(l.peak_rss_kb));
    }
    unlink(book_path.c_str());
    unlink(manuscript_path.c_str());
    unlink(text_path.c_str());
    rmdir(dir.c_str());

    double bt = median(book_ms), lt = median(less_ms), bm = median(book_kb), lm = median(less_kb);
    std::printf("%zu lines, %d runs each, medians, 80 x 25 pseudo-terminal, TERM=xterm-256color\n", lines.size(), runs);
    std::printf("start to first full screen: book %.2f ms, less %.2f ms, ratio %.2f (target at most 1.00)\n", bt, lt,
                bt / lt);
    std::printf("peak resident memory:       book %.0f KB, less %.0f KB, ratio %.2f (target at most 1.20)\n", bm, lm,
                bm / lm);
    return 0;
}
