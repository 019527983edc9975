// Printing, from the P key's set-up to the last byte: golden byte streams
// for both printer families (headers, page ends, commands, line drawing,
// form feeds and "~" breaks, pause and No, Esc), the readiness test, the
// questions and their defaults, and a destination that fails mid-run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "output/print_setup.h"
#include "output/printrun.h"
#include "output/sendfile.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/printer_device.h"
#include "platform/printer_port.h"
#include "search/dialogs.h"
#include "search/find.h"
#include "tests/output/golden.h"
#include "tests/support/command_view.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"
#include "view/colours.h"
#include "view/view_state.h"

namespace {

constexpr int R = 25;

// A book with the three highlights, margin 2 and a screen-only line.
constexpr const char* kAttributesBook =
    "@title Print test\n"
    "@margin 2\n"
    "@output both\n"
    "Plain {b}bold{/b}, {i}italic{/i}, {u}under{/u}.\n"
    "second line\n"
    "-C-screen only\n"
    "third line\n";

// A box of single and double lines, with the T-pieces C2h and C1h and a
// mixed piece (CFh) that keep their bytes.
constexpr const char* kBoxBook =
    "@title Boxes\n"
    "@output print\n"
    "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\xAC\xE2\x94\x80\xE2\x94\x90\n"                // ┌─┬─┐
    "\xE2\x94\x82 \xE2\x95\x91 \xE2\x94\x82\n"                                      // │ ║ │
    "\xE2\x94\x9C\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\xE2\x94\xA4\n"                // ├─┼─┤
    "\xE2\x95\x94\xE2\x95\x90\xE2\x95\xA7\xE2\x95\x90\xE2\x95\x97\n"                // ╔═╧═╗
    "\xE2\x95\xA0\xE2\x95\x90\xE2\x95\xAC\xE2\x95\x90\xE2\x95\xA3\n"                // ╠═╬═╣
    "\xE2\x95\x9A\xE2\x95\x90\xE2\x95\x90\xE2\x95\x90\xE2\x95\x9D\n"                // ╚═══╝
    "\xE2\x94\x94\xE2\x94\x80\xE2\x94\xB4\xE2\x94\x80\xE2\x94\x98 \xE2\x96\x91\n";  // └─┴─┘ ░

// Form feeds and page-break marks: a form feed at the very start, a "~"
// before any text line of its page, a form feed and a "~" inside lines,
// and a "~" in the line just before the first section.
constexpr const char* kBreaksBook =
    "@title Breaks\n"
    "@output print\n"
    "{ff}intro~\n"
    "before{ff}after\n"
    "x~y\n"
    "end of title~\n"
    "@section One\n"
    "one\n";

constexpr const char* kThreeLinesBook =
    "@title Three\n"
    "@output print\n"
    "line one\n"
    "line two\n"
    "line three\n";

std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(keys::ch(c));
    return k;
}

// The answers of a whole set-up: family, scope, page length, pause, line
// drawing.
std::vector<uint16_t> answers(char family, char scope, const std::string& length, char pause, char drawing) {
    std::vector<uint16_t> k = {keys::ch(family), keys::ch(scope)};
    for (uint16_t key : typed(length)) k.push_back(key);
    k.push_back(keys::Enter);
    k.push_back(keys::ch(pause));
    k.push_back(keys::ch(drawing));
    return k;
}

// Keys typed while the run is under way: on the n-th keyboard poll with the
// printing banner on row R, `key` arrives.
struct RunKey {
    int at_poll = 0;
    uint16_t key = 0;
    int polls = 0;
};
RunKey run_key;
HostBackend poking_host;

void poke_pump(int timeout_ms) {
    if (timeout_ms == 0 && run_key.at_poll > 0 && headless_row(R).find("PRINTING") != std::string::npos) {
        if (++run_key.polls == run_key.at_poll) keyboard_push(run_key.key);
    }
    headless_backend()->pump_keys(timeout_ms);
}

class Printing : public ::testing::Test {
protected:
    void TearDown() override {
        printer_reset();  // the destination, the forced status and the troubles kept
        unsetenv("OCTAVO_PRINTER");
        host_use(headless_backend());
    }

