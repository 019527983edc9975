// The emulated machine: BIOS video answers per adapter, the console's window
// operations and key reading, the exit chain and Ctrl+Break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/runtime.h"
#include "platform/video.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"

namespace {

// Each row holds one adapter's expected answers to the probes that tell VGA, EGA, CGA and
// monochrome apart, plus the text mode the get-mode call should report.
struct ProbeAnswers {
    AdapterType adapter;
    bool vga_state_size;   // 1C00h answers 1Ch
    bool vga_alt_select;   // 1200h/32h answers 12h
    bool ega_information;  // 12h/10h changes CX
    // The mode AX=0F00h should leave in AL: 7 for the monochrome adapter, 3 for the others.
    uint8_t mode;
};

TEST(Video, ProbesAnswerPerAdapter) {
    const ProbeAnswers cases[] = {
        {AdapterType::vga, true, true, true, 3},
        {AdapterType::ega, false, false, true, 3},
        {AdapterType::cga, false, false, false, 3},
        {AdapterType::monochrome, false, false, false, 7},
    };
    // Each pass configures its adapter first, and the registers are reset to CpuRegs{} before each
    // call, so no call's outputs feed the next.
    for (const auto& c : cases) {
        video_configure(c.adapter, 25);
        CpuRegs r;
        r.ax = 0x1C00;
        // CX carries the state mask for the state-size query; only a VGA is expected to
        // acknowledge it by setting AL to 1Ch.
        r.cx = 0x0007;
        bios_video(r);
        EXPECT_EQ(r.al() == 0x1C, c.vga_state_size) << static_cast<int>(c.adapter);
        r = CpuRegs{};
        r.ax = 0x1200;
        r.bx = 0x0032;
        bios_video(r);
        EXPECT_EQ(r.al() == 0x12, c.vga_alt_select) << static_cast<int>(c.adapter);
        r = CpuRegs{};
        r.ax = 0x1200;
        r.bx = 0x0010;
        // CX starts at FFFFh as a sentinel: the EGA information call fills CX, and an adapter that
        // ignores the call leaves the sentinel in place.
        r.cx = 0xFFFF;
        bios_video(r);
        EXPECT_EQ(r.cx != 0xFFFF, c.ega_information) << static_cast<int>(c.adapter);
        r = CpuRegs{};
        r.ax = 0x0F00;
        bios_video(r);
        EXPECT_EQ(r.al(), c.mode);
        // Every adapter reports 80 columns in AH, whatever its mode.
        EXPECT_EQ(r.ah(), 80);
        bool mono = c.adapter == AdapterType::monochrome;
        // Exactly one text buffer is mapped: segment B000h for monochrome, B800h for the colour
        // adapters.
        EXPECT_EQ(video_memory(0xB000) != nullptr, mono);
        EXPECT_EQ(video_memory(0xB800) != nullptr, !mono);
    }
}

TEST(Video, CursorShapeAndPositionRoundTrip) {
    video_configure(AdapterType::vga, 25);
    CpuRegs r;
    r.ax = 0x0100;
    r.cx = 0x0E00;  // hidden: start 14, end 0
    bios_video(r);
    EXPECT_TRUE(video_cursor_hidden());
    r = CpuRegs{};
    // AH=02h sets the position and AH=03h reads it back, with DH and DL as row and column and CH
    // and CL as the shape set just before.
    r.ax = 0x0200;
    r.dx = 0x1804;  // row 24, column 4 (0-based)
    bios_video(r);
    r = CpuRegs{};
    r.ax = 0x0300;
    bios_video(r);
    EXPECT_EQ(r.dh(), 0x18);
    EXPECT_EQ(r.dl(), 0x04);
    EXPECT_EQ(r.ch(), 0x0E);
    EXPECT_EQ(r.cl(), 0x00);
    // Setting a visible shape through the direct call clears the hidden state that the BIOS call
    // set.
    video_set_cursor_shape(6, 7);
    EXPECT_FALSE(video_cursor_hidden());
}

TEST(Video, BlinkControlReachesEachAdapterItsOwnWay) {
    video_configure(AdapterType::vga, 25);
    CpuRegs r;
    // On VGA, AX=1003h with BL=0 turns blinking off.
    r.ax = 0x1003;
    r.bx = 0x0000;
    bios_video(r);
    EXPECT_FALSE(video_blinking());
    video_configure(AdapterType::cga, 25);
    bios_video(r);  // a CGA has no such BIOS function
    EXPECT_TRUE(video_blinking());
    // On CGA, blinking follows bit 5 (20h) of the mode-control port 3D8h: 09h clears the bit and
    // 29h sets it.
    port_out(0x3D8, 0x09);
    EXPECT_FALSE(video_blinking());
    port_out(0x3D8, 0x29);
    EXPECT_TRUE(video_blinking());
}

TEST(Ports, TimerChannelZeroModeAndCount) {
    ports_reset();
    EXPECT_EQ(pit_channel0_mode(), 3);
    // Command 34h selects channel 0, low byte then high byte, in mode 2. A count written as two
    // zero bytes stands for 65536.
    port_out(0x43, 0x34);
    port_out(0x40, 0x00);
    port_out(0x40, 0x00);
    EXPECT_EQ(pit_channel0_mode(), 2);
    EXPECT_EQ(pit_channel0_count(), 65536u);
    // 36h gives the same access in mode 3. The low byte comes first, so 34h then 12h gives 1234h.
    port_out(0x43, 0x36);
    port_out(0x40, 0x34);
    port_out(0x40, 0x12);
    EXPECT_EQ(pit_channel0_mode(), 3);
    EXPECT_EQ(pit_channel0_count(), 0x1234u);
}

TEST(Ports, CrtStatusShowsBlanksAndRetraces) {
    ports_reset();
    bool saw_blank = false, saw_display = false, saw_retrace = false;
    // The test relies on successive reads of 3DAh moving through the frame, so 400 reads are
    // enough to meet a blank, a displayed stretch and a retrace.
    for (int i = 0; i < 400; ++i) {
        uint8_t s = port_in(0x3DA);
        // Bit 0 set means the display is blanked; bit 3 means vertical retrace.
        saw_blank |= (s & 0x01) != 0;
        saw_display |= (s & 0x01) == 0;
        saw_retrace |= (s & 0x08) != 0;
    }
    EXPECT_TRUE(saw_blank && saw_display && saw_retrace);
}

using Console = MachineTest;

TEST_F(Console, InsertLineInNarrowedWindowKeepsOutsideRows) {
    // Screen rows 1-25 get A-Y in column 1, so each row can be told apart after a move.
    for (int y = 1; y <= 25; ++y) {
        console_goto(1, static_cast<uint8_t>(y));
        console_write(std::string(1, static_cast<char>('A' + y - 1)));
    }
    console_attr = 0x1F;
    // The window covers screen rows 2-24, so window row 1 is screen row 2. The insert shifts only
    // those rows down and fills the new line with console_attr (1Fh).
    console_window(1, 2, 80, 24);
    console_goto(1, 1);
    console_insert_line();
    console_window(1, 1, 80, 25);
    EXPECT_EQ(headless_char(1, 1), 'A');
    EXPECT_EQ(headless_char(1, 2), ' ');
    EXPECT_EQ(headless_attr(1, 2), 0x1F);
    EXPECT_EQ(headless_char(1, 3), 'B');
    EXPECT_EQ(headless_char(1, 24), 'W');  // X, row 24, dropped off the window
    EXPECT_EQ(headless_char(1, 25), 'Y');
}

TEST_F(Console, DeleteLineBlanksTheWindowBottom) {
    for (int y = 1; y <= 25; ++y) {
        console_goto(1, static_cast<uint8_t>(y));
        console_write(std::string(1, static_cast<char>('A' + y - 1)));
    }
    // Deleting window row 1 (screen row 2, 'B') pulls C-X up one row and blanks screen row 24, the
    // window's bottom. Row 25 lies outside the window and keeps Y.
    console_window(1, 2, 80, 24);
    console_goto(1, 1);
    console_delete_line();
    console_window(1, 1, 80, 25);
    EXPECT_EQ(headless_char(1, 2), 'C');
    EXPECT_EQ(headless_char(1, 23), 'X');
    EXPECT_EQ(headless_char(1, 24), ' ');
    EXPECT_EQ(headless_char(1, 25), 'Y');
}

TEST_F(Console, WritesWrapAndScrollInsideTheWindow) {
    console_attr = 0x07;
    // From column 79 of the bottom row, 'x' and 'y' fill the row. The wrap scrolls the window up
    // one, which leaves them on row 24 and puts 'z' at row 25, column 1, with the cursor after it
    // at column 2.
    console_goto(79, 25);
    console_write("xyz");
    EXPECT_EQ(headless_char(79, 24), 'x');
    EXPECT_EQ(headless_char(80, 24), 'y');
    EXPECT_EQ(headless_char(1, 25), 'z');
    EXPECT_EQ(console_where_column(), 2);
    EXPECT_EQ(console_where_row(), 25);
    console_goto(81, 1);  // outside: ignored
    EXPECT_EQ(console_where_column(), 2);
}

TEST_F(Console, ExtendedKeyArrivesAsZeroThenScanCode) {
    // PgDn is read in two calls: 0 first, then its scan code 51h. The scan code is held back, so
    // console_key_pressed reports it as pending.
    headless_keys({keys::ch('a'), keys::PgDn});
    EXPECT_EQ(console_read_key(), 'a');
    EXPECT_EQ(console_read_key(), 0);
    EXPECT_TRUE(console_key_pressed());
    EXPECT_EQ(console_read_key(), 0x51);
    EXPECT_FALSE(console_key_pressed());
    EXPECT_EQ(headless_idle_waits(), 2);
}

TEST_F(Console, RetraceSwitchMakesWritesPollTheStatusPort) {
    uint32_t before = crt_status_reads();
    console_write("ab");
    EXPECT_EQ(crt_status_reads(), before);
    // Writes read the CRT status port only when console_check_snow is on. Interrupts are expected
    // to be enabled again once the write is done.
    console_check_snow = true;
    console_write("ab");
    EXPECT_GT(crt_status_reads(), before);
    EXPECT_TRUE(cpu_interrupts_enabled());
}

// Before logging, each hook puts back the exit_proc it replaced, as a chained exit procedure does.
// The tests expect the runtime to call whatever exit_proc holds after each hook returns, until it
// is null.
std::vector<int> hook_log;
ExitProc saved_first = nullptr;
ExitProc saved_second = nullptr;
void first_hook() {
    exit_proc = saved_first;
    hook_log.push_back(1);
}
void second_hook() {
    exit_proc = saved_second;
    hook_log.push_back(2);
}
// second_hook saves first_hook, so running second_hook hands on to first_hook, which hands on to
// the value found at install time; that gives the order 2, 1.
void install_two_hooks() {
    saved_first = exit_proc;
    exit_proc = first_hook;
    saved_second = exit_proc;
    exit_proc = second_hook;
}

TEST_F(Console, ExitChainRunsInReverseOrderOnHalt) {
    hook_log.clear();
    install_two_hooks();
    // runtime_halt(0) ends the program part, so its code is 0 rather than 99.
    int code = run_program_part([] { runtime_halt(0); }, 99);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(hook_log, (std::vector<int>{2, 1}));
    EXPECT_EQ(exit_proc, nullptr);
}

TEST_F(Console, CtrlBreakWritesCaretCAndEndsWith255) {
    hook_log.clear();
    install_two_hooks();
    headless_keys({keys::ch('x')});
    keyboard_push(keys::ch('y'));
    console_goto(1, 10);
    // The pending break is acted on inside the read: it echoes ^C at the cursor on row 10, empties
    // the keyboard buffer holding 'y', runs the exit chain and ends with 255.
    runtime_raise_break();
    int code = run_program_part([] { console_read_key(); }, 99);
    EXPECT_EQ(code, 255);
    EXPECT_EQ(hook_log, (std::vector<int>{2, 1}));
    EXPECT_EQ(headless_row(10).substr(0, 2), "^C");
    EXPECT_FALSE(keyboard_has_key());
}

TEST_F(Console, TerminationSignalEndsThroughTheExitPath) {
    hook_log.clear();
    install_two_hooks();
    // Signal 15 is acted on at the next key test. It ends through the same exit chain with 128
    // plus the signal number, here 143.
    runtime_raise_termination(15);
    int code = run_program_part([] { console_key_pressed(); }, 99);
    EXPECT_EQ(code, 128 + 15);
    EXPECT_EQ(hook_log, (std::vector<int>{2, 1}));
}

TEST_F(Console, EmptyScriptEndsTheSession) {
    // With no scripted keys left, a blocking read cannot be met, so the session ends with
    // kScriptExhausted.
    int code = run_program_part([] { console_read_key(); }, 99);
    EXPECT_EQ(code, kScriptExhausted);
}

TEST_F(Console, DelayRunsOnTheVirtualClock) {
    // The delay moves the headless virtual clock by its milliseconds; the clock starts at 0 in
    // each test.
    console_delay(1500);
    EXPECT_EQ(headless_clock_ms(), 1500u);
}

// A host that counts the showings of the screen, on a clock the test moves.
int showings = 0;
uint64_t test_clock_ms = 0;
HostBackend counting_host;

TEST_F(Console, KeyTestsShowTheScreenAtMostEvery50MsWaitsAndDelaysAtOnce) {
    // The copy keeps the headless back-end for everything except present and clock_ms.
    counting_host = *headless_backend();
    counting_host.present = [] { ++showings; };
    counting_host.clock_ms = [] { return test_clock_ms; };
    showings = 0;
    test_clock_ms = 1000;
    host_use(&counting_host);
    // Each row: the clock, what the program does, the showings so far.
    struct Step {
        uint64_t clock_ms;
        void (*action)();
        int showings;
    };
    auto key_test = [] { console_key_pressed(); };
    // A key test shows the screen only once 50 ms have passed since the last showing: 1000 shows,
    // 1030 and 1049 do not, 1050 does. A delay or blocking read shows at once and restarts the
    // count, so 1061 and 1070 stay quiet and 1112 (50 after 1062) shows.
    const Step steps[] = {
        {1000, key_test, 1},  // the first since the start
        {1030, key_test, 1},
        {1049, key_test, 1},
        {1050, key_test, 2},
        {1060, [] { console_delay(10); }, 3},
        {1061, key_test, 3},  // counted from the delay's showing
        {1062,
         [] {
             headless_keys({keys::ch('a')});
             console_read_key();
         },
         4},  // a wait shows at once
        {1070, key_test, 4},
        {1112, key_test, 5},
    };
    for (const Step& step : steps) {
        test_clock_ms = step.clock_ms;
        step.action();
        EXPECT_EQ(showings, step.showings) << "at " << step.clock_ms;
    }
    // Puts the headless back-end back, so later tests do not see the counting host or its test
    // clock.
    host_use(headless_backend());
}

// Nothing answers for a machine whose program chose no back-end: the first
// service that needs the host stops the program with a message.
TEST(Host, NoBackEndChosenIsAFault) {
    // EXPECT_DEATH runs the block in a child process, so clearing the back-end there leaves other
    // tests alone. The child's error output must match the given text.
    EXPECT_DEATH(
        {
            host_use(nullptr);
            console_start();
        },
        "before a host back-end was chosen");
}

}  // namespace
