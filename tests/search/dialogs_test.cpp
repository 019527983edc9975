// The prompt-line dialogs on a started viewer: what each writes on the
// bottom row, which keys it takes, its default, and the state it leaves.
#include "search/dialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/video.h"
#include "tests/support/book_builder.h"
#include "tests/support/command_view.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"
#include "toolkit/keys.h"
#include "toolkit/region.h"
#include "toolkit/screen.h"
#include "view/colours.h"
#include "view/view_state.h"

namespace {

// The bottom row of the 25-row screen that every dialog here writes on; SetUp captures it as the
// key-help line that each dialog must put back.
constexpr int R = 25;

// A one-section book on a started viewer: the page, the title line and the
// key-help line drawn, as a command finds them.
class DialogTest : public ::testing::Test {
protected:
    // Reassigned by every SetUp call, so each case of a table test starts on a freshly opened
    // viewer rather than on what the last dialog left.
    CommandView view;
    // The bottom row as SetUp found it; after a dialog ends, expect_key_help_back compares the
    // whole row against this copy, so any cell the dialog leaves changed shows up.
    std::string key_help;

    void SetUp() override {
        view = open_command_view("@title Dialogs\n@output both\nfirst line\nsecond line\n");
        key_help = headless_row(R);
        // Without this check a wrong capture would make every later comparison with key_help pass
        // or fail for the wrong reason.
        ASSERT_NE(key_help.find("<Q>uit"), std::string::npos);
    }

    // Runs a dialog on the script; true when it returned (rather than
    // waiting on when the script ran out).
    template <typename F>
    bool run(const std::vector<uint16_t>& script, F dialog) {
        // The keys are queued before the dialog starts, so it reads them in order; a false result
        // means the dialog was still waiting after the last key, and the screen is then inspected
        // exactly as the waiting dialog drew it.
        headless_keys(script);
        return run_program_part(dialog, 1000) == 1000;
    }

    void expect_key_help_back() {
        // A dialog that ends must restore the full row and hide the cursor it showed while
        // waiting.
        EXPECT_EQ(headless_row(R), key_help);
        EXPECT_TRUE(video_cursor_hidden());
    }
};

// The extended key with scan code 1Bh shares its code with the plain Esc character, so this checks
// that the dialog tells the two apart; Up is ignored as well, so the script runs out with the
// message still waiting.
TEST_F(DialogTest, MessageWaitsForAPlainEscOnly) {
    // Enter, a letter and an extended key whose scan code is 1Bh are ignored.
    EXPECT_FALSE(run({keys::Enter, keys::ch('x'), key_extended(0x1B), keys::Up},
                     [] { show_message("Cannot create a:\\out.txt"); }));
    // The message is framed as two blanks, the text, a period, two blanks, "Press Esc.", and two
    // more blanks.
    const std::string shown = "  Cannot create a:\\out.txt.  Press Esc.  ";
    EXPECT_EQ(headless_row(R).substr(0, shown.size()), shown);
    EXPECT_EQ(headless_attr(1, R), dialog_attr);
    // Columns are 1-based, so column 1 and column shown.size() are the first and last cells of the
    // framed message.
    EXPECT_EQ(headless_attr(static_cast<int>(shown.size()), R), dialog_attr);
    // The rest of the line is not cleared.
    EXPECT_EQ(headless_row(R).substr(shown.size()), key_help.substr(shown.size()));

    // Starts over on a fresh viewer, because the first message was never dismissed.
    SetUp();
    EXPECT_TRUE(run({keys::Enter, keys::ch('q'), keys::Esc}, [] { show_message("Printer not ready"); }));
    // No keys are left, which shows that Esc was the last key the message read and that Enter and
    // 'q' were each read and passed over.
    EXPECT_EQ(headless_keys_left(), 0u);
    expect_key_help_back();
}

TEST_F(DialogTest, TextEntryShowsLabelAndFieldOnTheBottomRow) {
    EXPECT_FALSE(run({keys::ch('a'), keys::ch('b')}, [] { prompt_text("Text to find: ", "old"); }));
    const std::string label = " Text to find: ";
    // The default "old" is replaced by the first typed letter rather than extended: typing 'a'
    // then 'b' leaves "ab" followed by a blank field cell.
    EXPECT_EQ(headless_row(R).substr(0, label.size() + 3), label + "ab ");
    // Column 2 holds the label's 'T'; the label keeps the background bits of dialog_attr and takes
    // 0x0F as its foreground.
    EXPECT_EQ(headless_attr(2, R), (dialog_attr & 0x70) | 0x0F);
    // The label " Text to find: " is 15 cells, so the field runs from column 16 to column 52,
    // which is 37 cells, matching the 37-character limit tested below.
    EXPECT_EQ(headless_attr(static_cast<int>(label.size()) + 1, R), 0x1F);
    EXPECT_EQ(headless_attr(static_cast<int>(label.size()) + 37, R), 0x1F);
    // Right of the field the key help stays.
    const std::size_t after = label.size() + 37;
    EXPECT_EQ(headless_row(R).substr(after), key_help.substr(after));
    // While the entry waits, the cursor is shown in the field.
    EXPECT_FALSE(video_cursor_hidden());
}

TEST_F(DialogTest, TextEntryEndsOnEnterArrowsOrEsc) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string result;
        uint8_t exit_key;
    };
    // The exit key records which key ended the entry: 13 for Enter, 72 and 80 for the scan codes
    // of Up and Down, and 27 for Esc. Esc returns the default "old" whatever was typed, while End
    // keeps the default and appends to it, giving "oldx".
    const std::vector<Case> cases = {
        {"enter", {keys::ch('n'), keys::ch('e'), keys::ch('w'), keys::Enter}, "new", 13},
        {"up", {keys::ch('n'), keys::Up}, "n", 72},
        {"down", {keys::End, keys::ch('x'), keys::Down}, "oldx", 80},
        {"esc", {keys::ch('n'), keys::ch('e'), keys::Esc}, "old", 27},
    };
    for (const Case& c : cases) {
        SetUp();
        String255 result;
        ASSERT_TRUE(run(c.keys, [&] { result = prompt_text("Text to find: ", "old"); })) << c.name;
        EXPECT_EQ(result.str(), c.result) << c.name;
        EXPECT_EQ(prompt_exit_key, c.exit_key) << c.name;
        EXPECT_EQ(console_attr, text_attr) << c.name;
        // After any exit key, the entry leaves the cursor at column 1, row 1 and restores
        // text_attr.
        EXPECT_EQ(cursor_column(), 1) << c.name;
        EXPECT_EQ(cursor_row(), 1) << c.name;
        expect_key_help_back();
    }
}

