// The program run: splitting a program line, the lookup order and the
// extension rules, the swap file's place and digit, the hooks around a run,
// the messages on the screen, and real programs run without a shell.
#include "launcher/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/ems.h"
#include "tests/launcher/launch_fixture.h"
#include "tests/support/keys.h"
#include "toolkit/keys.h"
#include "view/view_state.h"

namespace {

// ---- splitting -------------------------------------------------------------

struct SplitCase {
    std::string line;
    std::string name;
    std::string parameters;
};

TEST(SplitProgramLine, NameUpperCasedParametersAsWritten) {
    const std::string long_tail(100, 'p');
    const std::vector<SplitCase> cases = {
        {"[X:prog]", "PROG", ""},
        {"[X:  myProg  Hello World  ]shown text", "MYPROG", "Hello World  "},
        {"[X:c:\\Tools\\Run.Exe /a /B]", "C:\\TOOLS\\RUN.EXE", "/a /B"},
        {"[X:a]b]", "A", ""},            // the first "]" after the name closes
        {"[X:]x]", "", ""},              // nothing before the bracket
        {"[X:    ]text", "", ""},        // only blanks before the bracket
        {"[X:", "", ""},                 // nothing at all
        {"[X:open end", "OPEN", "end"},  // no bracket: to the end of the line
        {"[X:p \x01"
         "Bold\x02]",
         "P",
         "\x01"
         "Bold\x02"},  // control codes kept
        {"[X:p " + long_tail + "]", "P", long_tail.substr(0, 80)},
        {"[X:\xe9t\xe9 x]", "\xe9T\xe9", "x"},  // only a..z are folded
    };
    for (const SplitCase& c : cases) {
        String255 line = make_pstring<255>(c.line);
        String80 parameters = make_pstring<80>("stale");
        split_program_line(line, parameters);
        EXPECT_EQ(line.str(), c.name) << c.line;
        EXPECT_EQ(parameters.str(), c.parameters) << c.line;
    }
}

// ---- lookup ----------------------------------------------------------------

class Lookup : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        open("@title Run\nText\n");
    }

    // The program path the run hands to DOS for `name`.
    std::string looked_up(const std::string& name) {
        run_program(make_pstring<255>(name), make_pstring<80>("args"));
        return fake_swap.program;
    }
};

TEST_F(Lookup, EntryOfTheCurrentDirectoryIsRunAsGiven) {
    make_program(work + "/tool");
    make_program(p1 + "/tool");
    EXPECT_EQ(looked_up("TOOL"), "TOOL");  // not expanded, not the one on PATH
    ASSERT_EQ(mkdir((work + "/dir").c_str(), 0700), 0);
    EXPECT_EQ(looked_up("DIR"), "DIR");  // any entry counts, a directory too
}

TEST_F(Lookup, PathThenComThenExe) {
    make_program(p2 + "/tool");
    make_program(p1 + "/tool.com");
    EXPECT_EQ(looked_up("TOOL"), p2 + "/tool");  // as given along PATH first
    unlink((p2 + "/tool").c_str());
    make_program(work + "/tool.exe");
    EXPECT_EQ(looked_up("TOOL"), p1 + "/tool.com");  // ".com" along PATH before ".exe" here
    unlink((p1 + "/tool.com").c_str());
    EXPECT_EQ(looked_up("TOOL"), work + "/tool.exe");  // found here: expanded to the full path
}

TEST_F(Lookup, ComAndExeTriedHereBeforeAlongPath) {
    make_program(p1 + "/tool.com");
    make_program(work + "/tool.com");
    EXPECT_EQ(looked_up("TOOL"), work + "/tool.com");
}

TEST_F(Lookup, DirectoriesOnThePathDoNotMatch) {
    ASSERT_EQ(mkdir((p1 + "/tool").c_str(), 0700), 0);
    make_program(p2 + "/tool");
    EXPECT_EQ(looked_up("TOOL"), p2 + "/tool");
}

