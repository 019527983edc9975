// The features these tests link start afresh for every command view, in the
// program entry's order.
#include "launcher/run.h"
#include "tests/support/command_view.h"

namespace {
[[maybe_unused]] const bool registered = command_view_also_starts({run_init});
}