TEST_F(DialogTest, TextEntryTakesAtMost37Characters) {
    std::vector<uint16_t> script;
    // Fifty letters cycle through the alphabet; only the first 37 are kept, which is a to z (26)
    // followed by a to k (11).
    for (int i = 0; i < 50; ++i) script.push_back(keys::ch(static_cast<char>('a' + i % 26)));
    script.push_back(keys::Enter);
    String255 result;
    ASSERT_TRUE(run(script, [&] { result = prompt_text("Filename to send to: ", ""); }));
    EXPECT_EQ(result.length, 37);
    EXPECT_EQ(result.str(), std::string("abcdefghijklmnopqrstuvwxyzabcdefghijk"));
}

TEST_F(DialogTest, FileNameEntryHoldsAHostPath) {
    std::string name;
    for (int i = 0; i < 120; ++i) name += static_cast<char>('a' + i % 26);
    std::vector<uint16_t> script;
    for (char c : name) script.push_back(keys::ch(c));
    script.push_back(keys::Enter);
    String255 result;
    // With FieldKind::file_name there is no 37-character limit: all 120 typed characters come
    // back.
    ASSERT_TRUE(run(script, [&] { result = prompt_text("Filename to send to: ", "", FieldKind::file_name); }));
    EXPECT_EQ(result.str(), name);
}

// start is the value the answer holds on entry, which the question offers as its default; answer
// is the expected value on return.
struct YesNoCase {
    const char* name;
    bool start;
    std::vector<uint16_t> keys;
    bool answer;
};

