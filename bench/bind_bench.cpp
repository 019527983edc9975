// Benchmark of the binder. The measured figure: a full book of the Jargon
// File's first 16,800 lines, bound as written (no re-wrapping; a section
// every 400 lines) by octavo-bind as a user runs it: the stored share of the
// plain bytes, the wall time and the peak memory of the bind; then the same
// text as Markdown, bound the same way, and its time against the
// manuscript's (Markdown should take at most 1.2 times as long). Beside it, for
// comparison, how small the encoder stores the prose of each text found on
// this machine. Texts that are not installed are skipped with a note.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/prose_file.h"
#include "binder/binder.h"
#include "binder/charmap.h"
#include "binder/encode.h"
#include "platform/cp437.h"

extern char** environ;

namespace {

// A text to measure: where a Debian package puts it, and which of its
// lines are prose (1-based, inclusive; 0 for the end).
struct ProseText {
    const char* name;
    const char* package;
    std::vector<std::string> paths;
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        pos = nl + 1;
    }
    return lines;
}

// UTF-8 prose to code page 437 bytes, as the binder maps it: typographic
// quotes and dashes become their ASCII forms and so on; other characters
// the code page lacks become '?'.
std::string to_cp437(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        for (std::size_t k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        i += n;
        if (cp == '\t' || (cp >= 0x20 && cp < 0x7F)) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        // The binder's own stand-ins; characters without one, and the
        // glyphs of the control range, become '?'.
        const CharMapping m = charmap_lookup(static_cast<char32_t>(cp));
        const bool control = m.kind == CharKind::exact && static_cast<uint8_t>(m.bytes[0]) < 0x20;
        if (m.kind == CharKind::none || control)
            out.push_back('?');
        else
            out.append(m.bytes);
    }
    return out;
}

// The prose lines of a text, converted, each cut to what a line may hold.
bool load_prose(const ProseText& t, std::vector<std::string>& lines) {
    for (const std::string& path : t.paths) {
        std::string raw;
        if (!read_gz(path, raw)) return false;  // gzread reads plain files too
        std::vector<std::string> all = split_lines(raw);
        std::vector<std::pair<std::size_t, std::size_t>> ranges = t.ranges;
        if (ranges.empty()) ranges.push_back({1, 0});
        for (auto [first, last] : ranges) {
            if (last == 0 || last > all.size()) last = all.size();
            for (std::size_t i = first; i <= last; ++i) {
                std::string line = to_cp437(all[i - 1]);
                std::size_t width = 0, cut = 0;
                for (; cut < line.size(); ++cut) {
                    width += line[cut] == '\t' ? 8 : 1;
                    if (width > 255) break;
                }
                line.resize(cut);
                lines.push_back(line);
            }
        }
    }
    return true;
}

// The stored size with a plain frequency-greedy table, for comparison: the
// 128 substrings of two to six bytes that occur most often, weighted by the
// bytes each use would save, with the same optimal parse.
std::size_t greedy_table_size(const std::vector<std::string>& lines) {
    std::unordered_map<std::string, std::size_t> counts;
    for (const std::string& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i)
            for (std::size_t len = 2; len <= 6 && i + len <= line.size(); ++len) {
                if (!fragment_byte_ok(static_cast<uint8_t>(line[i + len - 1]))) break;
                ++counts[line.substr(i, len)];
            }
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const auto& [text, count] : counts) ranked.push_back({count * (text.size() - 1), text});
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> table;
    for (std::size_t i = 0; i < ranked.size() && i < kFragmentCount; ++i) table.push_back(ranked[i].second);
    FragmentTrie trie;
    trie_build(trie, table);
    std::size_t stored = 0;
    for (const std::string& line : lines) stored += encode_with_trie(line, trie, nullptr).size() + 1;
    return stored;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The manuscript text of a list of code page 437 lines, with a section
