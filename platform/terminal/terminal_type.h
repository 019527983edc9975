// The terminal description (terminfo) the session loads: TERM's when this machine
// has it, otherwise the nearest common one that it has; and the note that
// names such a stand-in after the session.
#pragma once

#include <string>

// Loads the description to use, named in `type`; false, with why in
// `error`, when there is none or the terminal cannot address the cursor.
bool terminal_type_choose(std::string& type, std::string& error);
// Unloads the description at the end of the session.
void terminal_type_close();

// Writes to the error stream which description stood in for TERM, if one did.
void terminal_type_report();