TEST_F(DialogTest, YesNoTakesEnterYAndNOnly) {
    // An upper-case 'Y' is taken too. The extended keys 59h and 4Eh carry the codes of 'Y' and 'N'
    // but are ignored, as are Esc and 'q', so only Enter, y and n end the question.
    const std::vector<YesNoCase> cases = {
        {"enter keeps yes", true, {keys::Enter}, true},
        {"enter keeps no", false, {keys::Enter}, false},
        {"lower-case y", false, {keys::ch('y')}, true},
        {"lower-case n", true, {keys::ch('n')}, false},
        {"esc is ignored", true, {keys::Esc, keys::ch('q'), keys::Enter}, true},
        {"extended Y and N codes are ignored", false, {key_extended(0x59), key_extended(0x4E), keys::ch('Y')}, true},
    };
    for (const YesNoCase& c : cases) {
        SetUp();
        bool answer = c.start;
        ASSERT_TRUE(run(c.keys, [&] { ask_yes_no("Pause after each page", answer); })) << c.name;
        EXPECT_EQ(answer, c.answer) << c.name;
        // No keys left shows that the answering key was the last one read and that the keys before
        // it were read and ignored.
        EXPECT_EQ(headless_keys_left(), 0u) << c.name;
        EXPECT_EQ(console_attr, text_attr) << c.name;
        expect_key_help_back();
    }
}

TEST_F(DialogTest, YesNoWaitsWithTheCursorOnTheDefault) {
    bool answer = false;
    // Esc does not end a yes/no question, so the script runs out while it still waits.
    EXPECT_FALSE(run({keys::Esc}, [&] { ask_yes_no("Pause after each page", answer); }));
    const std::string shown = " Pause after each page ? (Y/N) N ";
    EXPECT_EQ(headless_row(R).substr(0, shown.size()), shown);
    EXPECT_EQ(headless_attr(1, R), dialog_attr);
    EXPECT_EQ(headless_row(R).substr(shown.size()), key_help.substr(shown.size()));
    // The shown text is 33 cells, so the default letter 'N' sits at column 32, where the cursor
    // waits.
    EXPECT_EQ(cursor_column(), shown.size() - 1);
    EXPECT_EQ(cursor_row(), R);
    EXPECT_FALSE(video_cursor_hidden());
}

// The terminal changes size while a question or a message waits: the page
// is drawn on the new rows and the dialog written again on the last one.
TEST_F(DialogTest, DialogsMoveToTheNewBottomRow) {
    bool answer = false;
    // The resize happens before the question is drawn; the page is then laid out on 30 rows.
    headless_resize(30);
    EXPECT_FALSE(run({}, [&] { ask_yes_no("Pause after each page", answer); }));
    const std::string question = " Pause after each page ? (Y/N) N ";
    EXPECT_EQ(headless_row(30).substr(0, question.size()), question);
    EXPECT_EQ(headless_attr(1, 30), dialog_attr);
    EXPECT_EQ(headless_row(2).substr(0, 10), "first line");
    // Row 25, the old bottom row, is now page area past the two-line book, so it is blank and in
    // text_attr.
    EXPECT_EQ(headless_row(25), std::string(80, ' '));
    EXPECT_EQ(headless_attr(1, 25), text_attr);
    EXPECT_EQ(cursor_row(), 30);
    EXPECT_EQ(cursor_column(), question.size() - 1);
    EXPECT_FALSE(video_cursor_hidden());

    // A text entry moves with what was typed, and goes on being edited there.
    SetUp();
    const std::string label = " Text to find: ";
    // The 'a' is queued before the resize and the 'b' after it, so the field carries the typed 'a'
    // to row 32 and goes on editing there.
    headless_keys({keys::ch('a')});
    headless_resize(32);
    EXPECT_FALSE(run({keys::ch('b')}, [] { prompt_text("Text to find: ", "old"); }));
    EXPECT_EQ(headless_row(32).substr(0, label.size() + 3), label + "ab ");
    EXPECT_EQ(headless_attr(static_cast<int>(label.size()) + 1, 32), 0x1F);
    EXPECT_EQ(cursor_row(), 32);
    // The field starts at column 16, so 'a' is in 16, 'b' in 17, and the cursor waits at 18.
    EXPECT_EQ(cursor_column(), label.size() + 3);
    EXPECT_FALSE(video_cursor_hidden());
    SetUp();
    String255 typed;
    headless_keys({keys::ch('a')});
    headless_resize(32);
    EXPECT_TRUE(run({keys::ch('b'), keys::Enter}, [&] { typed = prompt_text("Text to find: ", "old"); }));
    EXPECT_EQ(std::string(typed.view()), "ab");
    EXPECT_NE(headless_row(32).find("<Q>uit"), std::string::npos);
    EXPECT_EQ(headless_row(25), std::string(80, ' '));

    SetUp();
    headless_resize(27);
    EXPECT_TRUE(run({keys::Esc}, [] { show_message("Printer not ready"); }));
    EXPECT_NE(headless_row(27).find("<Q>uit"), std::string::npos) << headless_dump();
    // After Esc, the message's row 27 is redrawn as the key-help line in status_attr.
    EXPECT_EQ(headless_attr(1, 27), status_attr);
}