// before every `section_lines` lines (0: none); or the same text as
// Markdown, a level-2 heading before each section and the lines as they
// are (Markdown reads them as paragraphs, lists, code and the like).
std::string as_manuscript(const std::vector<std::string>& lines, std::size_t section_lines, bool markdown = false) {
    std::string out = markdown ? "# Benchmark\n\n" : "@title Benchmark\n";
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (section_lines && n % section_lines == 0)
            out += (markdown ? "\n## Part " : "@section Part ") + std::to_string(n / section_lines + 1) +
                   (markdown ? "\n\n" : "\n");
        if (!markdown && !line.empty() && line[0] == '@') out += '@';
        for (char ch : line) {
            uint8_t b = static_cast<uint8_t>(ch);
            if (b == '{' && !markdown)
                out += "{{";
            else if (b == '\t' || (b >= 0x20 && b < 0x7F))
                out.push_back(ch);
            else {
                char32_t cp = cp437_to_unicode(b);
                if (cp < 0x800) {
                    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
                } else {
                    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
                    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                }
                out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
            }
        }
        out += '\n';
    }
    return out;
}

// The Markdown form of the measured book.
std::string as_markdown_book(const std::vector<std::string>& lines) { return as_manuscript(lines, 400, true); }

// One run of a program without a shell: its exit status, wall time,
// processor time (user and system, all threads) and peak resident memory.
struct RunResult {
    int status = -1;
    double seconds = 0;
    double cpu_seconds = 0;
    long peak_kb = 0;
};

RunResult spawn_and_wait(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    RunResult r;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return r;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.seconds = seconds_since(start);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peak_kb = usage.ru_maxrss;
    r.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                    static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return r;
}

// Linux counts into a child's peak memory the memory of the process that
// spawned it. So the programs are spawned by a runner forked at the start,
// while the benchmark is still small: a request is the arguments, each
// ended by a NUL, after their total length; the answer is a RunResult.
struct Runner {
    pid_t pid = -1;
    int requests = -1;
    int answers = -1;
};
Runner runner;

