// The key reader, upper-casing, the display facts settled at start-up, and
// the line editor driven by scripted keys with the screen read back.
#include "tests/support/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/video.h"
#include "tests/support/machine.h"
#include "toolkit/keys.h"

namespace {

// Each test starts a fresh machine and then init_keys. The table tests call SetUp again for each
// case, so no case sees the previous case's screen, script or insert mode.
class KeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_machine();
        init_keys();
    }
};

// What one edit_line call left: the final text, the key that ended it, whether that key was
// extended, and the console column where the cursor stopped.
struct EditResult {
    std::string text;
    KeyCode ending = 0;
    bool extended = false;
    uint8_t cursor_column = 0;
};

// Edits a field at column 10 of row 5 with the script, ended by the script.
EditResult edit(const std::string& initial, int16_t max_length, const std::vector<uint16_t>& script,
                FieldKind kind = FieldKind::text) {
    // The script is loaded before edit_line reads from it. This helper does not catch the end of
    // the program, so every script given to it ends with a key that ends the edit.
    headless_keys(script);
    EditResult result;
    String255 start = make_pstring<255>(initial);
    String255 out = edit_line(10, 5, max_length, start, result.ending, kind);
    result.text = out.str();
    // ExtendedKey is read straight after edit_line, while it still describes the ending key: clear
    // after Esc or Enter, set after Up or Down.
    result.extended = ExtendedKey;
    result.cursor_column = console_where_column();
    return result;
}

// Row 5 from column 10: substring index 9 is column 10, because the row string counts from 0 and
// columns count from 1.
std::string field(int length) { return headless_row(5).substr(9, length); }

// One key word per character, so a '\r' in the text ends an edit just as Enter does.
std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> out;
    for (char c : text) out.push_back(keys::ch(c));
    return out;
}

