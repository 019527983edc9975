// A small program on the terminal back-end for the end-to-end tests. It
// shows a known screen (the 256 characters of the code page, the 16
// foreground and background colours, a cursor at a known place) and writes
// every key it reads on row 20, numbered, as the console gives it: "61" for
// a character, "00 48" for an extended key. Keys: q quits (code 0), h hides
// the cursor, w writes at the cursor, s leaves the terminal to a "child"
// that writes a line, and notes on row 21 whether the terminal modes were
// those the probe started with meanwhile. Its exit hook writes the exit code to
// the file OCTAVO_PROBE_MARK names, so tests see that the exit path ran.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/video.h"

namespace {

ExitProc saved_exit_proc = nullptr;
termios start_modes{};

void probe_exit_hook() {
    exit_proc = saved_exit_proc;
    const char* path = std::getenv("OCTAVO_PROBE_MARK");
    if (path == nullptr) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string text = "exit " + std::to_string(exit_code) + "\n";
    if (write(fd, text.data(), text.size()) < 0) {
        // nothing to do: the test sees the missing mark
    }
    close(fd);
}

void put(int column, int row, uint8_t ch, uint8_t attr) {
    uint8_t* cell = video_text_memory() + text_cell_offset(column, row);
    cell[0] = ch;
    cell[1] = attr;
}

void put_text(int column, int row, const std::string& text, uint8_t attr) {
    for (char c : text) put(column++, row, static_cast<uint8_t>(c), attr);
}

void draw() {
    const char* adapters[] = {"mono", "cga", "ega", "vga"};
    put_text(1, 1, "Octavo terminal probe", 0x1F);
    put_text(30, 1, "rows " + std::to_string(video_rows()), 0x07);
    put_text(40, 1, std::string("adapter ") + adapters[static_cast<int>(video_adapter())], 0x07);
    for (int b = 0; b < 256; ++b) put(1 + b % 64, 3 + b / 64, static_cast<uint8_t>(b), 0x07);
    for (int c = 0; c < 16; ++c) {
        put(1 + 2 * c, 8, 'X', static_cast<uint8_t>(c));       // foreground c on black
        put(1 + 2 * c, 9, ' ', static_cast<uint8_t>(c << 4));  // background c
    }
    put_text(1, 10, "MDA", 0x01);  // underlined on a monochrome adapter
    put_text(5, 10, "REV", 0x70);
    put_text(1, video_rows(), "bottom row", 0x70);
    put(80, video_rows(), '>', 0x4E);
    video_touch();
}

void show_key(int count, const std::string& key) {
    char line[40];
    std::snprintf(line, sizeof line, "Key %-3d %-8s", count, key.c_str());
    put_text(1, 20, line, 0x07);
    video_touch();
}

// What a program run does: the terminal is the child's meanwhile.
void run_child() {
    host().suspend();
    termios modes{};
    tcgetattr(STDIN_FILENO, &modes);
    bool same = modes.c_lflag == start_modes.c_lflag && modes.c_iflag == start_modes.c_iflag &&
                modes.c_oflag == start_modes.c_oflag &&
                std::memcmp(modes.c_cc, start_modes.c_cc, sizeof modes.c_cc) == 0;
    const char line[] = "child program ran\r\n";
    if (write(STDOUT_FILENO, line, sizeof line - 1) < 0) same = false;
    host().resume();
    put_text(1, 21, same ? "resumed, modes as at start" : "resumed, modes changed", 0x07);
    video_touch();
}

}  // namespace

int main(int argc, char** argv) {
    runtime_set_args(argc, argv);
    tcgetattr(STDIN_FILENO, &start_modes);
    runtime_start();
    host_use(terminal_backend());
    console_start();
    saved_exit_proc = exit_proc;
    exit_proc = probe_exit_hook;
    if (param_str(1) != "blink") video_set_blinking(false);
    draw();
    console_goto(10, 14);
    int count = 0;
    for (;;) {
        uint8_t ch = console_read_key();
        char text[16];
        if (ch == 0) {
            std::snprintf(text, sizeof text, "00 %02X", console_read_key());
        } else {
            std::snprintf(text, sizeof text, "%02X", ch);
        }
        show_key(++count, text);
        if (ch == 'q') runtime_halt(0);
        if (ch == 'h') video_set_cursor_shape(0x20, 0);
        if (ch == 'w') console_write("written");
        if (ch == 's') run_child();
    }
}