TEST_F(Lookup, NoExtensionAddedToANameWithADot) {
    make_program(p1 + "/tool.x.com");
    make_program(p1 + "/sub.d.exe");
    EXPECT_EQ(looked_up("TOOL.X"), "TOOL.X");  // not found: handed on as given
    EXPECT_EQ(fake_swap.runs, 1);
    ASSERT_EQ(mkdir((work + "/sub.d").c_str(), 0700), 0);
    make_program(work + "/sub.d/tool.com");
    EXPECT_EQ(looked_up("SUB.D\\TOOL"), "SUB.D\\TOOL");  // the dot of the directory counts
    make_program(work + "/sub.d/tool");
    EXPECT_EQ(looked_up("SUB.D\\TOOL"), "SUB.D\\TOOL");  // found here, still as given
}

TEST_F(Lookup, NoOtherExtensionIsTried) {
    make_program(p1 + "/tool.bat");
    make_program(p1 + "/tool.cmd");
    fake_swap.run_result = 7;
    EXPECT_EQ(looked_up("TOOL"), "TOOL");
    EXPECT_EQ(ExecResult, 7);  // the run's own result replaces the 2
}

TEST_F(Lookup, NameMatchedWithoutRegardToCase) {
    make_program(p1 + "/Tool.Com");
    EXPECT_EQ(looked_up("TOOL"), p1 + "/Tool.Com");
}

TEST_F(Lookup, EmptyNameEndsWithNotFound) {
    run_program(make_pstring<255>(""), make_pstring<80>(""));
    EXPECT_EQ(ExecResult, 2);
    EXPECT_EQ(fake_swap.prepares, 0);
}

TEST_F(Lookup, HooksInOrderAroundTheRunWithHandlersExchanged) {
    make_program(p1 + "/tool");
    fake_swap.run_result = 0;
    ExecResult = 99;
    run_program(make_pstring<255>("TOOL"), make_pstring<80>("  Mixed Case  "));
    EXPECT_EQ(fake_swap.prepares, 1);
    EXPECT_EQ(fake_swap.runs, 1);
    EXPECT_EQ(fake_swap.releases, 1);
    EXPECT_EQ(fake_swap.parameters, "  Mixed Case  ");
    EXPECT_EQ(fake_swap.save_end, linear_address(dos_heap_top()));
    EXPECT_TRUE(fake_swap.exchanged_during_run);
    EXPECT_FALSE(interrupt_handlers_exchanged());
    EXPECT_EQ(ExecResult, 0);
}

TEST_F(Lookup, UnpreparedSwapRunsBesideTheViewer) {
    ASSERT_TRUE(link_program("touch", p1 + "/touch"));
    fake_swap.prepare_answer = false;
    run_program(make_pstring<255>("TOUCH"), make_pstring<80>("made"));
    EXPECT_EQ(fake_swap.runs, 0);
    EXPECT_EQ(fake_swap.releases, 0);
    EXPECT_EQ(ExecResult, 0);
    EXPECT_TRUE(host_exists(work + "/made"));
    EXPECT_FALSE(interrupt_handlers_exchanged());
}

// ---- the swap file's place -------------------------------------------------

TEST_F(Lookup, SwapFileDigitRaisedPastExistingFilesAndKept) {
    make_program(p1 + "/tool");
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "C:\\ocswap1.$$$");
    write_host_file(c_root + "/ocswap1.$$$", "");
    ASSERT_EQ(mkdir((c_root + "/OCSWAP2.$$$").c_str(), 0700), 0);  // any entry, any case
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "C:\\ocswap3.$$$");
    unlink((c_root + "/ocswap1.$$$").c_str());
    rmdir((c_root + "/OCSWAP2.$$$").c_str());
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "C:\\ocswap3.$$$");  // later runs start from 3
    EXPECT_EQ(SwapFileName.str(), "ocswap3.$$$");
}

TEST_F(Lookup, SwapFileDigitStopsAtNine) {
    make_program(p1 + "/tool");
    for (char digit = '1'; digit <= '9'; ++digit)
        write_host_file(c_root + "/ocswap" + std::string(1, digit) + ".$$$", "");
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "C:\\ocswap9.$$$");
}