std::vector<uint16_t> concat(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A normal key returns its character with ExtendedKey clear, and an extended key returns its scan
// code with ExtendedKey set. Both flags are checked after each read.
TEST_F(KeysTest, ReadKeyTellsExtendedFromNormal) {
    headless_keys({keys::ch('a'), keys::PgDn, keys::Enter, keys::CtrlPgUp});
    EXPECT_EQ(read_key(), 'a');
    EXPECT_FALSE(ExtendedKey);
    EXPECT_EQ(read_key(), 0x51);
    EXPECT_TRUE(ExtendedKey);
    EXPECT_EQ(read_key(), 0x0D);
    EXPECT_FALSE(ExtendedKey);
    EXPECT_EQ(read_key(), 0x84);
    EXPECT_TRUE(ExtendedKey);
}

// Typed-ahead keys are already in the buffer, so key_waiting is true at once. read_key takes all
// three without a single idle wait, and the buffer is empty afterwards.
TEST_F(KeysTest, ReadKeyTakesTypedAheadKeysWithoutWaiting) {
    headless_type_ahead({keys::ch('x'), keys::Down, keys::ch('y')});
    EXPECT_TRUE(key_waiting());
    int waits = headless_idle_waits();
    EXPECT_EQ(read_key(), 'x');
    EXPECT_EQ(read_key(), kScanDown);
    EXPECT_TRUE(ExtendedKey);
    EXPECT_EQ(read_key(), 'y');
    EXPECT_EQ(headless_idle_waits(), waits);
    EXPECT_FALSE(key_waiting());
}

// A key given by headless_keys is not waiting yet, so read_key issues exactly one idle call before
// it arrives.
TEST_F(KeysTest, ReadKeyIssuesTheIdleCallWhileWaiting) {
    headless_keys({keys::ch('z')});
    EXPECT_FALSE(key_waiting());
    int waits = headless_idle_waits();
    EXPECT_EQ(read_key(), 'z');
    EXPECT_EQ(headless_idle_waits(), waits + 1);
}

// Only 'a' to 'z' are folded. The neighbours 0x60 and 0x7B stay as they are, so do the bytes at
// and above 0x80, and the final 0x61 becomes 0x41.
TEST(UpperString, FoldsOnlyAsciiLetters) {
    String80 s = make_pstring<80>("abz AZ {}~`@[\x84\x94\xE1\x61");
    EXPECT_EQ(upper_string(s).str(), "ABZ AZ {}~`@[\x84\x94\xE1\x41");
    EXPECT_EQ(upper_string(make_pstring<255>("")).length, 0);
    EXPECT_EQ(upper_key(0x76), 0x56);
    EXPECT_EQ(upper_key(0x60), 0x60);
    EXPECT_EQ(upper_key(0x7B), 0x7B);
}

TEST(InitKeys, DisplayFactsPerAdapter) {
    struct Case {
        AdapterType adapter;
        bool mono;
        bool snow;
        uint8_t cursor_start, cursor_end;
    };
    const Case cases[] = {
        {AdapterType::vga, false, false, 6, 7},
        {AdapterType::ega, false, false, 6, 7},
        {AdapterType::cga, false, true, 6, 7},
        {AdapterType::monochrome, true, true, 12, 13},
    };
    for (const auto& c : cases) {
        start_machine(c.adapter);
        InsertMode = false;
        console_check_snow = !c.snow;
        init_keys();
        EXPECT_EQ(MonochromeDisplay, c.mono) << static_cast<int>(c.adapter);
        EXPECT_EQ(console_check_snow, c.snow) << static_cast<int>(c.adapter);
        EXPECT_TRUE(InsertMode);
        set_edit_cursor();
        uint8_t start = 0, end = 0;
        video_cursor_shape(start, end);
        EXPECT_EQ(start, c.cursor_start);
        EXPECT_EQ(end, c.cursor_end);
    }
}

// write_at_cursor writes in console_attr and leaves the cursor after the text: 'hello' at column 5
// fills columns 5 to 9, so the cursor ends at 10.
TEST_F(KeysTest, WriteAtCursorLeavesCursorAfterText) {
    console_attr = 0x1E;
    write_at_cursor(5, 3, "hello");
    EXPECT_EQ(headless_row(3).substr(4, 5), "hello");
    EXPECT_EQ(headless_attr(5, 3), 0x1E);
    EXPECT_EQ(console_where_column(), 10);
    EXPECT_EQ(console_where_row(), 3);
}

// A first key that counts as text replaces the whole initial text. An editing key, an extended
// key, or a byte that is not text keeps it, and the later keys act on the kept text with the
// cursor after it. In a text field the tilde, the control codes and 0x7F are not text, while bytes
// at and above 0x80 are.
TEST_F(KeysTest, FirstKeyDecidesWhetherTheInitialTextIsKept) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"printable clears", {keys::ch('x'), keys::Enter}, "x"},
        {"space clears", {keys::Space, keys::Enter}, " "},
        {"left keeps", {keys::Left, keys::ch('x'), keys::Enter}, "hellxo"},
        {"backspace keeps", {keys::Backspace, keys::ch('x'), keys::Enter}, "hellx"},
        {"del keeps", {keys::Home, keys::Del, keys::ch('x'), keys::Enter}, "xello"},
        {"tilde is no text", {keys::ch('~'), keys::ch('x'), keys::Enter}, "hellox"},
        {"PC letter is text", {keys::ch('\x84'), keys::ch('x'), keys::Enter}, "\x84x"},
        {"line drawing is text", {keys::End, keys::ch('\xCD'), keys::Enter}, "hello\xCD"},
        {"control code is no text", {keys::ch('\x01'), keys::ch('x'), keys::Enter}, "hellox"},
        {"DEL byte is no text", {keys::ch('\x7F'), keys::ch('}'), keys::Enter}, "hello}"},
        {"extended with letter code", {keys::AltC, keys::Up}, "hello"},
    };
    for (const auto& c : cases) {
        SetUp();
        EditResult r = edit("hello", 10, c.keys);
        EXPECT_EQ(r.text, c.expected) << c.name;
        // The row is padded to the 10 cells of the field, so any leftover of 'hello' after a
        // shorter result would fail the check.
        EXPECT_EQ(field(10), (c.expected + std::string(10, ' ')).substr(0, 10)) << c.name;
    }
}

