// The terminal description the session opens: TERM's when this machine
// has it, otherwise the nearest common one that it has; and the note that
// names such a stand-in after the session.
#pragma once

#include <string>

// The description to open in `type`; false, with why in `error`, when
// there is none or the terminal cannot address the cursor.
bool terminal_type_choose(std::string& type, std::string& error);

// Writes to the error stream which description stood in for TERM, if one did.
void terminal_type_report();
