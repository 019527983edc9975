/*
 * Runs octavo-bind: main reads the words of the command line into one input, an optional -o
 * output, a target name and the source options. It refuses bad combinations with exit status 2,
 * then hands over to run_bind, for binding or --check, or to run_unbind. run_bind refuses a bad
 * destination before it reads the input, and during bind_source it installs show_progress in the
 * bind_progress slot. It then prints the messages, and either prints the statistics or writes a
 * copy of the chosen viewer with the book inside. bind_started and progress_shown are state that
 * run_bind and the progress callback share. --help, --version and --charset print their text and
 * exit as soon as they are met.
 */
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "binder/binder.h"
#include "binder/charmap.h"
#include "binder/targets.h"

/*
 * octavo-bind: the command line of the binder. The viewer programs that a
 * book is bound into, one for each target, are carried inside this program
 * (see viewers.cpp.in), so binding needs no other file.
 */

extern const CarriedViewer carried_viewers[];
// carried_viewer_count is the number of entries in carried_viewers; native_target is the name that
// --target has when it is not given.
extern const std::size_t carried_viewer_count;
extern const char native_target[];

// Printed after every usage error, and first in --help.
static const char kUsage[] =
    "usage: octavo-bind [OPTIONS] MANUSCRIPT -o BOOK\n"
    "       octavo-bind [OPTIONS] --check MANUSCRIPT\n"
    "       octavo-bind --unbind BOOK [-o MANUSCRIPT]\n"
    "       octavo-bind --charset | --help | --version\n";

// A printf format: its two %s take the carried targets ("none" when the list is empty) and
// native_target, so a literal percent sign here would have to be written %%.
static const char kHelp[] =
    "\n"
    "Binds a manuscript, a Markdown file or a plain text into a self-contained\n"
    "book: a copy of the viewer that carries the book inside it. BOOK is\n"
    "written executable; nothing is written when there is an error. An output\n"
    "replaces a regular file (or the file a symbolic link names) only when\n"
    "complete; a device, FIFO or folder, or the input itself, is refused.\n"
    "MANUSCRIPT - reads standard input. Errors and warnings are given as\n"
    "FILE:LINE:COLUMN; after the first 100 errors, how many more there are.\n"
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
    "  --from FORM                 read the input as FORM: manuscript, markdown\n"
    "                              or text (default: markdown for a name ending\n"
    "                              in .md or .markdown, otherwise manuscript)\n"
    "  --title TEXT                the title of a Markdown or text book\n"
    "                              (default: the first level-1 heading, or\n"
    "                              the file name)\n"
    "  --section-level N           Markdown headings of levels 1 to N start\n"
    "                              sections of the menu (default 2)\n"
    "  --charset                   list the characters a text may use, with\n"
    "                              their PC codes and the stand-ins\n"
    "  --help                      show this text\n"
    "  --version                   show the version\n"
    "  --                          end of the options: a file name follows\n"
    "\n"
    "Markdown: CommonMark with tables and strikethrough. Paragraphs and lists\n"
    "are wrapped at column 80; code blocks are kept line for line; tables are\n"
    "framed; HTML is dropped with a warning.\n"
    "Plain text: every line as it reads, no directives or escapes; tabs to\n"
    "stops of 8; a form feed is a page-break mark; ~ is shown as \xE2\x89\x88.\n"
    "\n"
    "Targets: linux-x86_64 (64-bit PC Linux), linux-aarch64 (64-bit ARM\n"
    "Linux), windows-x86_64 (64-bit Windows, 10 and later). The book image\n"
    "is the same for each; --unbind reads a book of any target.\n"
    "This octavo-bind carries the viewers for: %s. The default: %s.\n"
    "\n"
    "Manuscript: UTF-8 text, lines ended by LF or CR LF. A line starting\n"
    "with @ is a directive (@@ stands for a literal @):\n";