// In a file-name field the tilde counts as text but 0x7F is still dropped, so the typed '~/a~b',
// 0x7F, '.txt' yields '~/a~b.txt'.
TEST_F(KeysTest, AFileNameFieldAlsoTakesTheTilde) {
    EditResult r = edit("", 12, typed("~/a~b\x7F.txt\r"), FieldKind::file_name);
    EXPECT_EQ(r.text, "~/a~b.txt");
    EXPECT_EQ(field(10), "~/a~b.txt ");
    // As the first key it clears the offered name, as any text does.
    r = edit("old.txt", 12, typed("~x\r"), FieldKind::file_name);
    EXPECT_EQ(r.text, "~x");
}

// A file name holds up to 255 characters in a field of 10 columns here: the
// field shows a window on the text that follows the cursor sideways.
TEST_F(KeysTest, AFileNameScrollsThroughItsField) {
    const std::string abc = "abcdefghijklmnopqrstuvwxy";
    const std::vector<uint16_t> home = {keys::Home};
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string text;
        std::string shown;  // the field's 10 cells
        uint8_t cursor;     // cursor column (the field starts at 10)
    };
    // Typing 25 letters into 10 cells scrolls the window to 'q'..'y' plus the blank cell after
    // them, with the cursor at column 19. End then Left puts the cursor on 'y' at 10 + 25 - 17 =
    // 18. Ten Rights from Home reach the eleventh character, 'k', which moves the window one place
    // to 'b'..'k' with the cursor on its last cell.
    const std::vector<Case> cases = {
        {"typing past the width", typed(abc), abc, "qrstuvwxy ", 19},
        {"home", concat({typed(abc), home}), abc, "abcdefghij", 10},
        {"left from the end", concat({typed(abc), home, {keys::End, keys::Left}}), abc, "qrstuvwxy ", 18},
        {"right past the window", concat({typed(abc), home, std::vector<uint16_t>(10, keys::Right)}), abc, "bcdefghijk",
         19},
        {"backspace", concat({typed(abc), home, {keys::Right, keys::Backspace}}), abc.substr(1), "bcdefghijk", 10},
        {"insert in the middle", concat({typed(abc), home, {keys::Right}, typed("Z")}), "aZ" + abc.substr(1),
         "aZbcdefghi", 12},
    };
    for (const Case& c : cases) {
        SetUp();
        std::vector<uint16_t> script = c.keys;
        // Down ends each script and keeps the edited text.
        script.push_back(keys::Down);
        EditResult r = edit("", 10, script, FieldKind::file_name);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(field(10), c.shown) << c.name;
        EXPECT_EQ(r.cursor_column, c.cursor) << c.name;
        EXPECT_EQ(headless_row(5).substr(19, 3), "   ") << c.name << ": nothing past the field";
    }
}

// The name starts one character below the 255 the field may hold. 'x' fits, then 'y' and 'z' are
// each refused with the bell, which makes two bells.
TEST_F(KeysTest, AFileNameAtItsCapacityRingsTheBell) {
    const std::string long_name(254, 'n');
    const int bells = headless_bell_count();
    EditResult r = edit(long_name, 37, concat({{keys::End}, typed("xyz\r")}), FieldKind::file_name);
    EXPECT_EQ(r.text, long_name + "x");
    EXPECT_EQ(headless_bell_count(), bells + 2);
    // In overwrite mode the last character is replaced again, as on a
    // full field's last cell.
    InsertMode = false;
    r = edit(long_name, 37, concat({{keys::End}, typed("xyz\r")}), FieldKind::file_name);
    EXPECT_EQ(r.text, long_name + "z");
    // The field shows the end of a name too long for it, the cursor on
    // its last character.
    EXPECT_EQ(field(37), std::string(36, 'n') + "z");
    // The 255 characters don't fit in 37 cells, so the field shows their last 37, 36 'n' then 'z',
    // with the cursor on 'z' at 10 + 36 = 46.
    EXPECT_EQ(r.cursor_column, 10 + 36);
}

