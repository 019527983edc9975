#include "platform/keymap.h"

#include "platform/cp437.h"
#include "platform/key_codes.h"

// The key table. A row is one key of the PC keyboard: a character key (what
// it types alone and with Shift) or a named key (the terminfo names of its
// sequences), with the BIOS key word of each form. Scan codes are those of
// the PC/AT keyboard; extended keys carry character code 0.
//
// Named keys: `name` is the sequence of the key alone. The terminal reports
// modified forms with the names stem (Shift), stem3 (Alt), stem4
// (Shift+Alt), stem5 (Ctrl), stem6 (Shift+Ctrl); function key n reports
// Shift, Ctrl, Shift+Ctrl and Alt as kf(n+12), kf(n+24), kf(n+36), kf(n+48).
// The PC ignores Shift on the grey cursor keys; Shift+Alt counts as Alt and
// Shift+Ctrl as Ctrl.

namespace {

struct PcKey {
    const char* name;  // named key: the key alone; nullptr for a character key
    const char* stem;  // named key: stem of the modified forms' names
    int fkey;          // function key number, 0 for others
    char32_t normal;   // character key: what it types alone
    char32_t shifted;  // and with Shift (0: nothing else)
    uint16_t plain, shift, ctrl, alt;
};

constexpr uint16_t X(uint8_t scan) { return key_extended(scan); }
constexpr uint16_t C(uint8_t ch, uint8_t scan) { return key_char(ch, scan); }

// A letter key: lower and upper case, Ctrl gives 01h-1Ah, Alt the scan code.
constexpr PcKey letter(char lower, uint8_t scan) {
    uint8_t l = static_cast<uint8_t>(lower);
    uint8_t u = static_cast<uint8_t>(l - 0x20);
    return {nullptr, nullptr, 0, l, u, C(l, scan), C(u, scan), C(l & 0x1F, scan), X(scan)};
}

// clang-format off
constexpr PcKey kKeys[] = {
    // Fields: name, stem, fkey, normal, shifted; then the key words plain, shift, ctrl, alt.
    // Keys whose character doubles as a Ctrl+letter come first, so that they win.
    {nullptr, nullptr, 0, kKeyBackspace, 0x00, C(kKeyBackspace,kScanBackspace), C(kKeyBackspace,kScanBackspace), C(0x7F,kScanBackspace), X(kScanBackspace)},
    {"kbs",   nullptr, 0, 0x00,          0x00, C(kKeyBackspace,kScanBackspace), C(kKeyBackspace,kScanBackspace), C(0x7F,kScanBackspace), X(kScanBackspace)},
    {nullptr, nullptr, 0, kKeyTab,       0x00, C(kKeyTab,kScanTab),             X(kScanShiftTab),                X(0x94),                X(0xA5)},
    {"kcbt",  nullptr, 0, 0x00,          0x00, X(kScanShiftTab),                X(kScanShiftTab),                X(0x94),                X(0xA5)},
    {nullptr, nullptr, 0, kKeyEnter,     0x00, C(kKeyEnter,kScanEnter),         C(kKeyEnter,kScanEnter),         C(0x0A,kScanEnter),     X(kScanEnter)},
    {"kent",  nullptr, 0, 0x00,          0x00, C(kKeyEnter,kScanEnter),         C(kKeyEnter,kScanEnter),         C(0x0A,kScanEnter),     X(kScanEnter)},
    {nullptr, nullptr, 0, kKeyEsc,       0x00, C(kKeyEsc,kScanEsc),             C(kKeyEsc,kScanEsc),             C(kKeyEsc,kScanEsc),    X(kScanEsc)},
    {nullptr, nullptr, 0, ' ',           0x00, C(' ',kScanSpace),               C(' ',kScanSpace),               C(' ',kScanSpace),      C(' ',kScanSpace)},

    letter('q', 0x10), letter('w', 0x11), letter('e', 0x12), letter('r', 0x13), letter('t', 0x14),
    letter('y', 0x15), letter('u', 0x16), letter('i', 0x17), letter('o', 0x18), letter('p', 0x19),
    letter('a', 0x1E), letter('s', 0x1F), letter('d', 0x20), letter('f', 0x21), letter('g', 0x22),
    letter('h', 0x23), letter('j', 0x24), letter('k', 0x25), letter('l', 0x26),
    letter('z', 0x2C), letter('x', 0x2D), letter('c', 0x2E), letter('v', 0x2F), letter('b', 0x30),
    letter('n', 0x31), letter('m', 0x32),

    {nullptr,    nullptr,  0,  '1',   '!',     C('1',0x02),  C('!',0x02),  0,            X(0x78)},
    {nullptr,    nullptr,  0,  '2',   '@',     C('2',0x03),  C('@',0x03),  X(0x03),      X(0x79)},  // Ctrl+2 is NUL
    {nullptr,    nullptr,  0,  '3',   '#',     C('3',0x04),  C('#',0x04),  0,            X(0x7A)},
    {nullptr,    nullptr,  0,  '4',   '$',     C('4',0x05),  C('$',0x05),  0,            X(0x7B)},
    {nullptr,    nullptr,  0,  '5',   '%',     C('5',0x06),  C('%',0x06),  0,            X(0x7C)},
    {nullptr,    nullptr,  0,  '6',   '^',     C('6',0x07),  C('^',0x07),  C(0x1E,0x07), X(0x7D)},
    {nullptr,    nullptr,  0,  '7',   '&',     C('7',0x08),  C('&',0x08),  0,            X(0x7E)},
    {nullptr,    nullptr,  0,  '8',   '*',     C('8',0x09),  C('*',0x09),  0,            X(0x7F)},
    {nullptr,    nullptr,  0,  '9',   '(',     C('9',0x0A),  C('(',0x0A),  0,            X(0x80)},
    {nullptr,    nullptr,  0,  '0',   ')',     C('0',0x0B),  C(')',0x0B),  0,            X(0x81)},
    {nullptr,    nullptr,  0,  '-',   '_',     C('-',0x0C),  C('_',0x0C),  C(0x1F,0x0C), X(0x82)},
    {nullptr,    nullptr,  0,  '=',   '+',     C('=',0x0D),  C('+',0x0D),  0,            X(0x83)},
    {nullptr,    nullptr,  0,  '[',   '{',     C('[',0x1A),  C('{',0x1A),  C(0x1B,0x1A), X(0x1A)},
    {nullptr,    nullptr,  0,  ']',   '}',     C(']',0x1B),  C('}',0x1B),  C(0x1D,0x1B), X(0x1B)},
    {nullptr,    nullptr,  0,  ';',   ':',     C(';',0x27),  C(':',0x27),  0,            X(0x27)},
    {nullptr,    nullptr,  0,  '\'',  '"',     C('\'',0x28), C('"',0x28),  0,            X(0x28)},
    {nullptr,    nullptr,  0,  '`',   '~',     C('`',0x29),  C('~',0x29),  0,            X(0x29)},
    {nullptr,    nullptr,  0,  '\\',  '|',     C('\\',0x2B), C('|',0x2B),  C(0x1C,0x2B), X(0x2B)},
    {nullptr,    nullptr,  0,  ',',   '<',     C(',',0x33),  C('<',0x33),  0,            X(0x33)},
    {nullptr,    nullptr,  0,  '.',   '>',     C('.',0x34),  C('>',0x34),  0,            X(0x34)},
    {nullptr,    nullptr,  0,  '/',   '?',     C('/',0x35),  C('?',0x35),  0,            X(0x35)},

    // The grey cursor keys.
    {"khome", "kHOM",  0, 0, 0, X(kScanHome),  X(kScanHome),  X(kScanCtrlHome),  X(0x97)},
    {"kcuu1", "kUP",   0, 0, 0, X(kScanUp),    X(kScanUp),    X(0x8D),           X(0x98)},
    {"kri",   nullptr, 0, 0, 0, X(kScanUp),    X(kScanUp),    X(0x8D),           X(0x98)},  // Shift+Up
    {"kpp",   "kPRV",  0, 0, 0, X(kScanPgUp),  X(kScanPgUp),  X(kScanCtrlPgUp),  X(0x99)},
    {"kcub1", "kLFT",  0, 0, 0, X(kScanLeft),  X(kScanLeft),  X(kScanCtrlLeft),  X(0x9B)},
    {"kcuf1", "kRIT",  0, 0, 0, X(kScanRight), X(kScanRight), X(kScanCtrlRight), X(0x9D)},
    {"kend",  "kEND",  0, 0, 0, X(kScanEnd),   X(kScanEnd),   X(kScanCtrlEnd),   X(0x9F)},
    {"kcud1", "kDN",   0, 0, 0, X(kScanDown),  X(kScanDown),  X(0x91),           X(0xA0)},
    {"kind",  nullptr, 0, 0, 0, X(kScanDown),  X(kScanDown),  X(0x91),           X(0xA0)},  // Shift+Down
    {"knp",   "kNXT",  0, 0, 0, X(kScanPgDn),  X(kScanPgDn),  X(kScanCtrlPgDn),  X(0xA1)},
    {"kich1", "kIC",   0, 0, 0, X(kScanIns),   X(kScanIns),   X(0x92),           X(0xA2)},
    {"kdch1", "kDC",   0, 0, 0, X(kScanDel),   X(kScanDel),   X(0x93),           X(0xA3)},

    // Function keys.
    {"kf1",  nullptr, 1,  0, 0, X(kScanF1),  X(0x54), X(0x5E), X(0x68)},
    {"kf2",  nullptr, 2,  0, 0, X(kScanF2),  X(0x55), X(0x5F), X(0x69)},
    {"kf3",  nullptr, 3,  0, 0, X(kScanF3),  X(0x56), X(0x60), X(0x6A)},
    {"kf4",  nullptr, 4,  0, 0, X(kScanF4),  X(0x57), X(0x61), X(0x6B)},
    {"kf5",  nullptr, 5,  0, 0, X(kScanF5),  X(0x58), X(0x62), X(0x6C)},
    {"kf6",  nullptr, 6,  0, 0, X(kScanF6),  X(0x59), X(0x63), X(0x6D)},
    {"kf7",  nullptr, 7,  0, 0, X(kScanF7),  X(0x5A), X(0x64), X(0x6E)},
    {"kf8",  nullptr, 8,  0, 0, X(kScanF8),  X(0x5B), X(0x65), X(0x6F)},
    {"kf9",  nullptr, 9,  0, 0, X(kScanF9),  X(0x5C), X(0x66), X(0x70)},
    {"kf10", nullptr, 10, 0, 0, X(kScanF10), X(0x5D), X(0x67), X(0x71)},
    {"kf11", nullptr, 11, 0, 0, X(kScanF11), X(0x87), X(0x89), X(0x8B)},
    {"kf12", nullptr, 12, 0, 0, X(kScanF12), X(0x88), X(0x8A), X(0x8C)},
};
// clang-format on

void add(std::vector<KeyBinding>& out, std::string name, uint16_t word, uint16_t alt_word) {
    if (word != 0) out.push_back(KeyBinding{std::move(name), word, alt_word});
}

}  // namespace

