// The book program: the viewer on the terminal back-end, showing the book
// linked into this executable.
#include "image/book.h"
#include "platform/host.h"
#include "platform/runtime.h"
#include "platform/terminal.h"
#include "viewer/entry.h"

int main(int argc, char** argv) {
    runtime_set_args(argc, argv);
    host_use(terminal_backend());
    image_init();
    program_entry();
}
