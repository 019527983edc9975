// The terminal back-end end to end, on the probe program: glyphs, colours,
// cursor, every key the viewer uses, resizing and the small-terminal notice.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "tests/e2e/harness.h"

namespace {

using e2e::Cell;
using e2e::Options;
using e2e::Session;

class Probe : public testing::Test {
protected:
    void start(Options options = Options()) {
        std::string probe = e2e::probe_path();
        if (probe.empty()) GTEST_SKIP() << "the probe program is not built";
        ASSERT_TRUE(session.start(probe, options)) << session.failure();
        ASSERT_TRUE(session.wait_for_text("Octavo terminal probe")) << session.screen_text();
        ASSERT_TRUE(session.wait_settled());
    }

    // Sends a key and returns what the probe read, e.g. "00 48".
    std::string key_after(const std::function<void()>& send) {
        ++keys_sent;
        send();
        std::string marker = "Key " + std::to_string(keys_sent) + " ";
        if (!session.wait_for_text(marker, 3000)) return "(no key) " + session.row_text(20);
        session.wait_settled(30);
        std::string row = session.row_text(20);
        std::string rest = row.substr(row.find(marker) + marker.size());
        size_t start = rest.find_first_not_of(' ');
        return start == std::string::npos ? "" : rest.substr(start);
    }

