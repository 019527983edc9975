// The features these tests link start afresh for every command view, in the
// program entry's order.
#include "output/print_setup.h"
#include "output/printrun.h"
#include "output/sendfile.h"
#include "search/find.h"
#include "tests/support/command_view.h"

namespace {
[[maybe_unused]] const bool registered =
    command_view_also_starts({find_init, sendfile_init, printer_init, printrun_init});
}