// Printed after manuscript_help(), so the list of directives comes between kHelp's closing colon
// and this text.
static const char kHelpText[] =
    "\n"
    "In text lines: {b} {/b} bold, {i} {/i} italic, {u} {/u} underline\n"
    "highlight on and off; {ff} a page-break mark; {xHH} the byte HH (not 0D);\n"
    "{{ a literal {. A line starting with -C- is shown on screen only; a line\n"
    "[X:NAME PARAMETERS]text names a program the reader may run. A tab is\n"
    "eight blanks. A ~ is a page-break mark: it is not shown on screen, text\n"
    "sent to a file leaves it out, and printing starts a new page at it; the\n"
    "binder warns about it ({xF7} is the visible \xE2\x89\x88). Every other character\n"
    "must be in code page 437, the glyphs of bytes 01h-1Fh and 7Fh included\n"
    "(such as \xC2\xA7 and \xE2\x86\x91); typographic quotes, dashes, no-break spaces,\n"
    "symbols such as \xE2\x84\xA2 and accented letters the code page lacks are\n"
    "written as their nearest PC characters, with a warning (see --charset).\n"
    "\n"
    "Exit status: 0 on success, 1 for errors in the manuscript or the book,\n"
    "2 for usage errors.\n";

// Every usage error goes through here: the message, then kUsage, and exit status 2.
static int usage_error(const char* message) {
    std::fprintf(stderr, "octavo-bind: %s\n%s", message, kUsage);
    return 2;
}

// Errors in the files or the book give exit status 1, without the usage text.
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
// Set only when a progress line is on the terminal, so clear_progress erases something only then.
static bool progress_shown = false;

static void show_progress(int percent) {
    using namespace std::chrono;
    // A bind that ends within 0.8 s prints nothing. A call at 2 s with 40 prints "binding,  40%
    // done"; the width of %3d keeps the line the same length, so each \r overwrite covers the last
    // one.
    if (steady_clock::now() - bind_started < seconds(1) || !standard_error_is_terminal()) return;
    std::fprintf(stderr, "\roctavo-bind: binding, %3d%% done", percent);
    std::fflush(stderr);
    progress_shown = true;
}

static void clear_progress() {
    // Forty blanks cover the longest line, "octavo-bind: binding, 100% done" (31 characters), and
    // the second \r leaves the cursor at the start for the messages.
    if (progress_shown) std::fprintf(stderr, "\r%40s\r", "");
    progress_shown = false;
}