    Session session;
    int keys_sent = 0;
};

TEST_F(Probe, ShowsEveryCharacterAsItsGlyph) {
    start();
    EXPECT_EQ(session.row_text(1), "Octavo terminal probe        rows 25   adapter vga");
    // Code page 437 from 00h to FFh, 64 a row; 00h shows blank.
    EXPECT_EQ(session.row_text(3), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼ !\"#$%&'()*+,-./0123456789:;<=>?");
    EXPECT_EQ(session.row_text(4), "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂");
    EXPECT_EQ(session.row_text(5), "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐");
    EXPECT_EQ(session.row_text(6), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0");
    EXPECT_EQ(session.row_text(25).substr(0, 10), "bottom row");
    EXPECT_EQ(session.cell(80, 25).ch, U'>');  // the last cell is written too
}

TEST_F(Probe, ColoursFollowThePcPaletteWithBrightBackgrounds) {
    start();
    for (int c = 0; c < 16; ++c) {
        Cell fore = session.cell(1 + 2 * c, 8);
        Cell back = session.cell(1 + 2 * c, 9);
        int expected = e2e::palette_256(c);
        EXPECT_EQ(fore.fg_index, expected) << "foreground " << c;
        EXPECT_EQ(back.bg_index, expected) << "background " << c;
        EXPECT_FALSE(back.blink) << c;
    }
    Cell title = session.cell(1, 1);  // 1Fh: white on blue
    EXPECT_EQ(title.fg_index, e2e::palette_256(15));
    EXPECT_EQ(title.bg_index, e2e::palette_256(1));
    Cell plain = session.cell(30, 1);  // 07h
    EXPECT_EQ(plain.fg_index, e2e::palette_256(7));
    EXPECT_EQ(plain.bg_index, e2e::palette_256(0));
}

TEST_F(Probe, BlinkingOnGivesBlinkAndDarkBackgrounds) {
    Options options;
    options.args = {"blink"};
    start(options);
    Cell back = session.cell(1 + 2 * 12, 9);  // C0h: blinking, red background
    EXPECT_TRUE(back.blink);
    EXPECT_EQ(back.bg_index, e2e::palette_256(4));
}

TEST_F(Probe, EightColourTerminalUsesBoldForBrightForegrounds) {
    Options options;
    options.term = "xterm";
    start(options);
    Cell yellow = session.cell(1 + 2 * 14, 8);
    EXPECT_EQ(yellow.fg_index, 3);  // ANSI yellow is PC brown
    EXPECT_TRUE(yellow.bold);
    Cell red = session.cell(1 + 2 * 4, 8);
    EXPECT_EQ(red.fg_index, 1);
    EXPECT_FALSE(red.bold);
}

// A console whose colours can be redefined gets the PC palette (ANSI colour
// 3 becomes the PC's brown, AA5500h) and has its palette given back at the end.
TEST_F(Probe, RedefinablePaletteIsSetAndGivenBack) {
    Options options;
    options.term = "linux";
    start(options);
    const std::string brown = "\x1b]P3aa5500";
    size_t set = session.output().find(brown);
    ASSERT_NE(set, std::string::npos);
    session.send_text("q");
    int code = -1;
    ASSERT_TRUE(session.wait_exit(code));
    EXPECT_EQ(code, 0);
    const std::string& out = session.output();
    size_t back = out.find("\x1b]P3", out.rfind(brown) + brown.size());
    size_t reset = out.find("\x1b]R", set);
    EXPECT_TRUE(back != std::string::npos || reset != std::string::npos) << "palette not given back";
}

TEST_F(Probe, MonochromeTerminalGetsTheMonochromeAdapter) {
    Options options;
    options.term = "vt100";
    start(options);
    EXPECT_NE(session.row_text(1).find("adapter mono"), std::string::npos) << session.row_text(1);
    EXPECT_TRUE(session.cell(5, 10).reverse);    // 70h
    EXPECT_TRUE(session.cell(1, 10).underline);  // 01h on a monochrome adapter
    EXPECT_TRUE(session.cell(1, 1).bold);        // 1Fh: bright
    EXPECT_TRUE(session.cell(1, 1).fg_default);
}

TEST_F(Probe, AdapterCanBeChosen) {
    Options options;
    options.env = {"OCTAVO_ADAPTER=cga"};
    start(options);
    EXPECT_NE(session.row_text(1).find("adapter cga"), std::string::npos) << session.row_text(1);
}

TEST_F(Probe, AsciiStandInsWithoutUnicodeLocale) {
    Options options;
    options.env = {"LANG=C"};
    start(options);
    EXPECT_EQ(session.row_text(5).substr(45, 16), "!<>###|++++++|++");  // ADh to BCh
}

TEST_F(Probe, CursorFollowsTheEmulatedCursor) {
    start();
    EXPECT_TRUE(session.cursor_visible());
    EXPECT_EQ(session.cursor_row(), 14);
    EXPECT_EQ(session.cursor_col(), 10);
    EXPECT_EQ(key_after([&] { session.send_text("w"); }), "77");
    EXPECT_EQ(session.row_text(14), "         written");
    EXPECT_EQ(session.cursor_col(), 17);
    EXPECT_EQ(key_after([&] { session.send_text("h"); }), "68");
    EXPECT_FALSE(session.cursor_visible());
}

TEST_F(Probe, KeysArriveAsTheBiosGivesThem) {
    start();
    struct KeyCase {
        const char* what;
        std::function<void(Session&)> send;
        const char* read;
    };
    const KeyCase cases[] = {
        {"a", [](Session& s) { s.send_text("a"); }, "61"},
        {"Shift+A", [](Session& s) { s.send_text("A"); }, "41"},
        {"Enter", [](Session& s) { s.send_key(VTERM_KEY_ENTER); }, "0D"},
        {"Backspace", [](Session& s) { s.send_key(VTERM_KEY_BACKSPACE); }, "08"},
        {"Tab", [](Session& s) { s.send_key(VTERM_KEY_TAB); }, "09"},
        {"Shift+Tab", [](Session& s) { s.send_key(VTERM_KEY_TAB, VTERM_MOD_SHIFT); }, "00 0F"},
        {"Esc", [](Session& s) { s.send_key(VTERM_KEY_ESCAPE); }, "1B"},
        {"Ctrl+A", [](Session& s) { s.send_char('a', VTERM_MOD_CTRL); }, "01"},
        {"Alt+C", [](Session& s) { s.send_char('c', VTERM_MOD_ALT); }, "00 2E"},
        {"Alt+X", [](Session& s) { s.send_char('x', VTERM_MOD_ALT); }, "00 2D"},
        {"Up", [](Session& s) { s.send_key(VTERM_KEY_UP); }, "00 48"},
        {"Down", [](Session& s) { s.send_key(VTERM_KEY_DOWN); }, "00 50"},
        {"Left", [](Session& s) { s.send_key(VTERM_KEY_LEFT); }, "00 4B"},
        {"Right", [](Session& s) { s.send_key(VTERM_KEY_RIGHT); }, "00 4D"},
        {"Home", [](Session& s) { s.send_key(VTERM_KEY_HOME); }, "00 47"},
        {"End", [](Session& s) { s.send_key(VTERM_KEY_END); }, "00 4F"},
        {"PgUp", [](Session& s) { s.send_key(VTERM_KEY_PAGEUP); }, "00 49"},
        {"PgDn", [](Session& s) { s.send_key(VTERM_KEY_PAGEDOWN); }, "00 51"},
        {"Ins", [](Session& s) { s.send_key(VTERM_KEY_INS); }, "00 52"},
        {"Del", [](Session& s) { s.send_key(VTERM_KEY_DEL); }, "00 53"},
        {"Ctrl+Left", [](Session& s) { s.send_key(VTERM_KEY_LEFT, VTERM_MOD_CTRL); }, "00 73"},
        {"Ctrl+Right", [](Session& s) { s.send_key(VTERM_KEY_RIGHT, VTERM_MOD_CTRL); }, "00 74"},
        {"Ctrl+PgUp", [](Session& s) { s.send_key(VTERM_KEY_PAGEUP, VTERM_MOD_CTRL); }, "00 84"},
        {"Ctrl+PgDn", [](Session& s) { s.send_key(VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL); }, "00 76"},
        {"Shift+Up", [](Session& s) { s.send_key(VTERM_KEY_UP, VTERM_MOD_SHIFT); }, "00 48"},
        {"Alt+Up", [](Session& s) { s.send_key(VTERM_KEY_UP, VTERM_MOD_ALT); }, "00 98"},
        {"F1", [](Session& s) { s.send_key(e2e::function_key(1)); }, "00 3B"},
        {"F5", [](Session& s) { s.send_key(e2e::function_key(5)); }, "00 3F"},
        {"F10", [](Session& s) { s.send_key(e2e::function_key(10)); }, "00 44"},
        {"Shift+F1", [](Session& s) { s.send_key(e2e::function_key(1), VTERM_MOD_SHIFT); }, "00 54"},
        {"Ctrl+F10", [](Session& s) { s.send_key(e2e::function_key(10), VTERM_MOD_CTRL); }, "00 67"},
        {"Alt+F2", [](Session& s) { s.send_key(e2e::function_key(2), VTERM_MOD_ALT); }, "00 69"},
        // In a UTF-8 locale a character from 80h up is typed text, never
        // Alt: it arrives as its code page byte, as Alt+keypad gives it.
        {"e acute", [](Session& s) { s.send_text("é"); }, "82"},
        {"u umlaut", [](Session& s) { s.send_text("ü"); }, "81"},
        {"pound", [](Session& s) { s.send_text("£"); }, "9C"},
        {"box drawing", [](Session& s) { s.send_text("╬"); }, "CE"},
        {"no-break space", [](Session& s) { s.send_text("\u00a0"); }, "FF"},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(key_after([&] { c.send(session); }), c.read) << c.what;
}

// A character the PC set lacks gives no key and sounds the bell; a glyph
// of a control byte is not typed as that control key.
TEST_F(Probe, CharacterThePcLacksRingsTheBell) {
    start();
    for (const char* missing : {"€", "ã", "♪"}) {
        std::size_t before = session.output().size();
        session.send_text(missing);
        EXPECT_EQ(key_after([&] { session.send_text("a"); }), "61") << missing;
        EXPECT_NE(session.output().find('\a', before), std::string::npos) << missing;
    }
}

// Alt with a function key as xterm sends it, where the terminal's
// description names no such key: the key table teaches it.
class ProbeUnder : public Probe, public testing::WithParamInterface<const char*> {};

TEST_P(ProbeUnder, AltFunctionKeysArriveWhereTheDescriptionLacksThem) {
    Options options;
    options.term = GetParam();
    start(options);
    EXPECT_EQ(key_after([&] { session.send_bytes("\x1b[1;3P"); }), "00 68");   // Alt+F1
    EXPECT_EQ(key_after([&] { session.send_bytes("\x1b[24;3~"); }), "00 8C");  // Alt+F12
}

INSTANTIATE_TEST_SUITE_P(Terms, ProbeUnder, testing::Values("screen", "linux", "rxvt-unicode"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Esc and, in the same burst, a character that has no Alt form: both keys
// arrive, the character as its code page byte.
TEST_F(Probe, EscThenACharacterWithNoAltFormGivesBoth) {
    start();
    for (const auto& [text, byte] : {std::pair{"\x1b\u00a3", "9C"}, std::pair{"\x1b\u00e9", "82"}}) {
        ++keys_sent;  // the Esc; key_after waits for the key after it
        EXPECT_EQ(key_after([&] { session.send_bytes(text); }), byte) << byte;
    }
}

TEST_F(Probe, EscAloneArrivesPromptly) {
    start();
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(key_after([&] { session.send_key(VTERM_KEY_ESCAPE); }), "1B");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before).count();
    EXPECT_LT(ms, 700);  // not the second that terminal libraries commonly wait
}

// A terminal's reports and pasted-text markers are escape sequences of no
// key: they go whole, and are not typed as Alt+[ and letters.
TEST_F(Probe, EscapeSequencesOfNoKeyAreNotTyped) {
    start();
    for (const char* report : {"\x1b[200~", "\x1b[201~", "\x1b[I", "\x1b[1;7A", "\x1bOE"}) {
        EXPECT_EQ(key_after([&] { session.send_bytes(std::string(report) + "x"); }), "78") << report + 1;
    }
}

// A stop asked from outside (SIGTSTP, as a shell's suspend sends it) gives
// the terminal back as Ctrl+Z does before the program stops; when it goes
// on, its screen is back and keys are read as before. (Started without a
// job-control shell, the program is not stopped: the kernel drops the stop
// of a process group no shell would continue.)
TEST_F(Probe, StopFromOutsideGivesTheTerminalBackFirst) {
    start();
    const std::size_t before = session.output().size();
    session.signal(SIGTSTP);
    auto left_and_back = [&] {
        std::size_t left = session.output().find("\x1b[?1049l", before);
        return left != std::string::npos && session.output().find("\x1b[?1049h", left) != std::string::npos;
    };
    ASSERT_TRUE(session.wait_until(left_and_back)) << session.output().substr(before);
    EXPECT_NE(session.output().find("\x1b[?25h", before), std::string::npos);  // the cursor shown for the shell
    session.signal(SIGCONT);
    EXPECT_EQ(key_after([&] { session.send_text("w"); }), "77");
    EXPECT_TRUE(session.alt_screen());
    EXPECT_EQ(session.row_text(1), "Octavo terminal probe        rows 25   adapter vga");
}

TEST_F(Probe, ResizeRepaintsAndSmallTerminalShowsTheNotice) {
    start();
    session.resize(20, 60);
    ASSERT_TRUE(session.wait_for_text("Octavo needs a terminal of at least 80 x 25")) << session.screen_text();
    EXPECT_NE(session.screen_text().find("(this one is 60 x 20)"), std::string::npos) << session.screen_text();
    // Keys pressed while the notice shows are not taken.
    session.send_text("w");
    session.wait_settled();
    session.resize(30, 100);
    ASSERT_TRUE(session.wait_for_text("Octavo terminal probe")) << session.screen_text();
    session.wait_settled();
    EXPECT_EQ(session.screen_text().find("Octavo needs"), std::string::npos);
    // The probe keeps its 25 rows: the last shows on the terminal's last row.
    EXPECT_EQ(session.row_text(24), "");
    EXPECT_EQ(session.row_text(25), "");
    EXPECT_EQ(session.row_text(30).substr(0, 10), "bottom row");
    EXPECT_EQ(session.row_text(20), "");
    EXPECT_EQ(session.row_text(14), "");
    EXPECT_EQ(key_after([&] { session.send_text("w"); }), "77");
    EXPECT_EQ(session.row_text(14), "         written");
}

TEST_F(Probe, ChildProgramGetsTheTerminalAndTheScreenComesBack) {
    start();
    EXPECT_EQ(key_after([&] { session.send_text("s"); }), "73");
    ASSERT_TRUE(session.wait_for_text("resumed")) << session.screen_text();
    session.wait_settled();
    // What the child wrote stays, on the terminal's own screen, with what
    // the program writes afterwards drawn over it.
    EXPECT_EQ(session.row_text(21), "resumed, modes as at start");
    EXPECT_FALSE(session.alt_screen());
    EXPECT_NE(session.screen_text().find("child program ran"), std::string::npos) << session.screen_text();
    EXPECT_EQ(session.row_text(1), "Octavo terminal probe        rows 25   adapter vga");  // the screen handed over
    // The next key brings the program's own screen back, all repainted.
    EXPECT_EQ(key_after([&] { session.send_text("z"); }), "7A");
    EXPECT_TRUE(session.alt_screen());
    EXPECT_EQ(session.row_text(1), "Octavo terminal probe        rows 25   adapter vga");
    EXPECT_EQ(session.row_text(4), "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~⌂");
    EXPECT_EQ(session.row_text(21), "resumed, modes as at start");
    EXPECT_EQ(session.screen_text().find("child program ran"), std::string::npos);
}

TEST_F(Probe, UsesEveryRowOfATallTerminal) {
    Options options;
    options.rows = 50;
    start(options);
    EXPECT_NE(session.row_text(1).find("rows 50"), std::string::npos);
    EXPECT_EQ(session.row_text(50).substr(0, 10), "bottom row");
}

}  // namespace
