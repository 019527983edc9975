// Memory pages of the program's own file that it has read and will not need
// again soon: given back to the host, which brings them in again from the
// file at the next read. Only for data that nothing has written since the
// program started: a written page would come back as the file has it.
#pragma once

#include <cstddef>

// Gives back the whole pages that lie inside [start, start + size); the
// parts of pages at either end stay.
void pages_release(const void* start, std::size_t size);