    // Opens `manuscript` with the printer going to a private file (or to
    // `destination` when given).
    void open(const char* manuscript, const char* destination = nullptr) {
        ASSERT_FALSE(scratch.path.empty());
        printer_path = scratch.path + "/printer.out";
        printer_close();
        std::remove(printer_path.c_str());
        view = open_command_view(manuscript);
        sendfile_init();
        printer_init();
        printrun_init();
        setenv("OCTAVO_PRINTER", destination ? destination : printer_path.c_str(), 1);
        printer_open();
        run_key = RunKey{};
        poking_host = *headless_backend();
        poking_host.pump_keys = poke_pump;
        host_use(&poking_host);
    }

    // Runs P with the keys; true when it returned to the key loop.
    bool print(const std::vector<uint16_t>& keys) { return run_with_keys(keys, print_manuscript); }

    // Everything the printer has received so far.
    std::string printed() { return read_whole_file(printer_path); }

    ScratchDir scratch;
    std::string printer_path;
    CommandView view;
};

TEST_F(Printing, HpPagesWithCommandsAndFullPageEnds) {
    open(kAttributesBook);
    ASSERT_TRUE(print(answers('H', 'W', "14", 'N', 'N')));
    EXPECT_TRUE(matches_golden("hp_pages.txt", printed()));
    EXPECT_EQ(headless_row(R).substr(0, 4), " L: ") << "the status lines are drawn again";
}

TEST_F(Printing, EpsonPagesWithCommandsAndFullPageEnds) {
    open(kAttributesBook);
    ASSERT_TRUE(print(answers('E', 'W', "14", 'N', 'N')));
    EXPECT_TRUE(matches_golden("epson_pages.txt", printed()));
}

TEST_F(Printing, ScopeThatFillsTheLastPageEndsWithSixEmptyLines) {
    for (char family : {'H', 'E'}) {
        SCOPED_TRACE(family);
        open(kThreeLinesBook);
        ASSERT_TRUE(print(answers(family, 'W', "15", 'N', 'N')));  // three text lines a page
        std::string out = printed();
        std::string tail = "line three\r\n" + std::string("\r\n\r\n\r\n\r\n\r\n\r\n");
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << escape_bytes(out);
        EXPECT_EQ(out.find('\f'), std::string::npos);
        printer_close();
        std::remove(printer_path.c_str());
    }
}

TEST_F(Printing, LineDrawingPlainAndAsItIs) {
    open(kBoxBook);
    ASSERT_TRUE(print(answers('E', 'W', "20", 'N', 'Y')));
    EXPECT_TRUE(matches_golden("epson_drawing_plain.txt", printed()));
    EXPECT_TRUE(alt_line_drawing);

    open(kBoxBook);
    ASSERT_TRUE(print(answers('E', 'W', "20", 'N', 'N')));
    EXPECT_TRUE(matches_golden("epson_drawing_kept.txt", printed()));
}

TEST_F(Printing, LineDrawingAnswerIsTheNextDefault) {
    open(kBoxBook);
    ASSERT_TRUE(print(answers('E', 'W', "20", 'N', 'Y')));
    std::remove(printer_path.c_str());
    printer_open();
    std::vector<uint16_t> k = answers('E', 'W', "20", 'N', 'N');
    k.back() = keys::Enter;
    ASSERT_TRUE(print(k));
    std::string out = printed();
    EXPECT_NE(out.find("+-+-+"), std::string::npos) << escape_bytes(out);
    EXPECT_EQ(out.find('\xC4'), std::string::npos);
}

TEST_F(Printing, FormFeedsAndPageBreakMarksOnHp) {
    open(kBreaksBook);
    ASSERT_TRUE(print(answers('H', 'W', "16", 'N', 'N')));
    EXPECT_TRUE(matches_golden("hp_breaks.txt", printed()));
}

