#include "platform/key_sequences.h"

#include <algorithm>
#include <utility>

#include "platform/keymap.h"

// The table of sequences. Each row is one key, named by the terminfo name
// of the key alone and the stem of its modified forms (see keymap.cpp);
// the forms it is sent in are made from the row by the rules below, so that
// each fact is written once.
//
// Forms (ESC [ is CSI, ESC O is SS3; m is 1 + Shift 1 + Alt 2 + Ctrl 4):
//   CSI x, SS3 x            cursor keys, Home, End (normal and application mode)
//   CSI 1 ; m x             the same with modifiers (xterm, tmux)
//   CSI n ~, CSI n ; m ~    Home 1 and 7, Ins 2, Del 3, End 4 and 8, PgUp 5,
//                           PgDn 6, F1-F12 11-24 (VT220, rxvt, Linux, screen)
//   CSI n $, CSI n ^, CSI n @   rxvt's Shift, Ctrl and Shift+Ctrl on those
//   CSI a-d, SS3 a-d        rxvt's Shift and Ctrl on the arrows
//   SS3 P-S, CSI 1 ; m P-S  F1-F4 (xterm), with modifiers
//   CSI [ A-E               F1-F5 on the Linux console
//   CSI Z                   Shift+Tab
// Modifier 7 and 8 (Ctrl+Alt) have no PC key and are left out.

namespace {

struct SequenceKey {
    const char* name;  // terminfo name of the key alone
    const char* stem;  // of its modified forms; nullptr for function keys
    int fkey;          // function key number, 0 for others
    char final;        // CSI x / SS3 x final byte, 0 if none
    char rxvt;         // rxvt's lower-case arrow final, 0 if none
    int tilde[2];      // CSI n ~ numbers, 0 if none
    char linux_fkey;   // CSI [ x on the Linux console, 0 if none
};

// clang-format off
constexpr SequenceKey kSequenceKeys[] = {
    // name     stem     fkey final rxvt  tilde      linux
    {"kcuu1",   "kUP",   0,   'A',  'a',  {0, 0},    0},
    {"kcud1",   "kDN",   0,   'B',  'b',  {0, 0},    0},
    {"kcuf1",   "kRIT",  0,   'C',  'c',  {0, 0},    0},
    {"kcub1",   "kLFT",  0,   'D',  'd',  {0, 0},    0},
    {"khome",   "kHOM",  0,   'H',  0,    {1, 7},    0},
    {"kend",    "kEND",  0,   'F',  0,    {4, 8},    0},
    {"kich1",   "kIC",   0,   0,    0,    {2, 0},    0},
    {"kdch1",   "kDC",   0,   0,    0,    {3, 0},    0},
    {"kpp",     "kPRV",  0,   0,    0,    {5, 0},    0},
    {"knp",     "kNXT",  0,   0,    0,    {6, 0},    0},
    {"kf1",     nullptr, 1,   'P',  0,    {11, 0},   'A'},
    {"kf2",     nullptr, 2,   'Q',  0,    {12, 0},   'B'},
    {"kf3",     nullptr, 3,   'R',  0,    {13, 0},   'C'},
    {"kf4",     nullptr, 4,   'S',  0,    {14, 0},   'D'},
    {"kf5",     nullptr, 5,   0,    0,    {15, 0},   'E'},
    {"kf6",     nullptr, 6,   0,    0,    {17, 0},   0},
    {"kf7",     nullptr, 7,   0,    0,    {18, 0},   0},
    {"kf8",     nullptr, 8,   0,    0,    {19, 0},   0},
    {"kf9",     nullptr, 9,   0,    0,    {20, 0},   0},
    {"kf10",    nullptr, 10,  0,    0,    {21, 0},   0},
    {"kf11",    nullptr, 11,  0,    0,    {23, 0},   0},
    {"kf12",    nullptr, 12,  0,    0,    {24, 0},   0},
};
// clang-format on

const std::string kCsi = "\x1b[";
const std::string kSs3 = "\x1bO";

// The terminfo name of a key with modifier m (2-6).
std::string modified_name(const SequenceKey& k, int m) {
    static const char* const kStemSuffix[] = {"", "", "", "3", "4", "5", "6"};
    static const int kFunctionOffset[] = {0, 0, 12, 48, 48, 24, 36};
    if (k.fkey != 0) return "kf" + std::to_string(k.fkey + kFunctionOffset[m]);
    return std::string(k.stem) + kStemSuffix[m];
}

struct Builder {
    std::vector<KeyBinding> bindings;  // sorted by terminfo name
    std::vector<KeySequence> out;

    void add(const std::string& sequence, const std::string& name) {
        auto found = std::lower_bound(bindings.begin(), bindings.end(), name,
                                      [](const KeyBinding& b, const std::string& n) { return b.capability < n; });
        if (found == bindings.end() || found->capability != name) return;
        out.push_back(KeySequence{sequence, found->word, found->alt_word});
    }

    void add_key(const SequenceKey& k) {
        if (k.final != 0) {
            add(kCsi + k.final, k.name);
            add(kSs3 + k.final, k.name);
            for (int m = 2; m <= 6; ++m) add(kCsi + "1;" + std::to_string(m) + k.final, modified_name(k, m));
        }
        if (k.rxvt != 0) {
            add(kCsi + k.rxvt, modified_name(k, 2));
            add(kSs3 + k.rxvt, modified_name(k, 5));
        }
        for (int n : k.tilde) {
            if (n == 0) continue;
            std::string number = std::to_string(n);
            add(kCsi + number + "~", k.name);
            for (int m = 2; m <= 6; ++m) add(kCsi + number + ";" + std::to_string(m) + "~", modified_name(k, m));
            if (k.fkey == 0) {
                add(kCsi + number + "$", modified_name(k, 2));
                add(kCsi + number + "^", modified_name(k, 5));
                add(kCsi + number + "@", modified_name(k, 6));
            }
        }
        if (k.linux_fkey != 0) add(kCsi + "[" + k.linux_fkey, k.name);
    }
};

}  // namespace

std::vector<KeySequence> key_sequences() {
    Builder b;
    b.bindings = keymap_bindings();
    // Of two rows with one name, the first counts.
    std::stable_sort(b.bindings.begin(), b.bindings.end(),
                     [](const KeyBinding& x, const KeyBinding& y) { return x.capability < y.capability; });
    b.out.reserve(512);
    for (const SequenceKey& k : kSequenceKeys) b.add_key(k);
    b.add(kCsi + "Z", "kcbt");
    // In sequence order, each once: of two forms that give the same bytes,
    // the first made counts.
    auto by_sequence = [](const KeySequence& x, const KeySequence& y) { return x.sequence < y.sequence; };
    std::stable_sort(b.out.begin(), b.out.end(), by_sequence);
    auto same = [](const KeySequence& x, const KeySequence& y) { return x.sequence == y.sequence; };
    b.out.erase(std::unique(b.out.begin(), b.out.end(), same), b.out.end());
    return std::move(b.out);
}
