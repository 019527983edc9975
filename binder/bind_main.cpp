#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "binder/binder.h"
#include "binder/targets.h"

/*
 * octavo-bind: the command line of the binder. The viewer programs that a
 * book is bound into, one for each target, are carried inside this program
 * (see viewers.cpp.in), so binding needs no other file.
 */

extern const CarriedViewer carried_viewers[];
extern const std::size_t carried_viewer_count;
extern const char native_target[];

static const char kUsage[] =
    "usage: octavo-bind [--target NAME] MANUSCRIPT -o BOOK\n"
    "       octavo-bind --check MANUSCRIPT\n"
    "       octavo-bind --unbind BOOK [-o MANUSCRIPT]\n"
    "       octavo-bind --help | --version\n";

static const char kHelp[] =
    "\n"
    "Binds a manuscript into a self-contained book: a copy of the viewer that\n"
    "carries the book inside it. BOOK is written executable; nothing is\n"
    "written when there is an error. An output replaces a regular file (or\n"
    "the file a symbolic link names) only when complete; a device, FIFO or\n"
    "folder, or the input itself, is refused. MANUSCRIPT - reads standard\n"
    "input.\n"
    "\n"
    "  MANUSCRIPT -o BOOK          bind MANUSCRIPT into the program BOOK\n"
    "  --target NAME               make BOOK for the machine NAME (below);\n"
    "                              the default is the machine octavo-bind\n"
    "                              runs on\n"
    "  --check MANUSCRIPT          check MANUSCRIPT and print its statistics\n"
    "                              (lines, sections, plain and stored bytes,\n"
    "                              the ratio, how full each area is)\n"
    "  --unbind BOOK -o MANUSCRIPT write the manuscript of a bound BOOK (to\n"
    "                              standard output without -o or with -o -)\n"
    "  --help                      show this text\n"
    "  --version                   show the version\n"
    "\n"
    "Targets: linux-x86_64 (64-bit PC Linux), linux-aarch64 (64-bit ARM\n"
    "Linux), windows-x86_64 (64-bit Windows, 10 and later). The book image\n"
    "is the same for each; --unbind reads a book of any target.\n"
    "This octavo-bind carries the viewers for: %s. The default: %s.\n"
    "\n"
    "Manuscript: UTF-8 text, lines ended by LF or CR LF. A line starting\n"
    "with @ is a directive (@@ stands for a literal @):\n";

static const char kHelpText[] =
    "\n"
    "In text lines: {b} {/b} bold, {i} {/i} italic, {u} {/u} underline\n"
    "highlight on and off; {ff} a page-break mark; {xHH} the byte HH (not 0D);\n"
    "{{ a literal {. A line starting with -C- is shown on screen only; a line\n"
    "[X:NAME PARAMETERS]text names a program the reader may run. Tabs and ~\n"
    "are kept as they are. Every other character must be in code page 437,\n"
    "the glyphs of bytes 01h-1Fh and 7Fh included (such as \xC2\xA7 and \xE2\x86\x91).\n"
    "\n"
    "Exit status: 0 on success, 1 for errors in the manuscript or the book,\n"
    "2 for usage errors.\n";

static int usage_error(const char* message) {
    std::fprintf(stderr, "octavo-bind: %s\n%s", message, kUsage);
    return 2;
}

static int fail(const std::string& message) {
    std::fprintf(stderr, "octavo-bind: %s\n", message.c_str());
    return 1;
}

// Prints the manuscript's messages (errors and warnings) in line order.
static void print_messages(const std::vector<std::string>& messages) {
    for (const std::string& m : messages) std::fprintf(stderr, "%s\n", m.c_str());
}

// The progress line: shown on standard error once a bind has taken more
// than a second, and only when standard error is a terminal.
static std::chrono::steady_clock::time_point bind_started;
static bool progress_shown = false;

static void show_progress(int percent) {
    using namespace std::chrono;
    if (steady_clock::now() - bind_started < seconds(1) || !standard_error_is_terminal()) return;
    std::fprintf(stderr, "\roctavo-bind: binding, %3d%% done", percent);
    std::fflush(stderr);
    progress_shown = true;
}

