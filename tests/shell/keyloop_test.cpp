// The key loop on started viewers: the page, line and sideways moves of both
// tables, the folding of extended codes, Enter-repeat arming, colour
// cycling, the quit prompt, and keys typed ahead faster than the screen is
// drawn.
#include "shell/keyloop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "search/find.h"
#include "tests/support/keys.h"
#include "tests/support/viewer_fixture.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/status.h"

namespace {

// The value run_program_part hands back when key_loop returns normally, which is what Q does.
// Tests use it to tell that return apart from the program exiting.
constexpr int kLoopReturned = -200;

// A started viewer on `manuscript`, with the key reader and the repeat
// flags as the program entry leaves them.
ViewerRun start(std::string_view manuscript, const SessionOptions& options = {}) {
    // Each test builds a new viewer, but the search text and the two repeat flags are globals that
    // live on between tests. Clearing them here stops an earlier test's search from letting R or
    // Enter repeat in a later one.
    ViewerRun run = start_viewer(manuscript, options);
    EXPECT_EQ(run.code, kStartedUp);
    init_keys();
    find_text.clear();
    enter_repeats = false;
    repeat_mode = false;
    return run;
}

// Runs the key loop on the script: kLoopReturned when it returned (on Q),
// kScriptExhausted when it waited for more keys, or the exit code.
int loop(const std::vector<uint16_t>& script) {
    // Keys queued earlier with headless_keys are still read after this call.
    // PageFollowsTheDisplaysRows relies on that when it queues PgDn or Esc and then calls
    // loop({}).
    headless_keys(script);
    // The lambda only returns when key_loop returns. Running out of script or an exit ends the
    // part with kScriptExhausted or the exit code instead.
    return run_program_part([] { key_loop(); }, kLoopReturned);
}

void go_to(LineNumber line) {
    // lines_above is kept at top_line - 1 (top 45 gives 44), matching what the page keys leave.
    // The draw makes the screen agree before the next key is read.
    top_line = line;
    lines_above = static_cast<uint16_t>(line - 1);
    draw_page();
}

std::vector<uint16_t> repeated(uint16_t key, int count) {
    return std::vector<uint16_t>(static_cast<std::size_t>(count), key);
}

// The page follows the display's rows as they change, keeping its top line:
// a page of R - 2 lines, the page step R - 3, the key help on row R.
TEST(KeyLoop, PageFollowsTheDisplaysRows) {
    ViewerRun run = start(numbered_lines(100));
    headless_keys({keys::PgDn});
    headless_resize(40);
    EXPECT_EQ(loop({}), kScriptExhausted);
    EXPECT_EQ(screen_rows, 40);
    EXPECT_EQ(top_line, 23);
    EXPECT_EQ(screen_text(2, 1, 7), "Line 23");
    EXPECT_EQ(screen_text(39, 1, 7), "Line 60");
    EXPECT_EQ(screen_text(40, 1, 13), " L:   60  60%");
    EXPECT_EQ(headless_attr(1, 40), status_attr);
    EXPECT_EQ(headless_attr(1, 39), text_attr);

    // At 40 rows the step is 40 - 3 = 37, so 23 becomes 60.
    EXPECT_EQ(loop({keys::PgDn}), kScriptExhausted);
    EXPECT_EQ(top_line, 60);

    headless_resize(25);
    EXPECT_EQ(loop({}), kScriptExhausted);
    EXPECT_EQ(screen_rows, 25);
    EXPECT_EQ(top_line, 60);
    EXPECT_EQ(screen_text(24, 1, 7), "Line 82");
    EXPECT_EQ(screen_text(25, 1, 13), " L:   82  82%");
    EXPECT_EQ(loop({keys::End}), kScriptExhausted);
    EXPECT_EQ(top_line, 78);

    // The quit question moves to the new last row with the page.
    headless_keys({keys::Esc});
    headless_resize(30);
    EXPECT_EQ(loop({}), kScriptExhausted);
    EXPECT_EQ(screen_text(30, 1, 17), "  Quit? (Y/N) Y  ");
    EXPECT_EQ(screen_text(2, 1, 7), "Line 78");
    EXPECT_EQ(screen_text(24, 1, 8), "Line 100");
    EXPECT_EQ(cursor_row(), 30);
    EXPECT_EQ(cursor_column(), 15);
}

TEST(KeyLoop, PageKeysStepByOneLineLessThanAPage) {
    ViewerRun run = start(numbered_lines(100));
    const LineNumber tops[] = {23, 45, 67, 89, 89};
    for (LineNumber expected : tops) {
        EXPECT_EQ(loop({keys::PgDn}), kScriptExhausted);
        EXPECT_EQ(top_line, expected);
        EXPECT_EQ(lines_above, expected - 1);
        // Eight columns are read so that the space after a two-digit number shows the row was
        // redrawn in full.
        EXPECT_EQ(screen_text(2, 1, 8),
                  "Line " + std::to_string(expected) + std::string(3 - std::to_string(expected).size(), ' '));
    }
    // The position after the move: the last line shown and its percentage.
    EXPECT_EQ(screen_text(25, 4, 13), "  100 100%");

    go_to(1);
    // End puts the last line on row 24 whatever the starting top.
    loop({keys::End});
    EXPECT_EQ(top_line, 78);
    EXPECT_EQ(screen_text(2, 1, 7), "Line 78");
    EXPECT_EQ(screen_text(24, 1, 8), "Line 100");

    struct PgUpCase {
        LineNumber from, to;
    };
    // PgUp steps back 22 and stops at 1. From 24 it lands on 2, and from 10 or 23 it lands on 1.
    for (PgUpCase c : {PgUpCase{10, 1}, PgUpCase{45, 23}, PgUpCase{23, 1}, PgUpCase{24, 2}, PgUpCase{1, 1}}) {
        go_to(c.from);
        loop({keys::PgUp});
        EXPECT_EQ(top_line, c.to) << "from " << c.from;
        EXPECT_EQ(lines_above, c.to - 1) << "from " << c.from;
        EXPECT_EQ(screen_text(2, 1, 5 + static_cast<int>(std::to_string(c.to).size())), "Line " + std::to_string(c.to));
    }
}

TEST(KeyLoop, PageStepFollowsTheScreenRows) {
    SessionOptions tall;
    tall.rows = 50;
    ViewerRun run = start(numbered_lines(200), tall);
    loop({keys::PgDn, keys::PgDn});
    EXPECT_EQ(top_line, 1 + 2 * 47);
    loop({keys::End});
    EXPECT_EQ(top_line, 200 - 47);
    EXPECT_EQ(screen_text(49, 1, 8), "Line 200");
}

TEST(KeyLoop, LineKeys) {
    ViewerRun run = start(numbered_lines(100));
    // Up at the first line leaves the top at 1.
    loop({keys::Up});
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(screen_text(2, 1, 6), "Line 1");

    // Space moves down one line just as Down does, so three keys take the top from 1 to 4. Row 24
    // then shows 4 + 22 = 26.
    loop({keys::Down, keys::Space, keys::Down});
    EXPECT_EQ(top_line, 4);
    EXPECT_EQ(screen_text(2, 1, 6), "Line 4");
    EXPECT_EQ(screen_text(24, 1, 7), "Line 26");

    loop({keys::Up});
    EXPECT_EQ(top_line, 3);
    EXPECT_EQ(lines_above, 2);
    EXPECT_EQ(screen_text(2, 1, 6), "Line 3");
    EXPECT_EQ(screen_text(3, 1, 6), "Line 4");
    EXPECT_EQ(screen_text(24, 1, 7), "Line 25");
    EXPECT_EQ(screen_text(25, 4, 13), "   25  25%");
}

TEST(KeyLoop, EndInABookThatFitsChangesNothingAndHomeAlwaysRedraws) {
    ViewerRun run = start(numbered_lines(23));
    // Twenty-three lines exactly fill rows 2 to 24, so End and PgDn find nothing to move.
    loop({keys::End});
    EXPECT_EQ(top_line, 1);
    loop({keys::PgDn});
    EXPECT_EQ(top_line, 1);

    // Garbage is written over row 2 so the test can see that Home redraws even when the top is
    // already 1.
    put_text(1, 2, 0x07, "garbage");
    loop({keys::Home});
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(screen_text(2, 1, 7), "Line 1 ");
}

TEST(KeyLoop, SidewaysLimits) {
    ViewerRun run = start(numbered_lines(30));
    // Right stops at 186.
    loop(repeated(keys::Right, 200));
    EXPECT_EQ(h_offset, 186);
    // Tab and Ctrl+Right move eight columns only while the result stays at or below 193. So 186 +
    // 8 = 194 does not move, while 185 + 8 = 193 does.
    loop({keys::Tab, keys::CtrlRight});
    EXPECT_EQ(h_offset, 186);

    h_offset = 185;
    loop({keys::Tab});
    EXPECT_EQ(h_offset, 193);
    h_offset = 185;
    // From 185 the first Ctrl+Right reaches 193. The second Ctrl+Right (201) and Right (past 186)
    // are both refused.
    loop({keys::CtrlRight, keys::CtrlRight, keys::Right});
    EXPECT_EQ(h_offset, 193);

    h_offset = 0;
    // Thirty Tabs from 0 stop after 24 steps at 192, since 200 would pass 193.
    loop(repeated(keys::Tab, 30));
    EXPECT_EQ(h_offset, 192);

    loop({keys::ShiftTab});
    EXPECT_EQ(h_offset, 184);
    // Del and Ctrl+Left each move eight columns left: 184 - 16 = 168. Seventy Lefts more than
    // needed still end at 0.
    loop({keys::Del, keys::CtrlLeft});
    EXPECT_EQ(h_offset, 168);
    loop(repeated(keys::Left, 170));
    EXPECT_EQ(h_offset, 0);

    h_offset = 5;
    // Shift+Tab from 5 clamps at 0 instead of going below it.
    loop({keys::ShiftTab});
    EXPECT_EQ(h_offset, 0);

    // At 0 Shift+Tab still redraws; Left does not.
    put_text(1, 2, 0x07, "garbage");
    loop({keys::Left});
    EXPECT_EQ(screen_text(2, 1, 7), "garbage");
    loop({keys::ShiftTab});
    EXPECT_EQ(h_offset, 0);
    EXPECT_EQ(screen_text(2, 1, 7), "Line 1 ");
}

TEST(KeyLoop, ExtendedCodesAreFoldedLikeLetters) {
    ViewerRun run = start(numbered_lines(100));
    struct Case {
        const char* name;
        uint16_t key;
        LineNumber to;
    };
    const Case cases[] = {
        {"Ctrl+PgDn 76h as End 56h", keys::CtrlPgDn, 78}, {"Shift+F3 56h", key_extended(0x56), 78},
        {"Alt+F8 6Fh as End", key_extended(0x6F), 78},    {"Ctrl+PgUp 84h", keys::CtrlPgUp, 1},
        {"Ctrl+F10 67h as Home", key_extended(0x67), 1},  {"Alt+F1 68h as Up", key_extended(0x68), 44},
        {"Alt+F9 70h as Down", key_extended(0x70), 46},   {"Alt+F2 69h as PgUp", key_extended(0x69), 23},
        {"Alt+F10 71h as PgDn", key_extended(0x71), 67},  {"F1 3Bh does nothing", keys::F1, 45},
    };
    for (const Case& c : cases) {
        go_to(45);
        EXPECT_EQ(loop({c.key}), kScriptExhausted) << c.name;
        EXPECT_EQ(top_line, c.to) << c.name;
    }
    struct Shift {
        const char* name;
        uint16_t key;
        uint8_t to;
    };
    // From column 40, the folded Left and Right move one column, while Ctrl+Left, Ctrl+Right and
    // extended 54h move eight.
    const Shift shifts[] = {
        {"Alt+F4 6Bh as Left", key_extended(0x6B), 39}, {"Alt+F6 6Dh as Right", key_extended(0x6D), 41},
        {"Ctrl+Left 73h as 53h", keys::CtrlLeft, 32},   {"Ctrl+Right 74h as 54h", keys::CtrlRight, 48},
        {"Shift+F1 54h", key_extended(0x54), 48},
    };
    for (const Shift& s : shifts) {
        h_offset = 40;
        loop({s.key});
        EXPECT_EQ(h_offset, s.to) << s.name;
    }
}

TEST(KeyLoop, QuitKeyLeavesAtOnceButPgDnWithTheSameCodeDoesNot) {
    ViewerRun run = start(numbered_lines(100));
    // Q ends the loop before PgDn is read, which is why one key is left and the top is unchanged.
    EXPECT_EQ(loop({keys::ch('q'), keys::PgDn}), kLoopReturned);
    EXPECT_EQ(headless_keys_left(), 1u);
    EXPECT_EQ(top_line, 1);

    // PgDn's scan code 51h is the letter Q, Alt+F10's folds to it.
    run = start(numbered_lines(100));
    // PgDn and the Alt+F10 that folds to it move 1 to 23 to 45. Only the typed letter returns, so
    // the quit check must tell a letter from an extended code with the same number.
    EXPECT_EQ(loop({keys::PgDn, key_extended(0x71), keys::ch('Q')}), kLoopReturned);
    EXPECT_EQ(top_line, 45);
}

TEST(KeyLoop, EnterRepeatsOnlyWhileArmed) {
    ViewerRun run = start(numbered_lines(100));
    // Armed, Enter is turned into R, and the flag stays set after one Enter or several.
    enter_repeats = true;
    loop({keys::Enter});
    EXPECT_TRUE(enter_repeats);
    EXPECT_EQ(last_key, 'R');

    loop({keys::Enter, keys::Enter});
    EXPECT_TRUE(enter_repeats);
    EXPECT_EQ(last_key, 'R');

    // F10 leaves the flag as it was and turns into M.
    loop({keys::F10});
    EXPECT_TRUE(enter_repeats);
    EXPECT_EQ(last_key, 'M');
    EXPECT_FALSE(ExtendedKey);

    // Any other key disarms it, an extended one too.
    loop({keys::Down});
    EXPECT_FALSE(enter_repeats);
    EXPECT_EQ(top_line, 2);
    // Once disarmed, Enter stays the plain carriage return 0Dh.
    loop({keys::Enter});
    EXPECT_FALSE(enter_repeats);
    EXPECT_EQ(last_key, 0x0D);

    enter_repeats = true;
    loop({keys::ch('x'), keys::Enter});
    EXPECT_FALSE(enter_repeats);
    EXPECT_EQ(last_key, 0x0D);

    // An extended key whose code is 0Dh is no Enter.
    enter_repeats = true;
    loop({key_extended(0x0D)});
    EXPECT_FALSE(enter_repeats);
}

TEST(KeyLoop, AltCCyclesTheColourSchemeOnAColourDisplay) {
    ViewerRun run = start("@title Colours\n@colours 5\n" + numbered_lines(30, ""));
    // The book starts at scheme 5. Fifteen presses go 6 to 18 and then wrap to 0 and 1, so there
    // are 19 schemes.
    const uint8_t expected[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 1};
    for (uint8_t scheme : expected) {
        loop({keys::AltC});
        EXPECT_EQ(book->header.colour_scheme, scheme);
        uint8_t status = status_attr;
        uint8_t text = text_attr;
        // Applying the stored scheme again must change neither attribute. That shows the loop
        // applied the same scheme it stored, and the corner cells and row 2 show the screen was
        // repainted in it.
        apply_colour_scheme(scheme);
        EXPECT_EQ(status_attr, status);
        EXPECT_EQ(text_attr, text);
        EXPECT_EQ(headless_attr(1, 1), status_attr);
        EXPECT_EQ(headless_attr(40, 25), status_attr);
        EXPECT_EQ(headless_attr(1, 2), text_attr);
    }
}

TEST(KeyLoop, AltCDoesNothingOnAMonochromeDisplay) {
    SessionOptions mono;
    mono.adapter = AdapterType::monochrome;
    ViewerRun run = start("@title Colours\n@colours 5\n" + numbered_lines(30, ""), mono);
    // On a monochrome display the header keeps 5 and the whole screen is byte for byte the same.
    std::string before = headless_dump();
    uint8_t status = headless_attr(1, 1);
    loop({keys::AltC, keys::AltC});
    EXPECT_EQ(book->header.colour_scheme, 5);
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(headless_attr(1, 1), status);
}

TEST(KeyLoop, EscAsksToQuitInABookWithOneSection) {
    ViewerRun run = start(numbered_lines(100));
    // While the prompt waits, x and Down are read and ignored, and q does not quit. The script
    // runs out with the prompt still shown.
    EXPECT_EQ(loop({keys::Esc, keys::ch('x'), keys::Down, keys::ch('q')}), kScriptExhausted);
    EXPECT_EQ(screen_text(25, 1, 17), "  Quit? (Y/N) Y  ");
    // The prompt is drawn in 07h from column 1 to 17, with the cursor shown on the answer.
    EXPECT_EQ(headless_attr(1, 25), 0x07);
    EXPECT_EQ(headless_attr(17, 25), 0x07);
    EXPECT_EQ(cursor_column(), 15);
    EXPECT_EQ(cursor_row(), 25);
    EXPECT_FALSE(video_cursor_hidden());
    EXPECT_EQ(top_line, 1);  // Down was read and ignored
}

TEST(KeyLoop, QuitPromptAnswers) {
    struct Case {
        const char* name;
        uint16_t answer;
        bool quits;
    };
    const Case cases[] = {
        {"Enter quits", keys::Enter, true},
        {"y quits", keys::ch('y'), true},
        {"n goes on", keys::ch('n'), false},
        {"Esc goes on", keys::Esc, false},
    };
    for (const Case& c : cases) {
        ViewerRun run = start(numbered_lines(100));
        std::string page = headless_dump();
        // Quitting answers end the program with 0 before PgDn is read, so one key is left. The
        // other answers go back to the page, where PgDn moves to 23, the cursor is hidden again
        // and the key help returns to row 25.
        int code = loop({keys::Esc, c.answer, keys::PgDn});
        if (c.quits) {
            EXPECT_EQ(code, 0) << c.name;
            EXPECT_EQ(headless_keys_left(), 1u) << c.name;
            // The screen is given back: cleared, cursor shown, blinking on.
            EXPECT_EQ(headless_row(2), std::string(80, ' ')) << c.name;
            EXPECT_FALSE(video_cursor_hidden()) << c.name;
            EXPECT_TRUE(video_blinking()) << c.name;
        } else {
            EXPECT_EQ(code, kScriptExhausted) << c.name;
            EXPECT_EQ(top_line, 23) << c.name;
            EXPECT_TRUE(video_cursor_hidden()) << c.name;
            EXPECT_NE(headless_row(25).find("<Q>uit"), std::string::npos) << c.name;
        }
    }
}

TEST(KeyLoop, NoSectionBookAlsoAsks) {
    ViewerRun run = start(numbered_lines(30));
    ASSERT_EQ(book->header.section_count, 0);
    loop({keys::Esc});
    EXPECT_EQ(screen_text(25, 1, 17), "  Quit? (Y/N) Y  ");
}

// A hundred lines with "apple" in lines 30, 60 and 90.
std::string orchard() {
    std::string m = "@title Orchard\n";
    // Every thirtieth line holds the word, so the hits are at 30, 60 and 90.
    for (int i = 1; i <= 100; ++i) m += (i % 30 == 0 ? "An apple on line " : "Line ") + std::to_string(i) + "\n";
    return m;
}

TEST(KeyLoop, EnterRepeatsTheSearchAfterAFindUntilAnotherKey) {
    ViewerRun run = start(orchard());
    std::vector<uint16_t> find = {keys::ch('f')};
    for (char c : std::string("APPLE")) find.push_back(keys::ch(c));
    find.push_back(keys::Enter);
    find.push_back(keys::ch('g'));
    loop(find);
    EXPECT_EQ(top_line, 20);  // the hit in the eleventh text row
    EXPECT_TRUE(enter_repeats);
    EXPECT_EQ(find_text.str(), "APPLE");

    // Armed Enter finds the next hit, 60, at the same row, so the top is 50.
    loop({keys::Enter});
    EXPECT_EQ(top_line, 50);
    // Down disarms, so the following Enter moves nothing and the top stays 51.
    loop({keys::Down, keys::Enter});
    EXPECT_EQ(top_line, 51);
    EXPECT_FALSE(enter_repeats);
    // R still repeats, from the last hit on.
    loop({keys::ch('r')});
    EXPECT_EQ(top_line, 80);
    EXPECT_FALSE(repeat_mode);
    EXPECT_NE(headless_row(25).find("<Q>uit"), std::string::npos);
}

TEST(KeyLoop, RepeatWithoutATextDoesNothing) {
    ViewerRun run = start(orchard());
    std::string before = headless_dump();
    // Both keys are read, yet with no search text neither changes a single cell.
    loop({keys::ch('R'), keys::ch('r')});
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(headless_keys_left(), 0u);
}

TEST(KeyLoop, MenuKeysDoNothingInABookWithOneSection) {
    ViewerRun run = start("@title One\n@section Only\n" + numbered_lines(30, ""));
    ASSERT_EQ(book->header.section_count, 1);
    std::string before = headless_dump();
    // With one section m, F10 and M are read without effect, and Esc falls through to the quit
    // prompt.
    loop({keys::ch('m'), keys::F10, keys::ch('M')});
    EXPECT_EQ(headless_dump(), before);
    EXPECT_EQ(headless_keys_left(), 0u);
    loop({keys::Esc});
    EXPECT_EQ(screen_text(25, 1, 17), "  Quit? (Y/N) Y  ");
}

// Whole sessions through the program entry.
const char kMenuPrompt[] = "Select with arrow keys, Enter to accept, Esc to cancel, Q to quit";

std::string two_sections() {
    std::string m = "@title Two\n@section First\n";
    for (int i = 1; i <= 40; ++i) m += "First " + std::to_string(i) + "\n";
    m += "@section Second\n";
    for (int i = 1; i <= 40; ++i) m += "Second " + std::to_string(i) + "\n";
    return m;
}

TEST(KeyLoopSession, EscF10AndMOpenTheMenuInABookWithTwoSections) {
    auto book_image = make_book(two_sections());
    // Each of these, including extended 64h, opens the section menu after Esc has closed the
    // start-up menu and PgDn has moved the page.
    const uint16_t menu_keys[] = {keys::Esc, keys::F10, keys::ch('m'), keys::ch('M'), key_extended(0x64)};
    for (uint16_t key : menu_keys) {
        // The menu opens at start-up; Esc leaves it for the first page.
        EXPECT_EQ(run_viewer(*book_image, {keys::Esc, keys::PgDn, key}), kScriptExhausted);
        EXPECT_NE(headless_dump().find(kMenuPrompt), std::string::npos) << key << "\n" << headless_dump();
    }
    // Without the menu key the prompt is gone, so the earlier finds come from the key and not from
    // start-up.
    EXPECT_EQ(run_viewer(*book_image, {keys::Esc, keys::PgDn}), kScriptExhausted);
    EXPECT_EQ(headless_dump().find(kMenuPrompt), std::string::npos);
}

TEST(KeyLoopSession, QuitEndsWithTheTimerAndScreenGivenBack) {
    auto book_image = make_book(numbered_lines(100));
    // Each script ends in a quit: q and Q from the page, Enter at the prompt, and a second Esc
    // followed by an upper-case Y after an n.
    const std::vector<std::vector<uint16_t>> ends = {
        {keys::PgDn, keys::ch('q')},
        {keys::PgDn, keys::ch('Q')},
        {keys::Esc, keys::Enter},
        {keys::Esc, keys::ch('n'), keys::Esc, keys::ch('Y')},
    };
    for (const auto& script : ends) {
        EXPECT_EQ(run_viewer(*book_image, script), 0);
        EXPECT_EQ(headless_keys_left(), 0u);
        // Quitting sets the timer's channel 0 back to mode 3 with the full count of 65536.
        EXPECT_EQ(pit_channel0_mode(), 3);
        EXPECT_EQ(pit_channel0_count(), 65536u);
        EXPECT_EQ(headless_row(1), std::string(80, ' '));
        EXPECT_EQ(headless_attr(1, 1), 0x07);
        EXPECT_FALSE(video_cursor_hidden());
        EXPECT_TRUE(video_blinking());
    }
}

TEST(KeyLoop, XOpensTheProgramChoiceOnAPageWithProgramLines) {
    ViewerRun run =
        start("@title Run\nFirst\n[X:tool.com /q]Run the tool\n[X:other.exe]Run the other\n" + numbered_lines(20, ""));
    // The page shows two program lines, so x replaces the key help on row 25 with the program
    // choice.
    loop({keys::ch('x')});
    EXPECT_NE(headless_row(25).find("Select program to execute"), std::string::npos) << headless_dump();
}

// Keys typed ahead all at once give the same view and screen as the same
// keys pressed one by one: none lost, reordered or half drawn.
TEST(KeyLoop, KeysTypedAheadAreAllTakenInOrder) {
    std::vector<uint16_t> script;
    for (int i = 0; i < 20; ++i) script.push_back(keys::PgDn);
    for (int i = 0; i < 30; ++i) script.push_back(keys::Down);
    for (int i = 0; i < 7; ++i) script.push_back(keys::Up);
    for (int i = 0; i < 13; ++i) script.push_back(keys::Right);
    script.push_back(keys::Tab);
    script.push_back(keys::Left);
    for (int i = 0; i < 25; ++i) script.push_back(keys::Space);
    script.push_back(keys::PgUp);
    script.push_back(keys::ShiftTab);
    for (int i = 0; i < 20; ++i) script.push_back(keys::Down);
    // The script is kept within 128 keys before it is pushed into the keyboard buffer all at once.
    ASSERT_LE(script.size(), 128u);

    ViewerRun one_by_one = start(numbered_lines(1000));
    EXPECT_EQ(loop(script), kScriptExhausted);
    const std::string expected_screen = headless_dump();
    const LineNumber expected_top = top_line;
    const uint8_t expected_shift = h_offset;
    EXPECT_EQ(expected_top, 1 + 20 * 22 + 30 - 7 + 25 - 22 + 20);
    EXPECT_EQ(expected_shift, 13 + 8 - 1 - 8);

    ViewerRun ahead = start(numbered_lines(1000));
    // The same keys go straight into the keyboard buffer instead of the script, and the result
    // must match the one-by-one run exactly.
    for (uint16_t k : script) keyboard_push(k);
    int waits = headless_idle_waits();
    EXPECT_EQ(loop({}), kScriptExhausted);
    // Every key was taken from the buffer; the loop waited only at the end.
    EXPECT_EQ(headless_idle_waits(), waits + 1);
    EXPECT_EQ(top_line, expected_top);
    EXPECT_EQ(h_offset, expected_shift);
    EXPECT_EQ(headless_dump(), expected_screen);
}

}  // namespace
