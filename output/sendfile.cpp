#include "output/sendfile.h"

#include <string>

#include "image/book.h"
#include "platform/dos_exec.h"
#include "platform/dos_files.h"
#include "platform/text_file.h"
#include "search/dialogs.h"
#include "search/find.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"
#include "view/view_state.h"

// Send to file owns the file name of the last prompt and the failure flag of
// the last checked file operation. The output file is the run-time's text
// file (platform/text_file.h), whose 1,024-byte buffer makes the disk
// writes whole blocks; it is open only inside send_to_file. The scope
// question lives here because printing asks it too; the scope itself
// belongs to find (search/find.h). A name is typed in PC characters and
// given to the host in its own spelling; one typed with a leading "~/" is
// taken in the reader's home folder (the environment's HOME).

String255 send_file_name = {};
bool io_failed = false;

static std::string file_path(const String255& name);
static bool file_exists(const std::string& path);
// What became of one line of the scope.
enum class LineOutcome : uint8_t { skipped, written, failed };

static LineOutcome write_text_line(LineNumber line);
static void sending_banner();
static void close_quietly();

void sendfile_init() {
    send_file_name.clear();
    io_failed = false;
}

int file_byte(uint8_t c) {
    switch (c) {
        case kUnderlineOn:
        case kBoldOn:
        case kItalicOn:
            return '<';
        case kUnderlineOff:
        case kBoldOff:
        case kItalicOff:
            return '>';
        case kFormFeed:
            return ' ';
        case kPageBreakMark:
            return kFileDropsChar;
        default:
            return c;
    }
}

void check_io() { io_failed = text_file_result() != kDosOk; }

void choose_output_scope() {
    uint8_t answer = ask_output_scope();
    if (answer == kChoiceCancelled) return;
    hide_cursor();
    if (book->header.section_start_count == 0 && answer == 'S') answer = 'W';
    switch (answer) {
        case 'W':
            scope_first = 1;
            scope_last = line_count;
            break;
        case 'S':
            scope_first = section_first_line();
            scope_last = section_last_line();
            break;
        default: {
            uint32_t last = static_cast<uint32_t>(top_line) + screen_rows - 3;
            scope_first = top_line;
            scope_last = static_cast<LineNumber>(last > line_count ? line_count : last);
            break;
        }
    }
    use_text_attr();
    draw_status_lines();
}

// The name as the file functions take it: in the host's spelling, and a
// leading "~/" becomes the home folder; without a HOME the name stays as
// typed.
static std::string file_path(const String255& name) {
    std::string path = text_file_host_name(name.view());
    if (path.rfind("~/", 0) != 0) return path;
    std::string home = dos_environment("HOME");
    if (home.empty()) return path;
    if (home.back() == '/') home.pop_back();
    return home + path.substr(1);
}

// Opening for reading tells whether the file is there.
static bool file_exists(const std::string& path) {
    DosHandle handle = 0;
    if (dos_open(path, kOpenRead, handle) != kDosOk) return false;
    dos_close(handle);
    return true;
}

// The close (which writes out the buffer's rest) reports nothing.
static void close_quietly() {
    text_file_close();
    text_file_result();
}

static void sending_banner() {
    std::string text = " . . . sending text to ";
    text += upper_string(send_file_name).view();
    text += ' ';
    put_text(1, screen_rows, dialog_attr, text);
}

// Writes one line of the scope; a screen-only line is skipped.
static LineOutcome write_text_line(LineNumber line) {
    line_buffer = fetch_line(line, true);
    if (is_screen_only_line(line_buffer.view())) return LineOutcome::skipped;
    String255 text = make_pstring<255>(margin_text.view());
    text.append(line_buffer.view());
    line_buffer = text;
    bool failed = false;
    for (std::size_t i = 0; i < line_buffer.length && !failed; ++i) {
        int byte = file_byte(line_buffer.chars[i]);
        if (byte == kFileDropsChar) continue;
        text_file_write_char(static_cast<uint8_t>(byte));
        check_io();
        failed = io_failed;
    }
    text_file_write_line_end();
    check_io();
    return failed || io_failed ? LineOutcome::failed : LineOutcome::written;
}

void send_to_file() {
    choose_output_scope();
    if (prompt_exit_key == kKeyEsc) return;
    send_file_name = prompt_text("Filename to send to: ", send_file_name.view(), FieldKind::file_name);
    if (prompt_exit_key == kKeyEsc) {
        draw_status_lines();
        return;
    }
    const std::string path = file_path(send_file_name);
    if (file_exists(path)) {
        bool overwrite = ask_overwrite();
        if (!overwrite) return;
    }
    text_file_rewrite(path);
    check_io();
    if (io_failed) {
        std::string message = "Cannot create ";
        message += send_file_name.view();
        show_message(message);
        draw_status_lines();
        return;
    }
    sending_banner();

    for (int i = 0; i < 2; ++i) {
        text_file_write_line_end();
        check_io();
        if (io_failed) {
            show_message("File write error");
            close_quietly();
            draw_status_lines();
            return;
        }
    }

    for (uint32_t l = scope_first; l <= scope_last; ++l) {
        LineOutcome outcome = write_text_line(static_cast<LineNumber>(l));
        if (outcome == LineOutcome::skipped) continue;
        if (key_waiting()) {
            uint8_t key = read_key();
            if (key == kKeyEsc && !ExtendedKey) {
                close_quietly();
                dos_delete_plain_file(path);
                draw_status_lines();
                draw_page();
                return;
            }
        }
        if (outcome == LineOutcome::failed) {
            show_message("File write error");
            close_quietly();
            draw_status_lines();
            return;
        }
    }
    // The close writes out the buffer's rest; a disk that refuses it must
    // not pass for a complete file.
    text_file_close();
    check_io();
    if (io_failed) show_message("File write error");
    draw_status_lines();
}
