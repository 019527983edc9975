// The console's control events (Ctrl+C, Ctrl+Break, the window closed, the
// reader logging off), shared by the signal and program services.
#pragma once

// While a child program runs, Ctrl+C and Ctrl+Break are the child's: the
// program lets them pass without noting a break. Holds nest: each true is
// ended by a false.
void console_control_hold(bool hold);