std::vector<KeyBinding> keymap_bindings() {
    std::vector<KeyBinding> out;
    for (const PcKey& k : kKeys) {
        if (k.name == nullptr) continue;
        add(out, k.name, k.plain, k.alt);
        if (k.stem != nullptr) {
            std::string stem = k.stem;
            add(out, stem, k.shift, k.alt);
            add(out, stem + "3", k.alt, k.alt);
            add(out, stem + "4", k.alt, k.alt);
            add(out, stem + "5", k.ctrl, k.alt);
            add(out, stem + "6", k.ctrl, k.alt);
        }
        if (k.fkey != 0) {
            add(out, "kf" + std::to_string(k.fkey + 12), k.shift, k.alt);
            add(out, "kf" + std::to_string(k.fkey + 24), k.ctrl, k.alt);
            add(out, "kf" + std::to_string(k.fkey + 36), k.ctrl, k.alt);
            add(out, "kf" + std::to_string(k.fkey + 48), k.alt, k.alt);
        }
    }
    return out;
}

uint16_t keymap_char(char32_t ch, bool alt) {
    if (ch == 0x7F) ch = 0x08;  // terminals send DEL for Backspace
    // A terminal that gives Alt as the eighth bit sends Alt+C as E3h (which
    // a UTF-8 terminal sends as U+00E3): a letter or digit with that bit set
    // is taken as Alt and the key.
    if (!alt && ch >= 0x80 && ch <= 0xFF) {
        char32_t low = ch & 0x7F;
        bool letter = (low >= 'a' && low <= 'z') || (low >= 'A' && low <= 'Z');
        if (letter || (low >= '0' && low <= '9')) return keymap_char(low, true);
    }
    for (const PcKey& k : kKeys) {
        if (k.name != nullptr) continue;
        bool typed = ch == k.normal || (k.shifted != 0 && ch == k.shifted);
        if (alt) {
            if (typed) return k.alt;
            continue;
        }
        if (ch == k.normal) return k.plain;
        if (k.shifted != 0 && ch == k.shifted) return k.shift;
        // Control characters come from Ctrl+key; NUL is Ctrl+@, which the PC
        // gives as an extended key (other extended Ctrl forms type nothing).
        bool nul = ch == 0 && k.shifted == U'@';
        if (ch < 0x20 && k.ctrl != 0 && (k.ctrl & 0xFF) == ch && (ch != 0 || nul)) return k.ctrl;
    }
    // Other characters arrive without a key of their own, as the PC's
    // Alt+keypad entry gives them: the code page 437 byte, scan code 0.
    uint8_t byte = 0;
    if (!alt && ch >= 0x80 && cp437_from_unicode(ch, byte)) return key_char(byte);
    return 0;
}

uint16_t keymap_text_char(char32_t ch) {
    if (ch < 0x80) return keymap_char(ch, false);
    uint8_t byte = 0;
    if (cp437_from_unicode(ch, byte) && byte >= 0x80) return key_char(byte);
    return 0;
}