// Columns 10 to 21 hold '0123456789AB' first. Clearing the 10-cell field blanks only columns 10 to
// 19, so 'AB' at 20 and 21 must survive.
TEST_F(KeysTest, ClearingBlanksTheWholeField) {
    headless_keys({});
    console_goto(10, 5);
    console_write("0123456789AB");
    EditResult r = edit("abcdefgh", 10, {keys::ch('x'), keys::Enter});
    EXPECT_EQ(r.text, "x");
    EXPECT_EQ(headless_row(5).substr(9, 12), "x         AB");
}

// In insert mode a full field refuses further characters: seven letters into five cells keep
// 'abcde', with the cursor on the last cell at column 14. A full field also refuses inserts in the
// middle, while 'abc' has room for two more, so 'x' and 'y' go in at the front and 'z' is refused.
TEST_F(KeysTest, InsertModeRefusesAFullField) {
    EditResult r = edit("", 5, typed("abcdefg\r"));
    EXPECT_EQ(r.text, "abcde");
    EXPECT_EQ(r.cursor_column, 14);  // stays on the last cell
    EXPECT_EQ(field(6), "abcde ");

    SetUp();
    r = edit("abcde", 5, concat({{keys::Home}, typed("xy"), {keys::Left, keys::Left, keys::ch('z'), keys::Enter}}));
    EXPECT_EQ(r.text, "abcde");

    SetUp();
    r = edit("abc", 5, concat({{keys::Home}, typed("xyz\r")}));
    EXPECT_EQ(r.text, "xyabc");
    EXPECT_EQ(field(5), "xyabc");
}

// Each insert moves the cursor past the new character. Right after 'b' steps over 'c', 'd' lands
// before 'e', and the cursor ends on 'e' at column 14.
TEST_F(KeysTest, InsertInTheMiddleMovesTheCursorOn) {
    EditResult r = edit("ace", 10, {keys::Home, keys::Right, keys::ch('b'), keys::Right, keys::ch('d'), keys::Enter});
    EXPECT_EQ(r.text, "abcde");
    EXPECT_EQ(r.cursor_column, 14);
    EXPECT_EQ(field(5), "abcde");
}

// Ins switches to overwrite mode, and the mode remains off after the edit. Once the cursor reaches
// the fifth cell it stays there, so 'e', 'f' and 'g' each replace that cell in turn, which leaves
// 'abcdg'.
TEST_F(KeysTest, OverwriteOnTheLastCellReplacesAgain) {
    EditResult r = edit("", 5, concat({{keys::Ins}, typed("abcdefg\r")}));
    EXPECT_FALSE(InsertMode);
    EXPECT_EQ(r.text, "abcdg");
    EXPECT_EQ(r.cursor_column, 14);
    EXPECT_EQ(field(6), "abcdg ");
}

// Overwrite replaces the character under the cursor until the text ends and then appends. 'X' and
// 'Y' replace 'b' and 'c', 'Z' lengthens the text to 'aXYZ', and the cursor ends after it at
// column 14.
TEST_F(KeysTest, OverwriteReplacesUnderTheCursorAndAppendsAtTheEnd) {
    InsertMode = false;
    EditResult r = edit("abc", 10, {keys::Home, keys::Right, keys::ch('X'), keys::ch('Y'), keys::ch('Z'), keys::Enter});
    EXPECT_EQ(r.text, "aXYZ");
    EXPECT_EQ(field(5), "aXYZ ");
    EXPECT_EQ(r.cursor_column, 14);
}