TEST_F(Printing, PauseYesThenNoStopsAndNoIsTheNextDefault) {
    open(kThreeLinesBook);
    std::vector<uint16_t> k = answers('E', 'W', "13", 'Y', 'N');
    k.push_back(keys::Enter);    // continue with page 2 (the default, yes)
    k.push_back(keys::ch('N'));  // not with page 3
    ASSERT_TRUE(print(k));
    EXPECT_TRUE(matches_golden("epson_pause_no.txt", printed()));
    EXPECT_FALSE(continue_answer);

    std::remove(printer_path.c_str());
    printer_open();
    k = answers('E', 'W', "13", 'Y', 'N');
    k.push_back(keys::Enter);  // the default is now no
    ASSERT_TRUE(print(k));
    std::string out = printed();
    EXPECT_EQ(out.find("line two"), std::string::npos) << escape_bytes(out);
    EXPECT_NE(out.find("line one\r\n\f"), std::string::npos) << escape_bytes(out);
    EXPECT_EQ(out.substr(out.size() - 1), "\f") << "nothing after the page end";
}

TEST_F(Printing, PauseNoAfterAFormFeedBreak) {
    open(kBreaksBook);
    std::vector<uint16_t> k = answers('H', 'W', "16", 'Y', 'N');
    k.push_back(keys::ch('N'));
    ASSERT_TRUE(print(k));
    EXPECT_TRUE(matches_golden("hp_break_pause_no.txt", printed()));
}