TEST_F(Lookup, FloppyCurrentDriveSwapsToC) {
    make_program(p1 + "/tool");
    std::string a_root = tmp / "a";
    ASSERT_EQ(mkdir(a_root.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((a_root + "/sub").c_str(), 0700), 0);
    drive_configure('A', DriveConfig{a_root, kMediaFloppy, -1});
    ASSERT_EQ(dos_change_directory("A:\\SUB"), kDosOk);
    EXPECT_FALSE(is_fixed_disk());
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "C:\\ocswap1.$$$");
    std::string dir;
    ASSERT_EQ(dos_get_current_directory(0, dir), kDosOk);
    EXPECT_EQ(dir, "A:\\sub");  // back where it was

    drive_configure('C', DriveConfig{c_root, kMediaFloppy, -1});
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "A:\\ocswap1.$$$");  // C: is no fixed disk
    drive_remove('C');
    looked_up("TOOL");
    EXPECT_EQ(fake_swap.swap_path, "A:\\ocswap1.$$$");  // no C: at all
    ASSERT_EQ(dos_get_current_directory(0, dir), kDosOk);
    EXPECT_EQ(dir, "A:\\sub");
}

// ---- the run on the screen -------------------------------------------------

class RunLine : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        open("@title Run\n@colours 3\nText\n");
        make_program(p1 + "/tool");
    }

    // Runs the line; false when it was still waiting for a key.
    bool run_line(const std::string& text, const std::vector<uint16_t>& keys = {}) {
        line_text = text;
        return run_with_keys(keys, [] {
            String255 line = make_pstring<255>(line_text);
            run_program_line(line);
            line_text = line.str();
        });
    }

    // Every cell but those of `rows` is a blank in light grey on black.
    void expect_blank_except(std::initializer_list<int> rows) {
        for (int row = 1; row <= 25; ++row) {
            if (std::find(rows.begin(), rows.end(), row) != rows.end()) continue;
            EXPECT_EQ(headless_row(row), std::string(80, ' ')) << row;
            for (int col = 1; col <= 80; col += 13) EXPECT_EQ(headless_attr(col, row), 0x07) << col << "," << row;
        }
    }

    // `text` centred between columns 1 and 80 of `row` in yellow on black.
    void expect_centred(int row, const std::string& text) {
        std::size_t left = (80 - text.size()) / 2;
        EXPECT_EQ(headless_row(row).substr(left, text.size()), text) << headless_dump();
        EXPECT_EQ(headless_attr(static_cast<int>(left) + 1, row), 0x0E);
    }

    static inline std::string line_text;
};

TEST_F(RunLine, ProgramThatRanLeavesItsScreenUntilAKey) {
    saved_attr = 0x1E;
    EXPECT_FALSE(run_line("[X:tool  some Args ]text"));
    EXPECT_EQ(fake_swap.program, p1 + "/tool");
    EXPECT_EQ(fake_swap.parameters, "some Args ");
    EXPECT_EQ(headless_row(1).substr(0, 15), "Executing TOOL ");
    EXPECT_EQ(headless_attr(1, 1), 0x1E);  // the console's attribute of the start
    EXPECT_EQ(headless_row(2), std::string(80, ' '));
    expect_centred(25, "Press any key to return to text viewer");
    EXPECT_TRUE(video_cursor_hidden());
    EXPECT_TRUE(video_blinking());  // still the screen as DOS has it

    ASSERT_TRUE(run_line("[X:tool]", {keys::ch('z')}));
    EXPECT_EQ(line_text, "TOOL");
    EXPECT_FALSE(video_blinking());  // set up again
    EXPECT_TRUE(video_cursor_hidden());
    EXPECT_EQ(fake_swap.releases, 2);
}

TEST_F(RunLine, NotFoundNamesTheProgram) {
    swap_hooks = SwapHooks{};  // the plain run: DOS finds nothing either
    EXPECT_FALSE(run_line("[X:nosuch arg]"));
    expect_centred(10, "NOSUCH not found.  Press any key.");
    expect_blank_except({10});
    EXPECT_FALSE(video_blinking());
    ASSERT_TRUE(run_line("[X:nosuch arg]", {keys::Esc}));
}