// book_path is "" and target is null when check_only is true; target is used only after the
// check_only return. The result is the exit status, 0 or 1.
static int run_bind(const std::string& manuscript_path, const std::string& book_path, const CarriedViewer* target,
                    bool check_only, const SourceOptions& options) {
    std::string text, error;
    // A destination that will be refused is refused before the manuscript
    // is read: no waiting for standard input, no warnings printed first.
    if (!check_only && !output_check(book_path, manuscript_path, error)) return fail(error);
    // A file larger than kMaxManuscriptBytes is refused without being read.
    if (!read_whole_file(manuscript_path, kMaxManuscriptBytes, text, error)) return fail(error);
    auto image = std::make_unique<BookImage>();
    std::vector<std::string> messages;
    BindStats stats;
    // The start time is set before the callback is installed, so the first call already measures
    // from this bind.
    bind_started = std::chrono::steady_clock::now();
    bind_progress = show_progress;
    bool bound =
        bind_source(text, manuscript_path == "-" ? "<stdin>" : manuscript_path, options, *image, messages, &stats);
    // The slot is cleared as soon as the bind returns, so nothing calls show_progress after this
    // point.
    bind_progress = nullptr;
    clear_progress();
    // The messages come after the progress line is erased, so the two never share a line. They are
    // printed even when the bind failed.
    print_messages(messages);
    if (!bound) return 1;
    if (check_only) {
        std::fputs(format_stats(stats).c_str(), stdout);
        return 0;
    }
    std::string program;
    if (!make_book_program(target->program, *image, program, error)) return fail(error);
    // The book is written with mode 0755 so it can run. The manuscript path is passed so that an
    // output that is the input itself is refused.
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

// The value of --from.
static bool parse_format(const std::string& word, SourceFormat& format) {
    static const struct {
        const char* word;
        SourceFormat format;
    } kForms[] = {{"manuscript", SourceFormat::manuscript},
                  {"markdown", SourceFormat::markdown},
                  {"text", SourceFormat::text}};
    for (const auto& f : kForms) {
        if (word == f.word) {
            format = f.format;
            return true;
        }
    }
    return false;
}

int main(int argc, char** argv) {
    output_install_cleanup();
    const std::vector<std::string> args = host_arguments(argc, argv);
    // argc is reset to the size of the vector, so every index in the loop below stays within args.
    argc = static_cast<int>(args.size());
    std::string input, output, target = native_target;
    bool check = false, unbind = false, have_output = false, have_format = false, have_title = false;
    bool have_level = false, options_ended = false;
    SourceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string& arg = args[i];
        // The options that take a value.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = args[++i];
            return true;
        };
        // A file name is anything after --, a lone "-" (standard input), an empty word, or a word
        // that does not start with '-'. The check for a second input comes first, so "a.md b.md"
        // is refused at b.md.
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            if (!input.empty()) return usage_error("more than one input file");
            if (arg.empty()) return usage_error("an empty file name");
            input = arg;
        } else if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            const std::string carried = carried_targets(carried_viewers, carried_viewer_count);
            std::printf(kHelp, carried.empty() ? "none" : carried.c_str(), native_target);
            std::fputs(manuscript_help().c_str(), stdout);
            std::fputs(kHelpText, stdout);
            return 0;
        } else if (arg == "--version") {
            std::fputs("octavo-bind (Octavo) " OCTAVO_VERSION "\n", stdout);
            return 0;
        } else if (arg == "--charset") {
            std::fputs(charmap_listing().c_str(), stdout);
            return 0;
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--unbind") {
            unbind = true;
        } else if (arg == "--target") {
            // --target may be given more than once and the last one counts. Its name is checked
            // only later, by choose_viewer.
            if (i + 1 >= argc) return usage_error("--target needs a name");
            target = args[++i];
        } else if (arg == "-o") {
            if (!value(output)) return usage_error("-o needs a file name");
            // The value is taken before the repeat check, so a -o with no file name reports that
            // first.
            if (have_output) return usage_error("-o given twice");
            have_output = true;
        } else if (arg == "--from") {
            std::string word;
            if (!value(word) || !parse_format(word, options.format))
                return usage_error("--from needs manuscript, markdown or text");
            if (have_format) return usage_error("--from given twice");
            have_format = true;
        } else if (arg == "--title") {
            if (!value(options.title) || options.title.empty()) return usage_error("--title needs a text");
            if (have_title) return usage_error("--title given twice");
            have_title = true;
        } else if (arg == "--section-level") {
            std::string n;
            // Only one digit from 1 to 6 is accepted: "3" gives level 3, while "03", "7" and ""
            // are refused.
            if (!value(n) || n.size() != 1 || n[0] < '1' || n[0] > '6')
                return usage_error("--section-level needs a number from 1 to 6");
            if (have_level) return usage_error("--section-level given twice");
            options.section_level = static_cast<unsigned>(n[0] - '0');
            have_level = true;
        } else {
            return usage_error(("unknown option " + arg + " (a file name that starts with - follows --)").c_str());
        }
    }
    if (input.empty()) return usage_error("no input file");
    if (check && unbind) return usage_error("--check and --unbind exclude each other");
    // The form comes from the input name, so standard input ("-") reads as a manuscript unless
    // --from says otherwise.
    if (!have_format) options.format = source_format_of(input);
    // These checks use the have_ flags, not options.format, because format now holds a default
    // that was never asked for.
    if (unbind && (have_format || have_title || have_level))
        return usage_error("--unbind writes a manuscript; --from, --title and --section-level are for binding");
    if (have_title && options.format == SourceFormat::manuscript)
        return usage_error("--title is for Markdown and plain text; a manuscript gives @title");
    if (have_level && options.format != SourceFormat::markdown)
        return usage_error("--section-level is for Markdown");
    if (check) {
        if (have_output) return usage_error("--check writes nothing; drop -o");
        // A check writes nothing and chooses no viewer, so --target is neither used nor checked
        // here.
        return run_bind(input, "", nullptr, true, options);
    }
    if (unbind) return run_unbind(input, output);
    if (!have_output) return usage_error("-o is missing");
    // Only a book is refused standard output; --unbind writes a manuscript there without -o or
    // with -o -.
    if (output == "-") return usage_error("a book cannot go to standard output; name a file with -o");
    bool unknown = false;
    std::string error;
    const CarriedViewer* viewer = choose_viewer(carried_viewers, carried_viewer_count, target, unknown, error);
    // When choose_viewer sets unknown, the target name is a usage error (exit status 2); any other
    // failure gives exit status 1.
    if (viewer == nullptr) return unknown ? usage_error(error.c_str()) : fail(error);
    return run_bind(input, output, viewer, false, options);
}
