// The book program: the viewer on the terminal back-end, showing the book
// linked into this executable. A lone --help or --version is answered on
// standard output without taking the terminal.
#include <cstdio>
#include <string>
#include <string_view>

#include "image/book.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "platform/terminal.h"
#include "shell/entry.h"
#include "shell/usage.h"

int main(int argc, char** argv) {
    runtime_set_args(argc, argv);
    image_init();
    std::string_view program = argc > 0 ? argv[0] : "octavo";
    program.remove_prefix(program.rfind('/') == std::string_view::npos ? 0 : program.rfind('/') + 1);
    std::string answer = usage_answer(program, OCTAVO_VERSION);
    if (!answer.empty()) {
        bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    host_use(terminal_backend());
    program_entry();
}