TEST_F(DialogTest, GlobalLocalQuestion) {
    struct Case {
        const char* name;
        bool start;
        std::vector<uint16_t> keys;
        bool answered, global;
        uint8_t exit_key;
    };
    // Each case answers with a key, or none, and records what prompt_exit_key should hold
    // afterwards.
    const std::vector<Case> cases = {
        {"g", false, {keys::ch('g')}, true, true, 99},
        {"L", true, {keys::ch('L')}, true, false, 99},
        {"enter keeps global", true, {keys::Enter}, true, true, 99},
        {"enter keeps local", false, {keys::Enter}, true, false, 99},
        {"esc cancels", false, {keys::Esc}, false, false, 27},
        {"extended G (Home) ignored", true, {keys::Home, keys::ch('x'), keys::ch('l')}, true, false, 99},
    };
    for (const Case& c : cases) {
        SetUp();
        // Presetting 99 shows that only Esc sets the exit key (to 27); a g, an l or Enter leaves
        // it untouched.
        prompt_exit_key = 99;
        bool global = c.start;
        bool answered = false;
        ASSERT_TRUE(run(c.keys, [&] { answered = ask_global_local(global); })) << c.name;
        EXPECT_EQ(answered, c.answered) << c.name;
        EXPECT_EQ(global, c.global) << c.name;
        EXPECT_EQ(prompt_exit_key, c.exit_key) << c.name;
        EXPECT_EQ(console_attr, text_attr) << c.name;
        expect_key_help_back();
    }
    SetUp();
    bool global = false;
    EXPECT_FALSE(run({}, [&] { ask_global_local(global); }));
    // The default letter follows the entry value: a global of false offers 'L'.
    const std::string shown = " <G>lobal or <L>ocal search? L ";
    EXPECT_EQ(headless_row(R).substr(0, shown.size()), shown);
    EXPECT_EQ(cursor_column(), shown.size() - 1);
}

TEST_F(DialogTest, OutputScopeQuestion) {
    struct Case {
        std::vector<uint16_t> keys;
        uint8_t answer, exit_key;
    };
    // The answer comes back as an upper-case letter whatever case was typed, and Enter gives the
    // default 'S'. Down (50h), 'y' and other keys are ignored. Esc returns kChoiceCancelled with
    // exit key 27, while every other answer sets the exit key to 0.
    const std::vector<Case> cases = {
        {{keys::Enter}, 'S', 0},
        {{keys::ch('w')}, 'W', 0},
        {{keys::Down, keys::ch('c')}, 'C', 0},
        {{keys::ch('s')}, 'S', 0},
        {{keys::ch('y'), keys::Esc}, kChoiceCancelled, 27},
    };
    for (const Case& c : cases) {
        SetUp();
        prompt_exit_key = 99;
        uint8_t answer = 0;
        ASSERT_TRUE(run(c.keys, [&] { answer = ask_output_scope(); }));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(prompt_exit_key, c.exit_key);
        EXPECT_EQ(console_attr, text_attr);
        expect_key_help_back();
    }
    SetUp();
    EXPECT_FALSE(run({}, [] { ask_output_scope(); }));
    const std::string shown = " <W>hole manuscript, <S>ection only, or s<C>reen only ? (or Esc) S ";
    // The whole row is blanked first.
    EXPECT_EQ(headless_row(R), shown + std::string(80 - shown.size(), ' '));
    // Column 80 is in dialog_attr as well, because the whole row is blanked in the dialog colour
    // before the question is written.
    EXPECT_EQ(headless_attr(80, R), dialog_attr);
    EXPECT_EQ(cursor_column(), shown.size() - 1);
}

