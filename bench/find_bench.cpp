// Benchmark of find: a global search that finds nothing in a full book of
// real prose (16,800 lines, bound by the binder), run by find_command on
// the headless machine, against the limit for the same work: a scan of the
// book's text already decoded and upper-cased in memory with std::search
// and a Boyer-Moore-Horspool searcher. Prints both times and their ratio
// for an eight-letter word, which must stay at most 3, then for shorter
// and longer words, and how soon a typed-ahead Esc stops a search.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/prose_file.h"
#include "binder/binder.h"
#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/runtime.h"
#include "search/find.h"
#include "toolkit/keys.h"
#include "shell/entry.h"
#include "view/view_state.h"
#include "shell/viewer.h"

namespace {

constexpr uint16_t kEsc = 0x011B;  // the Esc key word: scan code 01h, character 1Bh
constexpr int kTurns = 8;

// The words of the prose, as printable ASCII (anything else becomes '?').
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c >= 0x20 && c < 0x7F && c != '{' && c != '@' ? ch : '?');
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// A manuscript of 16,800 lines of at most `width` characters, the words of
// the prose filled into lines and repeated as often as needed.
std::string manuscript_of(const std::vector<std::string>& words, std::size_t width) {
    std::string m = "@title Find benchmark\n";
    std::size_t lines = 0, w = 0;
    std::string line;
    while (lines < kMaxLines) {
        const std::string& word = words[w++ % words.size()];
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            m += line + "\n";
            ++lines;
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word.substr(0, width);
    }
    return m;
}

// The best times of two pieces of work. Each is run in batches of
// consecutive calls (so that it finds its own data in the caches, as it
// would when run alone), and the batches take turns, so that both meet the
// same load on the machine.
std::pair<double, double> best_of_both(int turns, const std::function<void()>& a, const std::function<void()>& b) {
    constexpr int kBatch = 20;
    double best_a = 1e9, best_b = 1e9;
    auto time = [](const std::function<void()>& work) {
        auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int turn = 0; turn < turns; ++turn) {
        for (int i = 0; i < kBatch; ++i) best_a = std::min(best_a, time(a));
        for (int i = 0; i < kBatch; ++i) best_b = std::min(best_b, time(b));
    }
    return {best_a, best_b};
}

// The machine and the viewer on the book, its first page drawn.
void start_viewer_on(BookImage* image) {
    headless_start();
    runtime_start();
    console_start();
    image_use(image);
    start_modules();
    viewer_start();
}

// The viewer's search for `word` over the whole book, as R runs it.
void viewer_search(const std::string& word) {
    find_text = make_pstring<80>(word);
    search_key = upper_string(find_text);
    search_global = true;
    scope_first = 1;
    scope_last = line_count;
    last_hit_line = 0;
    repeat_mode = true;
    find_command();
    repeat_mode = false;
}

}  // namespace

int main() {
    std::string raw;
    const char* source = "/usr/share/doc/jargon-text/jargon.txt.gz";
    if (!read_gz(source, raw)) {
        std::printf("skipped: %s is not installed (Debian package jargon-text)\n", source);
        return 0;
    }
    std::vector<std::string> words = words_of(raw);

    // The widest lines that still fit the six areas: the largest book.
    auto image = std::make_unique<BookImage>();
    BindStats stats;
    std::size_t width = 0;
    for (std::size_t w : {48, 44, 40, 36, 32}) {
        std::vector<std::string> errors;
        if (bind_manuscript(manuscript_of(words, w), "bench.txt", *image, errors, &stats)) {
            width = w;
            break;
        }
    }
    if (width == 0) {
        std::printf("no book could be bound\n");
        return 1;
    }
    std::printf("book: %zu lines of at most %zu characters, %zu bytes of text, %zu stored\n", stats.lines, width,
                stats.plain_bytes, stats.stored_bytes);

    start_viewer_on(image.get());

    // The limit's text: every line decoded and upper-cased, one line feed
    // after each, so that no match can run across two lines.
    std::string text;
    for (LineNumber line = 1; line <= line_count; ++line) {
        text += upper_string(fetch_line(line, false)).view();
        text += '\n';
    }

    // The measured figure is the first word, of a usual length. The others
    // show how the ratio goes with the length of the text: the limit skips
    // further the longer the text, while decoding costs the same.
    int failures = 0;
    bool headline = true;
    for (const std::string word : {"zeppelin", "hmm", "quixotic", "jabberwock", "incomprehensibilities"}) {
        std::string key = upper_string(make_pstring<80>(word)).str();
        if (text.find(key) != std::string::npos) {
            std::printf("%-22s occurs in the book; skipped\n", word.c_str());
            continue;
        }
        std::boyer_moore_horspool_searcher searcher(key.begin(), key.end());
        bool limit_found = false;
        auto [limit, viewer] = best_of_both(
            kTurns, [&] { limit_found = std::search(text.begin(), text.end(), searcher) != text.end(); },
            [&] { viewer_search(word); });
        bool viewer_found = last_hit_line != 0;
        double ratio = viewer / limit;
        std::printf("%-22s limit %8.3f ms  viewer %8.3f ms  ratio %5.2f%s\n", word.c_str(), limit * 1e3, viewer * 1e3,
                    ratio, headline ? (ratio > 3.0 ? "  above 3: FAILED" : "  (at most 3)") : "");
        if (limit_found || viewer_found || (headline && ratio > 3.0)) ++failures;
        headline = false;
    }

    // Esc typed while a search runs: noticed at the next 80th line.
    auto [esc, unused] = best_of_both(
        kTurns,
        [&] {
            headless_type_ahead({kEsc});
            viewer_search("zeppelin");
        },
        [] {});
    (void)unused;
    std::printf("Esc typed ahead stops a search after %.3f ms\n", esc * 1e3);
    return failures == 0 ? 0 : 1;
}
