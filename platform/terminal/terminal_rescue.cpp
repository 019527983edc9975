#include "platform/terminal/terminal_rescue.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/runtime.h"
#include "platform/terminal/terminal_direct.h"

/*
 * The crash rescue of the terminal session. Owns a copy of the terminal's
 * modes from before the session and a fixed buffer of control strings,
 * both filled outside any signal handler; the rescue itself only calls
 * tcsetattr and write, which are safe in a signal handler.
 */

namespace {

constexpr std::size_t kResetMax = 256;

struct RescueState {
    termios modes{};
    bool have_modes = false;
    char reset[kResetMax] = {};
    std::size_t reset_length = 0;
};

RescueState rescue;

void rescue_terminal() {
    if (rescue.reset_length > 0) {
        ssize_t ignored = write(STDOUT_FILENO, rescue.reset, rescue.reset_length);
        (void)ignored;
    }
    if (rescue.have_modes) tcsetattr(STDIN_FILENO, TCSANOW, &rescue.modes);
}

}  // namespace

void terminal_rescue_save_modes(const termios& modes) {
    rescue.modes = modes;
    rescue.have_modes = true;
}

void terminal_rescue_arm() {
    // Leave the alternate screen, plain attributes, the cursor shown, the
    // keypad back in its normal mode.
    std::string reset;
    for (const char* capability : {"sgr0", "rmcup", "cnorm", "rmkx"}) reset += terminal_control(capability);
    rescue.reset_length = reset.size() <= kResetMax ? reset.size() : 0;
    std::memcpy(rescue.reset, reset.data(), rescue.reset_length);
    runtime_set_crash_rescue(rescue_terminal);
}

void terminal_rescue_disarm() { runtime_set_crash_rescue(nullptr); }
