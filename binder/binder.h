// The binder's core: reads a manuscript, chooses the fragment table, encodes
// and packs the lines into a book image, writes the image into a copy of
// the viewer program, and turns a book back into a manuscript. Shared by
// octavo-bind, the tests and the benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "image/book.h"

// One text line of a manuscript: its bytes as the reader gets them from the
// raw line decoder, except that a tab stays one byte.
struct ManuscriptLine {
    std::string text;
    uint32_t source_line = 0;  // line in the manuscript file, for messages
};

struct ManuscriptSection {
    std::string title;
    LineNumber first_line = 0;
};

// A parsed manuscript: the settings and texts of the header, in code page
// 437 bytes, and the lines of the book.
struct Manuscript {
    std::string title;
    std::vector<std::string> banners;
    std::vector<std::string> infos;
    uint8_t colour_scheme = 0;
    uint8_t left_margin = 0;
    uint8_t menu_style = 1;
    uint8_t output_rights = 3;
    bool encode = true;
    std::vector<ManuscriptSection> sections;
    std::vector<ManuscriptLine> lines;
};

// What a bind produced, for --check and the benchmarks.
struct BindStats {
    std::size_t lines = 0;
    std::size_t sections = 0;
    std::size_t plain_bytes = 0;   // the lines as plain storage: text and CR
    std::size_t stored_bytes = 0;  // the lines as stored: marker, codes, CR
    std::size_t fragments_used = 0;
    std::size_t area_bytes[kAreaCount] = {};  // bytes of lines in each area
};

// The stored form of every line and the fragment table it was made for.
struct EncodedBook {
    std::vector<std::string> fragments;  // at most 128, each 1..6 bytes
    std::vector<std::string> stored;     // one per line, without the CR
};

// Reads a manuscript; appends its messages in line order, each
// "FILE:LINE:COLUMN: error: ..." or "...: warning: ...", and returns false
// when there are errors (warnings alone do not stop a bind).
bool parse_manuscript(std::string_view text, std::string_view file_name, Manuscript& out,
                      std::vector<std::string>& errors);

// The forms of text the binder reads.
enum class SourceFormat { manuscript, markdown, text };

// How a Markdown file or a plain text becomes a book.
struct SourceOptions {
    SourceFormat format = SourceFormat::manuscript;
    std::string title;           // the book's title; empty: from the text or the file name
    unsigned section_level = 2;  // Markdown headings of levels 1..N start sections
};

// The form a file name asks for: Markdown for ".md" and ".markdown",
// otherwise a manuscript.
SourceFormat source_format_of(std::string_view file_name);

// Reads a plain text as it reads: no directives or escapes, tabs to stops
// of 8, a form feed as the page-break mark; messages as parse_manuscript
// gives them.
bool read_plain_text(std::string_view text, std::string_view file_name, const SourceOptions& options,
                     Manuscript& out, std::vector<std::string>& messages);

// The directives and limits of a manuscript, as --help shows them.
std::string manuscript_help();

// Chooses the fragment table for the lines and stores each line in the
// fewest bytes; plain storage for every line when `encode` is false.
EncodedBook encode_lines(const std::vector<std::string>& lines, bool encode);

// The stored form of one line for a given table (no CR): the shortest that
// decodes to `text`, or the plain marker and the text.
std::string encode_line(std::string_view text, const std::vector<std::string>& fragments);

// A slot that the command line fills to show progress: called between the
// steps of a bind with the share done so far, 0 to 100.
extern void (*bind_progress)(int percent);

// Packs a parsed manuscript into `out`; false with a message when the
// lines do not fit the six areas.
bool build_image(const Manuscript& manuscript, std::string_view file_name, BookImage& out,
                 std::vector<std::string>& errors, BindStats* stats);

// Parses, encodes and packs a manuscript into `out` (all of it rewritten);
// `messages` as parse_manuscript gives them.
bool bind_manuscript(std::string_view text, std::string_view file_name, BookImage& out,
                     std::vector<std::string>& errors, BindStats* stats = nullptr);

// Reads a manuscript, a Markdown file or a plain text as `options` says,
// then encodes and packs it as bind_manuscript does.
bool bind_source(std::string_view text, std::string_view file_name, const SourceOptions& options, BookImage& out,
                 std::vector<std::string>& errors, BindStats* stats = nullptr);

// A manuscript that binds to a book with the same header texts and settings
// and the same text for every line.
std::string unbind_book(const BookImage& image);

// The statistics report that --check prints.
std::string format_stats(const BindStats& stats);

// Where the book image lies in a program file (ELF or PE): the file offset
// and size of its .octbook section (in an ELF book bound by an earlier
// binder, .octavo.book); false when the file is not such a program.
bool find_book_section(std::string_view program, std::size_t& offset, std::size_t& size);

// A copy of the viewer program `program` with `image` in its book section;
// false with a message when the program has no section of the right size.
bool make_book_program(std::string_view program, const BookImage& image, std::string& out, std::string& error);

// The book image held by a bound program; false with a message when the
// file is not one.
bool read_book_program(std::string_view program, BookImage& image, std::string& error);

// The largest manuscript file that could still fit a book: every stored
// byte but the line ends expands to at most six characters, each written
// with at most five bytes ({xHH}); every line ends in CR LF; the directives
// take a little more. Anything larger is refused unread.
constexpr std::size_t kMaxManuscriptBytes = kAreaCount * kAreaSize * 6 * 5 + kMaxLines * 2 + 65536;

// The largest book program --unbind reads.
constexpr std::size_t kMaxBookProgramBytes = std::size_t{256} << 20;

// The whole contents of a file, or of standard input for "-"; false with a
// message when it cannot be read or holds more than `limit` bytes.
bool read_whole_file(const std::string& path, std::size_t limit, std::string& out, std::string& error);

// An output file on its way: the temporary file beside the file it will
// replace (the destination with its symbolic links followed).
struct OutputFile {
    std::string path;  // the file that is replaced
    std::string temp;  // the temporary file, mode 0600 until renamed
    int fd = -1;
};

// Installs the handlers that remove a temporary output file when the
// binder is interrupted (Ctrl+C, SIGTERM, SIGHUP, SIGQUIT; on Windows the
// console's control events).
void output_install_cleanup();

// The command line's words as UTF-8, the program's name first.
std::vector<std::string> host_arguments(int argc, char** argv);

// True when standard error is a terminal (or a console).
bool standard_error_is_terminal();

// Refuses with a message a destination that exists and is not a regular
// file (device, FIFO, folder, socket), and one that is the file `input`
// ("" or "-" for none), also through a link or another path.
bool output_check(const std::string& destination, const std::string& input, std::string& error);

// Checks a destination (output_check) and creates its temporary file.
bool output_open(const std::string& destination, const std::string& input, OutputFile& out, std::string& error);

// Writes the output, gives it permission bits `mode` (less the umask) and
// renames it into place; on failure nothing but the temporary file changed,
// and that is removed.
bool output_commit(OutputFile& file, std::string_view bytes, unsigned mode, std::string& error);

// Removes the temporary file of an output that is not wanted after all.
void output_abandon(OutputFile& file);

// output_open and output_commit in one.
bool write_file_safely(const std::string& path, std::string_view bytes, unsigned mode, const std::string& input,
                       std::string& error);

// Writes all of `bytes` to standard output; false with a message.
bool write_standard_output(std::string_view bytes, std::string& error);