TEST_F(DialogTest, OverwriteQuestion) {
    struct Case {
        std::vector<uint16_t> keys;
        bool overwrite;
    };
    const std::vector<Case> cases = {
        {{keys::Enter}, true},
        {{keys::ch('y')}, true},
        {{keys::ch('n')}, false},
        {{keys::Esc}, false},
        {{key_extended(0x59), keys::ch('N')}, false},
    };
    for (const Case& c : cases) {
        SetUp();
        prompt_exit_key = 99;
        // Starting from the opposite value makes the test fail if ask_overwrite's result is never
        // assigned.
        bool overwrite = !c.overwrite;
        ASSERT_TRUE(run(c.keys, [&] { overwrite = ask_overwrite(); }));
        EXPECT_EQ(overwrite, c.overwrite);
        EXPECT_EQ(prompt_exit_key, 99);
        // Unlike the other questions, this one leaves console_attr at dialog_attr and does not
        // touch prompt_exit_key.
        EXPECT_EQ(console_attr, dialog_attr);
        expect_key_help_back();
    }
    SetUp();
    EXPECT_FALSE(run({}, [] { ask_overwrite(); }));
    const std::string shown = " File already exists, Overwrite? (Y/N) Y ";
    EXPECT_EQ(headless_row(R).substr(0, shown.size()), shown);
    EXPECT_EQ(headless_row(R).substr(shown.size()), key_help.substr(shown.size()));
    EXPECT_EQ(cursor_column(), shown.size() - 1);
}

TEST_F(DialogTest, PrinterQuestion) {
    struct Case {
        std::vector<uint16_t> keys;
        uint8_t answer;
    };
    // The default is 'E'. Up and Down are ignored even though their scan codes match 'H' and 'P'.
    // Esc gives kChoiceCancelled but, unlike ask_output_scope, does not set prompt_exit_key.
    const std::vector<Case> cases = {
        {{keys::Enter}, 'E'},
        {{keys::ch('e')}, 'E'},
        {{keys::Up, keys::Down, keys::ch('h')}, 'H'},  // Up is 48h, "H"; Down 50h, "P"
        {{keys::Up, keys::Esc}, kChoiceCancelled},
    };
    for (const Case& c : cases) {
        SetUp();
        prompt_exit_key = 99;
        uint8_t answer = 0;
        ASSERT_TRUE(run(c.keys, [&] { answer = ask_printer_kind(); }));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(prompt_exit_key, 99);
        EXPECT_EQ(console_attr, dialog_attr);
        expect_key_help_back();
    }
    SetUp();
    EXPECT_FALSE(run({}, [] { ask_printer_kind(); }));
    const std::string shown = " <H>ewlett Packard laser compatible or <E>pson dot matrix compatible ? E ";
    EXPECT_EQ(headless_row(R).substr(0, shown.size()), shown);
    EXPECT_EQ(cursor_column(), shown.size() - 1);
}

// The bottom row as it stood when the failure notice paused.
std::string row_during_pause;
// These live at file scope because the delay hook is a free function with no state of its own.
uint8_t attr_during_pause = 0;
HostBackend capturing_host;

// Records the row and the attribute of column 40 at the moment of the pause, then forwards the
// delay to the headless backend so its clock still advances.
void capture_delay(uint32_t ms) {
    row_during_pause = headless_row(R);
    attr_during_pause = headless_attr(40, R);
    headless_backend()->delay_ms(ms);
}

TEST_F(DialogTest, SearchFailureShowsItsMessageForOneAndAHalfSeconds) {
    struct Case {
        bool repeat, global;
        std::string message;
    };
    const Case cases[] = {
        {false, true, "- Global search unsuccessful -"},
        {false, false, "- Local search unsuccessful -"},
        {true, true, "- Repeat (global) search unsuccessful -"},
        {true, false, "- Repeat (local) search unsuccessful -"},
    };
    for (const Case& c : cases) {
        SetUp();
        capturing_host = *headless_backend();
        capturing_host.delay_ms = capture_delay;
        host_use(&capturing_host);
        // A key typed ahead during the notice shows whether the pause consumes input.
        headless_type_ahead({keys::ch('k')});
        uint64_t before = headless_clock_ms();
        show_search_failure(c.repeat, c.global);
        host_use(headless_backend());
        EXPECT_EQ(headless_clock_ms() - before, 1500u);
        // The message is centred with integer division: "- Local search unsuccessful -" is 29
        // characters, giving (80-29)/2 = 25 leading blanks and 26 trailing blanks to fill 80
        // columns.
        std::size_t start = (80 - c.message.size()) / 2;
        std::string expected = std::string(start, ' ') + c.message;
        expected += std::string(80 - expected.size(), ' ');
        EXPECT_EQ(row_during_pause, expected);
        // Column 40 falls inside each of the four centred messages, so its attribute is the notice
        // colour.
        EXPECT_EQ(attr_during_pause, 0x0E);
        // A key pressed meanwhile stays for the next read.
        EXPECT_TRUE(key_waiting());
        EXPECT_EQ(read_key(), 'k');
        expect_key_help_back();
    }
}

}  // namespace
