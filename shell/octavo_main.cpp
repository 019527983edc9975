// The book program: the viewer on the host's display, showing the book
// linked into this executable. A lone --help or --version is answered on
// standard output without taking the terminal.
#include <cstdio>
#include <string>
#include <string_view>

#include "image/book.h"
#include "platform/host.h"
#include "platform/host_files.h"
#include "platform/runtime.h"
#include "shell/entry.h"
#include "shell/usage.h"

int main(int argc, char** argv) {
    runtime_set_args(argc, argv);
    image_init();
    std::string_view program = argc > 0 ? argv[0] : "octavo";
    std::size_t folder_end = program.find_last_of(kHostFolderSeparators);
    if (folder_end != std::string_view::npos) program.remove_prefix(folder_end + 1);
    std::string answer = usage_answer(program, OCTAVO_VERSION);
    if (!answer.empty()) {
        bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
        return written && std::fflush(stdout) == 0 ? 0 : 1;
    }
    host_use(display_backend());
    program_entry();
}