static void clear_progress() {
    if (progress_shown) std::fprintf(stderr, "\r%40s\r", "");
    progress_shown = false;
}

static int run_bind(const std::string& manuscript_path, const std::string& book_path, const CarriedViewer* target,
                    bool check_only) {
    std::string text, error;
    if (!read_whole_file(manuscript_path, kMaxManuscriptBytes, text, error)) return fail(error);
    // Refused before the work, not after it.
    if (!check_only && !output_check(book_path, manuscript_path, error)) return fail(error);
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> messages;
    BindStats stats;
    bind_started = std::chrono::steady_clock::now();
    bind_progress = show_progress;
    bool bound = bind_manuscript(text, manuscript_path == "-" ? "<stdin>" : manuscript_path, *image, messages, &stats);
    bind_progress = nullptr;
    clear_progress();
    print_messages(messages);
    if (!bound) return 1;
    if (check_only) {
        std::fputs(format_stats(stats).c_str(), stdout);
        return 0;
    }
    std::string program;
    if (!make_book_program(target->program, *image, program, error)) return fail(error);
    if (!write_file_safely(book_path, program, 0755, manuscript_path, error)) return fail(error);
    return 0;
}

// Unbinds to `manuscript_path`, or to standard output for "" or "-".
static int run_unbind(const std::string& book_path, const std::string& manuscript_path) {
    std::string program, error;
    if (!read_whole_file(book_path, kMaxBookProgramBytes, program, error)) return fail(error);
    auto image = std::make_unique<BookImage>();
    if (!read_book_program(program, *image, error))
        return fail((book_path == "-" ? "<stdin>" : book_path) + ": " + error);
    const std::string text = unbind_book(*image);
    bool ok = manuscript_path.empty() || manuscript_path == "-"
                  ? write_standard_output(text, error)
                  : write_file_safely(manuscript_path, text, 0644, book_path, error);
    return ok ? 0 : fail(error);
}

int main(int argc, char** argv) {
    output_install_cleanup();
    const std::vector<std::string> args = host_arguments(argc, argv);
    argc = static_cast<int>(args.size());
    std::string input, output, target = native_target;
    bool check = false, unbind = false, have_output = false;
    for (int i = 1; i < argc; ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            const std::string carried = carried_targets(carried_viewers, carried_viewer_count);
            std::printf(kHelp, carried.empty() ? "none" : carried.c_str(), native_target);
            std::fputs(manuscript_help().c_str(), stdout);
            std::fputs(kHelpText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::fputs("octavo-bind (Octavo) " OCTAVO_VERSION "\n", stdout);
            return 0;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--unbind") {
            unbind = true;
        } else if (arg == "--target") {
            if (i + 1 >= argc) return usage_error("--target needs a name");
            target = args[++i];
        } else if (arg == "-o") {
            if (i + 1 >= argc) return usage_error("-o needs a file name");
            if (have_output) return usage_error("-o given twice");
            output = args[++i];
            have_output = true;
        } else if (arg.size() > 1 && arg[0] == '-') {  // "-" alone is standard input
            return usage_error(("unknown option " + arg).c_str());
        } else {
            if (!input.empty()) return usage_error("more than one input file");
            input = arg;
        }
    }
    if (input.empty()) return usage_error("no input file");
    if (check && unbind) return usage_error("--check and --unbind exclude each other");
    if (check) {
        if (have_output) return usage_error("--check writes nothing; drop -o");
        return run_bind(input, "", nullptr, true);
    }
    if (unbind) return run_unbind(input, output);
    if (!have_output) return usage_error("-o is missing");
    if (output == "-") return usage_error("a book cannot go to standard output; name a file with -o");
    bool unknown = false;
    std::string error;
    const CarriedViewer* viewer = choose_viewer(carried_viewers, carried_viewer_count, target, unknown, error);
    if (viewer == nullptr) return unknown ? usage_error(error.c_str()) : fail(error);
    return run_bind(input, output, viewer, false);
}