TEST_F(KeysTest, FullInitialTextLeavesTheCursorPastTheField) {
    headless_keys({});
    // Right is no printable key: the text stays, and the cursor beyond the
    // field refuses typing until it is moved left.
    EditResult r = edit("abcde", 5, {keys::Right, keys::ch('x'), keys::Enter});
    EXPECT_EQ(r.text, "abcde");
    // Five characters in five cells put the cursor at column 15, one cell past the field.
    EXPECT_EQ(r.cursor_column, 15);

    SetUp();
    InsertMode = false;
    // In overwrite mode Left brings the cursor back onto the last cell, where 'y' replaces 'e'.
    r = edit("abcde", 5, {keys::Right, keys::ch('x'), keys::Left, keys::ch('y'), keys::Enter});
    EXPECT_EQ(r.text, "abcdy");
    EXPECT_EQ(r.cursor_column, 14);
}

// 'abc' sits in a 6-cell field with the cursor starting after the text, at column 13. Left stops
// on the first character and Right and End stop just after the last. Backspace on the first
// character and Del past the last change nothing.
TEST_F(KeysTest, CursorKeysStayWithinTheText) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string expected;
        uint8_t column;
    };
    const std::vector<Case> cases = {
        {"left stops at 1",
         {keys::Left, keys::Left, keys::Left, keys::Left, keys::Left, keys::ch('x'), keys::Enter},
         "xabc",
         11},
        {"right stops after text",
         {keys::Home, keys::Right, keys::Right, keys::Right, keys::Right, keys::ch('x'), keys::Enter},
         "abcx",
         14},
        {"end after text", {keys::Home, keys::End, keys::ch('x'), keys::Enter}, "abcx", 14},
        {"backspace at 1", {keys::Home, keys::Backspace, keys::Enter}, "abc", 10},
        {"backspace in middle", {keys::Left, keys::Backspace, keys::Enter}, "ac", 11},
        {"del in middle", {keys::Home, keys::Right, keys::Del, keys::Enter}, "ac", 11},
        {"del at end", {keys::Del, keys::Enter}, "abc", 13},
    };
    for (const auto& c : cases) {
        SetUp();
        EditResult r = edit("abc", 6, c.keys);
        EXPECT_EQ(r.text, c.expected) << c.name;
        EXPECT_EQ(r.cursor_column, c.column) << c.name;
        EXPECT_EQ(field(6), (c.expected + std::string(6, ' ')).substr(0, 6)) << c.name;
    }
}

// End on a full field stops on the last cell, at column 14 rather than 15, so in overwrite mode
// 'x' replaces 'e'.
TEST_F(KeysTest, EndOnAFullFieldStopsOnTheLastCell) {
    InsertMode = false;
    EditResult r = edit("abcde", 5, {keys::Home, keys::End, keys::ch('x'), keys::Enter});
    EXPECT_EQ(r.text, "abcdx");
    EXPECT_EQ(r.cursor_column, 14);
}

// Esc drops every change and returns the initial text, with the ending 0x1B and ExtendedKey clear.
// The field is redrawn with the cells after 'abc' blank.
TEST_F(KeysTest, EscRestoresTheInitialText) {
    EditResult r = edit("abc", 8, concat({typed("wxyz12"), {keys::Esc}}));
    EXPECT_EQ(r.text, "abc");
    EXPECT_EQ(r.ending, 0x1B);
    EXPECT_FALSE(r.extended);
    EXPECT_EQ(field(9), "abc      ");
}

// Up and Down end the edit as extended keys and keep the changed text, and Enter ends it with
// 0x0D. In the Down case 'q' was the first key, so it replaced 'abc'.
TEST_F(KeysTest, UpAndDownEndKeepingTheChanges) {
    EditResult r = edit("abc", 8, {keys::Backspace, keys::ch('Z'), keys::Up});
    EXPECT_EQ(r.text, "abZ");
    EXPECT_EQ(r.ending, kScanUp);
    EXPECT_TRUE(r.extended);

    SetUp();
    r = edit("abc", 8, {keys::ch('q'), keys::Down});
    EXPECT_EQ(r.text, "q");
    EXPECT_EQ(r.ending, kScanDown);
    EXPECT_TRUE(r.extended);

    SetUp();
    r = edit("abc", 8, {keys::Enter});
    EXPECT_EQ(r.text, "abc");
    EXPECT_EQ(r.ending, 0x0D);
    EXPECT_FALSE(r.extended);
}

