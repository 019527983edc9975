// The book inside tmux, a real terminal, under the TERM values readers
// have: every key of the key loop that comes as an escape sequence, sent as
// tmux sends it, moves the view as it should whatever the description of
// TERM lists; Ctrl+Z stops the book as a job of the shell and fg brings the
// same screen back. Skipped where tmux is not installed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/tmux.h"

namespace {

using e2e::Tmux;

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

class TmuxBook : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
    }

    // A book of two sections: the alphabet line, then "Line 2" to "Line 100".
    void bind_two_sections() {
        std::ostringstream out;
        out << "@title Keys\n@colours 5\n@encode off\n@section First\n" << kAlphabet << "\n";
        for (int i = 2; i <= 100; ++i) {
            if (i == 60) out << "@section Second\n";
            out << "Line " << i << "\n";
        }
        bind_book("keys", out.str());
    }

    std::string command(const std::string& term) { return "env TERM=" + term + " LANG=C.UTF-8 " + book; }
};

class InTmux : public TmuxBook, public testing::WithParamInterface<const char*> {};

// The keys tmux sends (by its key names), each with the top text row it
// gives from the one before. Column 1 of a shifted line holds the marker.
TEST_P(InTmux, EveryKeyOfTheKeyLoopWorks) {
    bind_two_sections();
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start(command(GetParam())));
    ASSERT_TRUE(tmux.wait_text("First")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_row(2, kAlphabet)) << tmux.screen();

    const struct {
        const char* keys;
        std::string row2;  // from column 2 when shifted
        bool shifted;
    } steps[] = {
        {"NPage", "Line 23", false},
        {"Down", "Line 24", false},
        {"Up", "Line 23", false},
        {"PPage", kAlphabet, false},
        {"End", "Line 78", false},
        {"Home", kAlphabet, false},
        {"C-NPage", "Line 78", false},
        {"C-PPage", kAlphabet, false},
        {"Space", "Line 2", false},
        {"Home", kAlphabet, false},
        {"Tab", kAlphabet.substr(9), true},
        {"C-Right", kAlphabet.substr(17), true},
        {"Right", kAlphabet.substr(18), true},
        {"Left", kAlphabet.substr(17), true},
        {"C-Left", kAlphabet.substr(9), true},
        {"BTab", kAlphabet, false},
        {"Tab", kAlphabet.substr(9), true},
        {"DC", kAlphabet, false},
    };
    for (const auto& step : steps) {
        tmux.keys(step.keys);
        bool moved = tmux.wait([&] {
            std::string row = tmux.row(2);
            if (!step.shifted) return row == step.row2;
            return row.size() > 2 &&
                   row.substr(row.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")) ==
                       step.row2 &&
                   row.rfind("\u00ab", 0) == 0;
        });
        EXPECT_TRUE(moved) << GetParam() << ": after " << step.keys << " row 2 is \"" << tmux.row(2) << "\"";
    }

    // Alt+C as Esc c: the title changes colour. Without colours the display
    // is a monochrome one, on which the key does nothing. In a UTF-8 locale
    // U+00E3 is the character, not Alt+C with the eighth bit set: the PC set
    // lacks it, so it does nothing.
    const std::string term = GetParam();
    const bool colours = term != "vt100" && term != "xterm-mono";
    std::string title = tmux.row(1, true);
    tmux.keys("M-c");
    EXPECT_EQ(tmux.wait([&] { return tmux.row(1, true) != title; }, colours ? 3000 : 300), colours)
        << GetParam() << ": Alt+C";
    title = tmux.row(1, true);
    tmux.literal("\u00e3");
    EXPECT_FALSE(tmux.wait([&] { return tmux.row(1, true) != title; }, 300)) << GetParam() << ": U+00E3";

    // F10 and Esc open the section menu; Enter goes to the chosen section.
    for (const char* key : {"F10", "Escape"}) {
        tmux.keys(key);
        EXPECT_TRUE(tmux.wait_text("Second")) << GetParam() << ": " << key << "\n" << tmux.screen();
        tmux.keys("Enter");
        EXPECT_TRUE(tmux.wait_row(2, kAlphabet)) << GetParam() << ": " << key << "\n" << tmux.screen();
    }
    tmux.keys("q");
    EXPECT_TRUE(tmux.wait([&] { return tmux.row(2) != kAlphabet; })) << tmux.screen();
}

// Ctrl+Z in a shell with job control: the shell's own screen comes back in
// the terminal's modes as they were, and fg brings back the page as it was.
TEST_F(TmuxBook, CtrlZStopsTheBookAndFgBringsItBack) {
    bind_two_sections();
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start("env PS1='$ ' TERM=xterm-256color LANG=C.UTF-8 bash --norc --noprofile -i"));
    ASSERT_TRUE(tmux.wait_text("$")) << tmux.screen();
    tmux.literal(book);
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_text("Second")) << tmux.screen();
    tmux.keys("Enter");
    tmux.keys("NPage");
    ASSERT_TRUE(tmux.wait_row(2, "Line 23")) << tmux.screen();

    tmux.keys("C-z");
    EXPECT_TRUE(tmux.wait_text("Stopped")) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("<Q>uit"), std::string::npos) << tmux.screen();
    tmux.literal("echo typed-$((6*7))");
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.wait_text("typed-42")) << tmux.screen();  // the line discipline as the shell had it

    tmux.literal("fg");
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.wait_row(2, "Line 23")) << tmux.screen();
    EXPECT_TRUE(tmux.wait_text("<Q>uit")) << tmux.screen();
    tmux.keys("Down");
    EXPECT_TRUE(tmux.wait_row(2, "Line 24")) << tmux.screen();
    tmux.keys("q");
    EXPECT_TRUE(tmux.wait([&] { return tmux.screen().find("<Q>uit") == std::string::npos; })) << tmux.screen();
}

// Find takes a word with a letter the terminal sends in UTF-8 and finds
// it in the book, which holds that letter as its PC byte.
TEST_F(TmuxBook, FindTakesALetterTypedInUtf8) {
    std::ostringstream out;
    out << "@title Accents\n";
    for (int i = 1; i <= 60; ++i)
        out << (i == 45 ? std::string("Un caf\u00e9 noir") : "Line " + std::to_string(i)) << "\n";
    bind_book("accents", out.str());
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start(command("xterm-256color")));
    ASSERT_TRUE(tmux.wait_text("<Q>uit")) << tmux.screen();
    ASSERT_EQ(tmux.screen().find("caf\u00e9"), std::string::npos) << tmux.screen();
    tmux.literal("f");
    ASSERT_TRUE(tmux.wait_text("Text to find:")) << tmux.screen();
    tmux.literal("caf\u00e9");
    EXPECT_TRUE(tmux.wait_text("Text to find: caf\u00e9")) << tmux.screen();
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_text("<G>lobal or <L>ocal search?")) << tmux.screen();
    tmux.keys("Enter");
    EXPECT_TRUE(tmux.wait_text("Un caf\u00e9 noir")) << tmux.screen();
    EXPECT_EQ(tmux.screen().find("unsuccessful"), std::string::npos) << tmux.screen();
    tmux.keys("q");
}

INSTANTIATE_TEST_SUITE_P(Terms, InTmux,
                         testing::Values("xterm", "xterm-256color", "screen", "screen-256color", "tmux-256color",
                                         "linux", "rxvt-unicode", "vt100", "xterm-mono"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