TEST_F(Printing, EscBetweenLinesStopsAtOnce) {
    struct Case {
        const char* name;
        uint16_t key;
        bool stops;
    };
    const Case cases[] = {
        {"Esc", keys::Esc, true},
        {"extended key with code 27", key_extended(0x1B), true},
        {"another key", keys::ch('x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(kThreeLinesBook);
        run_key.at_poll = 3;  // before the third line
        run_key.key = c.key;
        ASSERT_TRUE(print(answers('E', 'W', "66", 'N', 'N')));
        std::string out = printed();
        if (c.stops) {
            EXPECT_TRUE(matches_golden("epson_esc.txt", out));
            EXPECT_EQ(headless_row(R).substr(0, 4), " L: ");
        } else {
            EXPECT_NE(out.find("line three\r\n"), std::string::npos) << escape_bytes(out);
        }
        printer_close();
        std::remove(printer_path.c_str());
    }
}

TEST_F(Printing, NoPrinterRingsTheBellAndAsksNothing) {
    open(kThreeLinesBook, "");
    int bells = headless_bell_count();
    ASSERT_TRUE(run_with_keys({keys::ch('H'), keys::Enter, keys::Esc}, print_manuscript));
    EXPECT_EQ(headless_bell_count(), bells + 1);
    EXPECT_EQ(headless_keys_left(), 0u);
    EXPECT_EQ(headless_row(R).substr(0, 4), " L: ");
}

// The readiness test keeps bits 7, 5, 4 and 3 of the BIOS status (mask
// B8h): only "not busy, paper, selected, no error" is ready, and the
// acknowledge and time-out bits do not count.
TEST_F(Printing, ReadinessLooksAtBusyPaperSelectAndError) {
    open(kThreeLinesBook);
    const struct {
        uint8_t status;
        bool ready;
    } cases[] = {
        {0x98, false},  // I/O error
        {0xB0, false},  // out of paper
        {0x80, false},  // not selected
        {0x10, false},  // busy
        {0x90, true},   // ready
        {0xD0, true},   // acknowledge ignored
        {0x91, true},   // time-out ignored
    };
    for (const auto& c : cases) {
        printer_force_status(c.status);
        EXPECT_EQ(printer_ready(), c.ready) << "status " << std::hex << int(c.status);
    }
}

TEST_F(Printing, NotReadyNoticeWaitsForEsc) {
    open(kThreeLinesBook, "");
    // Stop at the notice: the script ends while it waits.
    EXPECT_FALSE(run_with_keys({keys::ch('E'), keys::Enter}, print_manuscript));
    EXPECT_EQ(headless_row(R).substr(0, 34), "  Printer not ready.  Press Esc.  ");
}

TEST_F(Printing, PrinterQuestionEnterIsEpsonAndArrowsAreIgnored) {
    open(kThreeLinesBook);
    std::vector<uint16_t> k = answers('E', 'W', "66", 'N', 'N');
    k[0] = keys::Up;
    k.insert(k.begin() + 1, keys::Enter);
    ASSERT_TRUE(print(k));
    EXPECT_FALSE(printer_is_hp);
    EXPECT_EQ(printed().substr(0, 3), std::string("\x1B\x43\x42", 3));
}

TEST_F(Printing, PageLengthBounds) {
    struct Case {
        const char* typed;
        bool accepted;
        char command_byte;
    };
    const Case cases[] = {
        {"12", false, 66},  {"13", true, 13},   {"199", true, static_cast<char>(199)},
        {"200", false, 66}, {"abc", false, 66}, {"-5", false, 66},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(kThreeLinesBook);
        std::vector<uint16_t> k = {keys::ch('E'), keys::ch('W')};
        for (uint16_t key : typed(c.typed)) k.push_back(key);
        k.push_back(keys::Enter);
        if (!c.accepted) {
            // Asked again: the scope, then the length, now answered 66.
            k.push_back(keys::ch('W'));
            for (uint16_t key : typed("66")) k.push_back(key);
            k.push_back(keys::Enter);
        }
        k.push_back(keys::ch('N'));
        k.push_back(keys::ch('N'));
        ASSERT_TRUE(print(k));
        EXPECT_EQ(headless_keys_left(), 0u);
        EXPECT_EQ(printed().substr(0, 3), std::string("\x1B\x43") + c.command_byte);
        printer_close();
        std::remove(printer_path.c_str());
    }
}

TEST_F(Printing, RefusedLengthIsOfferedAgainAndNonNumberOffers66) {
    open(kThreeLinesBook);
    // 200 is refused; the scope question comes back, and Esc at the length
    // prompt keeps the offered text: 200.
    ASSERT_TRUE(print({keys::ch('E'), keys::ch('W'), keys::ch('2'), keys::ch('0'), keys::ch('0'), keys::Enter,
                       keys::ch('W'), keys::Esc}));
    EXPECT_EQ(page_length, 200);
    EXPECT_EQ(printed(), "") << "nothing is sent before the set-up is complete";

    // "abc" brings the scope question back with 66 offered: Enter takes it.
    ASSERT_TRUE(print({keys::ch('E'), keys::ch('W'), keys::ch('a'), keys::ch('b'), keys::ch('c'), keys::Enter,
                       keys::ch('W'), keys::Enter, keys::ch('N'), keys::ch('N')}));
    EXPECT_EQ(page_length, 66);
    EXPECT_EQ(printed().substr(0, 3), std::string("\x1B\x43\x42", 3));
}

TEST_F(Printing, EscAtAnySetUpQuestionSendsNothing) {
    const std::vector<std::vector<uint16_t>> scripts = {
        {keys::Esc},
        {keys::ch('H'), keys::Esc},
        {keys::ch('H'), keys::ch('W'), keys::Esc},
    };
    for (const auto& k : scripts) {
        open(kThreeLinesBook);
        ASSERT_TRUE(print(k));
        EXPECT_EQ(headless_keys_left(), 0u);
        EXPECT_EQ(printed(), "");
        EXPECT_EQ(headless_row(R).substr(0, 4), " L: ");
    }
}

TEST_F(Printing, ScreenScopePrintsTheLinesOnScreen) {
    std::string book = "@title Many\n@output print\n";
    for (int i = 1; i <= 40; ++i) book += "row " + std::to_string(i) + "\n";
    open(book.c_str());
    top_line = 20;
    lines_above = 19;
    ASSERT_TRUE(print(answers('E', 'C', "66", 'N', 'N')));
    EXPECT_EQ(scope_first, 20);
    EXPECT_EQ(scope_last, 40);
    std::string out = printed();
    EXPECT_EQ(out.find("row 19\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\nrow 20\r\n"), std::string::npos);
    EXPECT_NE(out.find("\r\nrow 40\r\n"), std::string::npos);
}

TEST_F(Printing, CommandThatStopsReadingNeverHangsTheRun) {
    std::string book = "@title Long\n@output print\n";
    for (int i = 1; i <= 300; ++i) book += "a line of text to print, number " + std::to_string(i) + "\n";
    std::string destination = "|head -c 200";
    open(book.c_str(), destination.c_str());
    printer_set_write_wait(50);
    ASSERT_TRUE(print(answers('H', 'W', "66", 'N', 'N')));
    EXPECT_EQ(headless_row(R).substr(0, 4), " L: ");
}

}  // namespace