// InsertMode is global and outlives edit_line. After one edit turns it off, the next edit
// overwrites ('x' replaces 'a'), and Ins in a later edit turns it back on.
TEST_F(KeysTest, InsertModeIsKeptBetweenEdits) {
    edit("", 8, {keys::Ins, keys::Enter});
    EXPECT_FALSE(InsertMode);
    EditResult r = edit("abc", 8, {keys::Home, keys::ch('x'), keys::Enter});
    EXPECT_EQ(r.text, "xbc");
    r = edit("abc", 8, {keys::Ins, keys::Home, keys::ch('x'), keys::Enter});
    EXPECT_EQ(r.text, "xabc");
    EXPECT_TRUE(InsertMode);
}

TEST_F(KeysTest, PromptEditColoursTheLabelAndTheField) {
    console_attr = 0x4E;  // yellow on red, the line's colour
    String255 text = make_pstring<255>("old");
    KeyCode ending = 0;
    headless_keys(typed("ne"));
    int code = run_program_part([&] { prompt_edit(1, 25, 10, " Find:", text, ending); }, 1000);
    // The script runs out while prompt_edit still waits, which ends the program part with
    // kScriptExhausted and leaves the line as it looks mid-edit. The label is in 0x4F, the 10
    // field cells from column 7 to 16 are in 0x1F, and column 17 keeps 0x07.
    ASSERT_EQ(code, kScriptExhausted);  // stopped mid-edit to look at the line
    EXPECT_EQ(headless_row(25).substr(0, 17), " Find:ne         ");
    EXPECT_EQ(headless_attr(2, 25), 0x4F);
    EXPECT_EQ(headless_attr(7, 25), 0x1F);
    EXPECT_EQ(headless_attr(16, 25), 0x1F);
    EXPECT_EQ(headless_attr(17, 25), 0x07);
}

TEST_F(KeysTest, PromptEditLeavesQuestionAndAnswerInTheLineColours) {
    console_attr = 0xCE;  // blink bit set: the label still does not blink
    String255 text = make_pstring<255>("old");
    KeyCode ending = 0;
    headless_keys(concat({typed("new"), {keys::Enter}}));
    prompt_edit(1, 25, 10, " Find:", text, ending);
    EXPECT_EQ(text.str(), "new");
    EXPECT_EQ(ending, 0x0D);
    EXPECT_EQ(headless_row(25).substr(0, 17), " Find:new        ");
    // Once Enter ends the edit, the label and the answer are redrawn in console_attr across all 16
    // columns, and console_attr itself is unchanged.
    for (int x = 1; x <= 16; ++x) EXPECT_EQ(headless_attr(x, 25), 0xCE) << x;
    EXPECT_EQ(console_attr, 0xCE);
}

// After init_keys on a monochrome display, the label at column 1 is drawn in 0x0F and the five
// field cells from column 2 to 6 in 0x70.
TEST(PromptEditMono, FieldIsBlackOnGrey) {
    start_machine(AdapterType::monochrome);
    init_keys();
    console_attr = 0x07;
    String255 text = make_pstring<255>("");
    KeyCode ending = 0;
    headless_keys({});
    int code = run_program_part([&] { prompt_edit(1, 25, 5, "Q", text, ending); }, 1000);
    ASSERT_EQ(code, kScriptExhausted);
    EXPECT_EQ(headless_attr(1, 25), 0x0F);
    EXPECT_EQ(headless_attr(2, 25), 0x70);
    EXPECT_EQ(headless_attr(6, 25), 0x70);
}

}  // namespace