bool read_all(int fd, void* data, std::size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void serve_runs(int requests, int answers) {
    uint32_t length = 0;
    while (read_all(requests, &length, sizeof length)) {
        std::string packed(length, '\0');
        if (!read_all(requests, packed.data(), length)) break;
        std::vector<std::string> argv;
        for (std::size_t at = 0; at < packed.size();) {
            std::size_t end = packed.find('\0', at);
            argv.push_back(packed.substr(at, end - at));
            at = end + 1;
        }
        RunResult r = spawn_and_wait(argv);
        if (!write_all(answers, &r, sizeof r)) break;
    }
    _exit(0);
}

bool start_runner() {
    int to_runner[2], from_runner[2];
    if (pipe(to_runner) != 0 || pipe(from_runner) != 0) return false;
    runner.pid = fork();
    if (runner.pid < 0) return false;
    if (runner.pid == 0) {
        close(to_runner[1]);
        close(from_runner[0]);
        serve_runs(to_runner[0], from_runner[1]);
    }
    close(to_runner[0]);
    close(from_runner[1]);
    runner.requests = to_runner[1];
    runner.answers = from_runner[0];
    return true;
}

void stop_runner() {
    if (runner.pid <= 0) return;
    close(runner.requests);
    close(runner.answers);
    waitpid(runner.pid, nullptr, 0);
    runner.pid = -1;
}

RunResult run_program(const std::vector<std::string>& argv) {
    if (runner.pid <= 0) return spawn_and_wait(argv);
    std::string packed;
    for (const std::string& a : argv) packed += a + '\0';
    const auto length = static_cast<uint32_t>(packed.size());
    RunResult r;
    if (!write_all(runner.requests, &length, sizeof length) || !write_all(runner.requests, packed.data(), length) ||
        !read_all(runner.answers, &r, sizeof r))
        return RunResult{};
    return r;
}

// The measured book: octavo-bind on the Jargon File's first 16,800 lines.
// Returns false when the text is missing or the bind fails.
bool measure_jargon_book(bool& skipped) {
    const char* path = "/usr/share/doc/jargon-text/jargon.txt.gz";
    skipped = false;
    std::string raw;
    if (!read_gz(path, raw)) {
        std::printf("skipped the full book: %s not installed (Debian package jargon-text)\n", path);
        skipped = true;
        return true;
    }
    ProseText whole{"Jargon File", "jargon-text", {path}, {{1, kMaxLines}}};
    std::vector<std::string> lines;
    load_prose(whole, lines);
    const std::string manuscript = as_manuscript(lines, 400);

    auto image = std::make_unique<BookImage>();
    std::vector<std::string> messages;
    BindStats stats;
    auto start = std::chrono::steady_clock::now();
    bool ok = bind_manuscript(manuscript, "jargon.txt", *image, messages, &stats);
    const double in_process = seconds_since(start);
    if (!ok) {
        std::printf("full book did not bind: %s\n", messages.empty() ? "?" : messages[0].c_str());
        return false;
    }

    // Every line must still read back as it was written.
    image_use(image.get());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string expected;
        for (char c : lines[i]) expected += c == '\t' ? std::string(8, ' ') : std::string(1, c);
        if (fetch_line(static_cast<LineNumber>(i + 1), true).str() != expected) {
            std::printf("line %zu of the full book does not read back as written\n", i + 1);
            return false;
        }
    }

    char folder[] = "/tmp/octavo-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    const std::string text_path = std::string(folder) + "/jargon.txt";
    const std::string book_path = std::string(folder) + "/jargon";
    std::string error;
    if (!write_file_safely(text_path, manuscript, 0600, "", error)) {
        std::printf("%s\n", error.c_str());
        return false;
    }
    std::vector<RunResult> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(run_program({OCTAVO_BIND_PATH, text_path, "-o", book_path}));
    // The same text as Markdown, bound the same way.
    const std::string markdown = as_markdown_book(lines);
    const std::string markdown_path = std::string(folder) + "/jargon.md";
    std::vector<RunResult> markdown_runs;
    if (write_file_safely(markdown_path, markdown, 0600, "", error)) {
        for (int i = 0; i < 3; ++i)
            markdown_runs.push_back(run_program({OCTAVO_BIND_PATH, markdown_path, "-o", book_path}));
        unlink(markdown_path.c_str());
    }
    unlink(book_path.c_str());
    unlink(text_path.c_str());
    rmdir(folder);
    for (const RunResult& r : runs) {
        if (r.status != 0) {
            std::printf("octavo-bind failed on the full book (status %d)\n", r.status);
            return false;
        }
    }
    std::sort(runs.begin(), runs.end(), [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
    long peak_kb = 0;
    for (const RunResult& r : runs) peak_kb = std::max(peak_kb, r.peak_kb);
    std::printf("full book, Jargon File lines 1-%zu as written, a section every 400 lines:\n", lines.size());
    std::printf("  %zu lines, %zu sections, %zu plain bytes, %zu stored: ratio %.1f%%\n", stats.lines, stats.sections,
                stats.plain_bytes, stats.stored_bytes,
                100.0 * static_cast<double>(stats.stored_bytes) / static_cast<double>(stats.plain_bytes));
    std::printf(
        "  octavo-bind: %.2f s wall (best of 3; median %.2f s), %.2f s of processor time, peak memory %.1f MB (the largest of the 3); "
        "in-process bind %.2f s\n",
        runs[0].seconds, runs[1].seconds, runs[0].cpu_seconds, static_cast<double>(peak_kb) / 1024.0,
        in_process);
    if (markdown_runs.size() == 3 && markdown_runs[0].status == 0) {
        std::sort(markdown_runs.begin(), markdown_runs.end(),
                  [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
        auto md = std::make_unique<BookImage>();
        std::vector<std::string> md_messages;
        BindStats md_stats;
        SourceOptions options;
        options.format = SourceFormat::markdown;
        auto md_start = std::chrono::steady_clock::now();
        bind_source(markdown, "jargon.md", options, *md, md_messages, &md_stats);
        const double md_in_process = seconds_since(md_start);
        std::printf(
            "  the same text as Markdown (a level-2 heading every 400 lines): %zu lines; octavo-bind %.2f s wall "
            "(best of 3), %.2fx the manuscript's; %.2f s of processor time, %.2fx; peak memory %.1f MB; "
            "in-process bind %.2f s\n",
            md_stats.lines, markdown_runs[0].seconds, markdown_runs[0].seconds / runs[0].seconds,
            markdown_runs[0].cpu_seconds, markdown_runs[0].cpu_seconds / runs[0].cpu_seconds,
            static_cast<double>(markdown_runs[0].peak_kb) / 1024.0, md_in_process);
    } else {
        std::printf("  the same text as Markdown did not bind (status %d)\n",
                    markdown_runs.empty() ? -1 : markdown_runs[0].status);
    }
    double load[3] = {};
    if (getloadavg(load, 3) == 3) std::printf("  (load average while measuring: %.2f)\n", load[0]);
    std::printf("  (a frequency-greedy table with the same parse: %.1f%%)\n",
                100.0 * static_cast<double>(greedy_table_size(lines)) / static_cast<double>(stats.plain_bytes));
    return true;
}

}  // namespace

int main() {
    if (!start_runner()) std::printf("(no runner process: the peak memory includes the benchmark's own)\n");
    bool skipped = false;
    const bool measured_book = measure_jargon_book(skipped);
    stop_runner();
    if (!measured_book) return 1;

    std::vector<std::string> vim_manual;
    for (int n : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 20, 21, 22, 23, 24, 25,
                  26, 27, 28, 29, 30, 31, 32, 40, 41, 42, 43, 44, 45, 50, 51, 52, 90}) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "/usr/share/vim/vim90/doc/usr_%02d.txt", n);
        vim_manual.push_back(buf);
    }
    const ProseText texts[] = {
        // The public-domain lexicon: its chapters and its entries, not the
        // list of headwords between them.
        {"Jargon File", "jargon-text", {"/usr/share/doc/jargon-text/jargon.txt.gz"}, {{275, 2114}, {6793, 0}}},
        {"Vim user manual", "vim-runtime", vim_manual, {}},
        // Quotations and short prose; the "%" lines between them stay.
        {"Fortunes",
         "fortunes",
         {"/usr/share/games/fortunes/people", "/usr/share/games/fortunes/work", "/usr/share/games/fortunes/science",
          "/usr/share/games/fortunes/wisdom", "/usr/share/games/fortunes/politics",
          "/usr/share/games/fortunes/men-women", "/usr/share/games/fortunes/law", "/usr/share/games/fortunes/education",
          "/usr/share/games/fortunes/literature"},
         {}},
    };

    int measured = 0;
    for (const ProseText& t : texts) {
        std::vector<std::string> lines;
        if (!load_prose(t, lines)) {
            std::printf("skipped %s: not installed (Debian package %s)\n", t.name, t.package);
            continue;
        }
        std::size_t bytes = 0;
        for (const std::string& l : lines) bytes += l.size() + 1;
        if (lines.size() > kMaxLines) lines.resize(kMaxLines);
        auto start = std::chrono::steady_clock::now();
        EncodedBook encoded = encode_lines(lines, true);
        double took = seconds_since(start);
        std::size_t plain = 0, stored = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            plain += lines[i].size() + 1;
            stored += encoded.stored[i].size() + 1;
        }
        const std::size_t greedy = greedy_table_size(lines);
        std::printf(
            "%-16s %7zu KB of text; first %zu lines: %zu plain bytes, %zu stored, ratio %.1f%% "
            "(encoded in %.2f s; a frequency-greedy table: %.1f%%)\n",
            t.name, bytes / 1024, lines.size(), plain, stored,
            100.0 * static_cast<double>(stored) / static_cast<double>(plain), took,
            100.0 * static_cast<double>(greedy) / static_cast<double>(plain));
        ++measured;
    }
    if (measured == 0) std::printf("skipped: no prose text found; install jargon-text, vim-runtime or fortunes\n");

    return 0;
}