TEST_F(RunLine, LongNameKeepsTheMessageEndInView) {
    swap_hooks = SwapHooks{};
    const std::string name(90, 'N');
    EXPECT_FALSE(run_line("[X:" + name + "]"));
    EXPECT_EQ(headless_row(10), "..." + std::string(50, 'N') + " not found.  Press any key.");
    EXPECT_FALSE(run_line("[X:nodir\\" + name + "]"));
    EXPECT_EQ(headless_row(10), "Cannot execute ..." + std::string(45, 'N') + "   Press any key.");
}

TEST_F(RunLine, MissingDirectoryCannotExecute) {
    swap_hooks = SwapHooks{};
    EXPECT_FALSE(run_line("[X:nodir\\prog]"));
    expect_centred(10, "Cannot execute NODIR\\PROG   Press any key.");
    expect_blank_except({10});
}

TEST_F(RunLine, NotEnoughMemoryGivesFourLines) {
    fake_swap.run_result = 8;
    EXPECT_FALSE(run_line("[X:tool]"));
    expect_centred(10, "Not enough memory to run program.");
    expect_centred(11, "Consider increasing the availability of");
    expect_centred(12, "either EMS memory or disk space on current drive.");
    expect_centred(13, "Press any key.");
    expect_blank_except({10, 11, 12, 13});
}

TEST_F(RunLine, OtherResultsCannotExecute) {
    for (uint16_t result : {1, 5, 11}) {
        fake_swap.run_result = result;
        EXPECT_FALSE(run_line("[X:tool]")) << result;
        expect_centred(10, "Cannot execute TOOL   Press any key.");
        expect_blank_except({10});
    }
}

TEST_F(RunLine, BlankReferenceIsNotFound) {
    EXPECT_FALSE(run_line("[X:   ]text"));
    EXPECT_EQ(fake_swap.prepares, 0);
    expect_centred(10, " not found.  Press any key.");
}

// ---- real programs -----------------------------------------------------------

TEST_F(RunLine, ParametersReachTheProgramWithoutAShell) {
    ASSERT_TRUE(link_program("touch", p1 + "/touch"));
    use_real_swap();
    ASSERT_TRUE(run_line("[X:touch a;b $(c) `d` |e >f *]", {keys::Enter}));
    EXPECT_EQ(ExecResult, 0);
    for (const char* name : {"a;b", "$(c)", "`d`", "|e", ">f", "*"})
        EXPECT_TRUE(host_exists(work + "/" + name)) << name;
    EXPECT_FALSE(host_exists(work + "/f"));
    EXPECT_FALSE(host_exists(c_root + "/ocswap1.$$$"));
}

// A folder on PATH deeper than DOS paths reach: the program is found and
// run by its whole host path, swapped and beside the viewer.
TEST_F(RunLine, ProgramDeeperThanDosPathsRuns) {
    std::string deep = p2;
    while (deep.size() < 100) {
        deep += "/" + std::string(30, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_TRUE(link_program("touch", deep + "/dtouch"));
    setenv("PATH", (p1 + ":" + deep).c_str(), 1);
    use_real_swap();
    ASSERT_TRUE(run_line("[X:dtouch swapped]", {keys::Enter}));
    EXPECT_EQ(ExecResult, 0);
    EXPECT_TRUE(host_exists(work + "/swapped"));
    swap_hooks = SwapHooks{};
    ASSERT_TRUE(run_line("[X:dtouch beside]", {keys::Enter}));
    EXPECT_EQ(ExecResult, 0);
    EXPECT_TRUE(host_exists(work + "/beside"));
}

TEST_F(RunLine, ProgramExitCodeIsNotExamined) {
    ASSERT_TRUE(link_program("false", p1 + "/false"));
    use_real_swap();
    EXPECT_FALSE(run_line("[X:false]"));
    EXPECT_EQ(ExecResult, 0);
    expect_centred(25, "Press any key to return to text viewer");
}

}  // namespace
