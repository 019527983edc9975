// The key sequences common terminals send, whatever their description
// says: xterm, VT220, rxvt, the Linux console, tmux and screen. The terminal
// back-end's key decoder takes them beside those of the terminal description.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A sequence and the key it stands for, as the key table gives it.
struct KeySequence {
    std::string sequence;   // the bytes the terminal sends
    uint16_t word = 0;      // the key as it arrives
    uint16_t alt_word = 0;  // the key when an Esc came just before it (Alt)
};

// Every sequence of the table, each once, with its key words.
std::vector<KeySequence> key_sequences();
