// Books for the other machines, each started as its reader starts it (the
// aarch64 book under qemu-aarch64, the Windows book under wine), inside
// tmux: every screen of the key loop, the menu and find equals the native
// book's cell for cell (colours included, except under wine, whose console
// cannot show them exactly); send to file and print write the native book's
// bytes; a program line runs; Q ends with 0 and a damaged book is refused.
// Skipped for a target whose viewer the binder does not carry or whose
// emulator is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/tmux.h"

namespace {

using e2e::shell_quoted;
using e2e::Tmux;

// How a book for one machine is started here, and what runs on it.
struct Machine {
    const char* target;
    const char* book_name;  // the book's file name there
    // Why its books cannot run here; "" when they can.
    std::string (*absent)();
    // Readies the folder `dir` where its book will run; false when that fails.
    bool (*prepare)(const std::string& dir);
    // The shell command that starts `book` in the folder `dir`.
    std::string (*command)(const std::string& book, const std::string& dir);
    // Ends what prepare started.
    void (*finish)(const std::string& dir);
    const char* program_line;    // a program line that runs there
    const char* program_output;  // what the program shows
    bool exact_colours;          // the terminal shows the book's colours
    // Home and End as bytes its console takes, for those tmux sends; nullptr
    // for tmux's own.
    const char* home;
    const char* end;
};

bool on_path(const std::string& name) { return std::system(("command -v " + name + " >/dev/null").c_str()) == 0; }

bool is_file(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

const char* const kTerminal = "env TERM=xterm-256color LANG=C.UTF-8 ";

std::string native_command(const std::string& book, const std::string& dir) {
    return "cd " + shell_quoted(dir) + " && " + kTerminal + shell_quoted(book);
}

// Wine: a prefix of the test's own, linked from the one the build made
// (its registry copied, since wine rewrites it), and a server kept running
// so that the book starts at once. Detached, or wine's helpers keep tmux's
// pane open. No display: wine then uses the terminal as the console.
std::string wine_env(const std::string& dir) {
    return "env -u DISPLAY WINEDEBUG=-all WINEPREFIX=" + shell_quoted(dir + "/.wine") + " ";
}

bool wine_prepare(const std::string& dir) {
    const std::string prefix = OCTAVO_E2E_WINE_PREFIX, own = shell_quoted(dir + "/.wine");
    const std::string command = "cp -al " + shell_quoted(prefix) + " " + own + " && cp --remove-destination " +
                                shell_quoted(prefix) + "/*.reg " + own + " && cp " +
                                shell_quoted(OCTAVO_E2E_WINDOWS_HELLO) + " " + shell_quoted(dir) + " && " +
                                wine_env(dir) + "setsid wineserver -p </dev/null >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

const Machine kMachines[] = {
    {"linux-aarch64", "book",
     [] { return on_path("qemu-aarch64") ? std::string() : std::string("qemu-aarch64 is not installed"); },
     [](const std::string&) { return true; },
     [](const std::string& book, const std::string& dir) {
         return "cd " + shell_quoted(dir) + " && " + kTerminal + "qemu-aarch64 -L /usr/aarch64-linux-gnu " +
                shell_quoted(book);
     },
     [](const std::string&) {}, "[X:echo Hello from a book]Say hello", "Hello from a book", true, nullptr, nullptr},
    {"windows-x86_64", "book.exe",
     [] {
         if (!on_path("wine")) return std::string("wine is not installed");
         if (!is_file(std::string(OCTAVO_E2E_WINE_PREFIX) + "/system.reg")) return std::string("no wine prefix built");
         if (!is_file(OCTAVO_E2E_WINDOWS_HELLO)) return std::string("no Windows test program built");
         return std::string();
     },
     wine_prepare,
     [](const std::string& book, const std::string& dir) {
         return "cd " + shell_quoted(dir) + " && " + wine_env(dir) + kTerminal + "wine " + shell_quoted(book);
     },
     [](const std::string& dir) { std::system((wine_env(dir) + "wineserver -k >/dev/null 2>&1").c_str()); },
     "[X:hello.exe Hello from a book]Say hello", "Hello from a book", false,
     // wine takes Home and End as tmux sends them (ESC [1~, ESC [4~) for key 0.
     "\x1b[H", "\x1b[F"},
};

void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.target; }

bool carried(const std::string& target) {
    std::string all = std::string(",") + OCTAVO_E2E_TARGETS + ",";
    return all.find("," + target + ",") != std::string::npos;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The rows of a pane, colours as escape sequences, one string.
std::string colour_screen(Tmux& tmux) {
    std::string out;
    for (const std::string& row : tmux.rows(true)) out += row + "\n";
    return out;
}

const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Two sections, highlights, a long line and a program line.
std::string screens_manuscript() {
    std::ostringstream out;
    out << "@title Other Machines\n@colours 5\n@section First\n" << kAlphabet << "\n";
    out << "{b}bold{/b} {i}italic{/i} {u}underlined{/u} \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9\n";
    for (int i = 3; i <= 100; ++i) {
        if (i == 60) out << "@section Second\n";
        out << "Line " << i << "\n";
    }
    return out.str();
}

class OtherMachine : public testing::TestWithParam<Machine> {
protected:
    void SetUp() override {
        if (e2e::binder_path().empty()) GTEST_SKIP() << "no octavo-bind in the build folder yet";
        if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
        if (!carried(GetParam().target)) GTEST_SKIP() << "the binder carries no " << GetParam().target << " viewer";
        std::string why = GetParam().absent();
        if (!why.empty()) GTEST_SKIP() << why;
        native_dir = dir.path + "/native";
        target_dir = dir.path + "/target";
        ASSERT_EQ(mkdir(native_dir.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(target_dir.c_str(), 0700), 0);
        ASSERT_TRUE(GetParam().prepare(target_dir)) << GetParam().target;
        prepared = true;
    }

    void TearDown() override {
        if (prepared) GetParam().finish(target_dir);
    }

    // Binds `text` into the native book and the target's book.
    void bind(const std::string& text) {
        std::string error;
        ASSERT_TRUE(e2e::bind_book(native_dir, "book", text, native_book, error)) << error;
        ASSERT_TRUE(e2e::bind_book(target_dir, GetParam().book_name, text, target_book, error, GetParam().target))
            << error;
    }

    std::string native_start() { return native_command(native_book, native_dir); }
    std::string target_start() { return GetParam().command(target_book, target_dir); }

    // Waits for the key-help line of the text view.
    static bool key_help(Tmux& tmux) {
        return tmux.wait([&] { return tmux.row(25).rfind(" L: ", 0) == 0; }, 10000);
    }

    // The program ended with `code`; the status it ended with, and its
    // pane, in the message when not.
    static testing::AssertionResult ended_with(Tmux& tmux, int code) {
        if (tmux.wait([&] { return tmux.exit_status() == code; }, 10000)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "exit status " << tmux.exit_status() << " (-1: still running)\n"
                                           << tmux.screen(true);
    }

    e2e::TempDir dir;
    bool prepared = false;
    std::string native_dir, target_dir, native_book, target_book;
};

// Each step changes the native book's screen; the target's then shows the
// same cells in the same colours.
TEST_P(OtherMachine, EveryScreenEqualsTheNativeBooks) {
    const Machine& machine = GetParam();
    bind(screens_manuscript());
    Tmux native(dir.path, "tmux-native"), target(dir.path, "tmux-target");
    ASSERT_TRUE(native.start_reporting_exit(native_start()));
    ASSERT_TRUE(target.start_reporting_exit(target_start()));
    // The target's screen as the native one: the same cells, in the same
    // colours where its terminal shows them.
    auto same = [&](const std::string& native_colours, const std::string& native_text) {
        return machine.exact_colours ? colour_screen(target) == native_colours : target.screen() == native_text;
    };
    ASSERT_TRUE(native.wait_text("Second")) << native.screen();
    ASSERT_TRUE(target.wait([&] { return same(colour_screen(native), native.screen()); }, 20000))
        << "first screen\nnative:\n" << native.screen() << "target:\n" << target.screen();

    const struct {
        const char* keys;     // tmux key names
        const char* literal;  // then this text, when given
    } steps[] = {
        {"Enter", nullptr}, {"NPage", nullptr}, {"Down", nullptr},    {"Up", nullptr},      {"End", nullptr},
        {"Home", nullptr},  {"C-NPage", nullptr}, {"C-PPage", nullptr}, {"Space", nullptr},   {"Tab", nullptr},
        {"C-Right", nullptr}, {"Right", nullptr}, {"Left", nullptr},  {"C-Left", nullptr},  {"BTab", nullptr},
        {"Tab", nullptr},   {"DC", nullptr},      {"PPage", nullptr}, {"M-c", nullptr},     {"F10", nullptr},
        {"Down", nullptr},  {"Enter", nullptr},   {"Escape", nullptr}, {"Escape", nullptr}, {"m", nullptr},
        {"Escape", nullptr}, {"f", nullptr},      {"", "Line 7"},     {"Enter", nullptr},   {"g", nullptr},
        {"r", nullptr},     {"i", nullptr},       {"Escape", nullptr},
    };
    for (const auto& step : steps) {
        const std::string name = std::string(step.keys) + (step.literal != nullptr ? step.literal : "");
        const std::string before = colour_screen(native), target_before = colour_screen(target);
        const std::string keys = step.keys;
        native.keys(keys);
        if (keys == "Home" && machine.home != nullptr)
            target.literal(machine.home);
        else if (keys == "End" && machine.end != nullptr)
            target.literal(machine.end);
        else
            target.keys(keys);
        if (step.literal != nullptr) {
            native.literal(step.literal);
            target.literal(step.literal);
        }
        ASSERT_TRUE(native.wait([&] { return colour_screen(native) != before; }, 5000))
            << name << " did not change the native book's screen\n" << native.screen();
        // Settled: the same twice, a little apart.
        std::string settled;
        native.wait([&] {
            std::string now = colour_screen(native);
            bool unchanged = now == settled;
            settled = now;
            return unchanged;
        });
        const std::string text = native.screen();
        EXPECT_TRUE(target.wait([&] { return colour_screen(target) != target_before && same(settled, text); }, 15000))
            << "after " << name << "\nnative:\n" << settled << "target:\n" << colour_screen(target);
    }
    native.keys("q");
    target.keys("q");
    EXPECT_TRUE(ended_with(native, 0));
    EXPECT_TRUE(ended_with(target, 0));
}

// The output book of the native tests: send to file (T) and print to a
// file (P) give the same bytes from either book.
TEST_P(OtherMachine, SendAndPrintWriteTheNativeBooksBytes) {
    bind("@title Output Book\n@margin 2\n@output both\nA {b}bold{/b} word and a mark~here\n\ttab{ff}feed \xC3\xA9\n\n"
         "-C-screen only\n[X:prog.exe]program line\n\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n");
    for (bool native : {true, false}) {
        const std::string where = native ? native_dir : target_dir;
        Tmux tmux(where);
        const std::string printer = "OCTAVO_PRINTER=" + where + "/printed.prn ";
        ASSERT_TRUE(tmux.start_reporting_exit("export " + printer + "&& " + (native ? native_start() : target_start())));
        ASSERT_TRUE(key_help(tmux)) << tmux.screen();
        const struct {
            const char* keys;
            const char* then;  // what shows next
        } script[] = {
            {"t", "s<C>reen only"},
            {"w", "Filename to send to:"},
            {"sent.txt Enter", " L: "},
            {"p", "<E>pson dot matrix"},
            {"h", "s<C>reen only"},
            {"w", "Printing page length:"},
            {"13 Enter", "Pause after each page"},
            {"n", "Use alternative line drawing"},
            {"y", " L: "},
        };
        for (const auto& step : script) {
            tmux.keys(step.keys);
            ASSERT_TRUE(tmux.wait([&] { return tmux.screen().find(step.then) != std::string::npos; }, 10000))
                << step.keys << "\n" << tmux.screen();
        }
        ASSERT_TRUE(key_help(tmux)) << tmux.screen();
        tmux.keys("q");
        EXPECT_TRUE(ended_with(tmux, 0));
    }
    for (const char* file : {"/sent.txt", "/printed.prn"}) {
        const std::string want = read_file(native_dir + file);
        EXPECT_FALSE(want.empty()) << file;
        EXPECT_EQ(read_file(target_dir + file), want) << file;
    }
}

TEST_P(OtherMachine, ProgramLineRuns) {
    bind(std::string("@title Programs\n") + GetParam().program_line + "\nLine 2\n");
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start_reporting_exit(target_start()));
    ASSERT_TRUE(key_help(tmux)) << tmux.screen();
    tmux.keys("x");
    ASSERT_TRUE(
        tmux.wait([&] { return tmux.screen().find(GetParam().program_output) != std::string::npos; }, 10000))
        << tmux.screen();
    EXPECT_TRUE(tmux.wait_text("Press any key to return to text viewer")) << tmux.screen();
    tmux.keys("Space");
    ASSERT_TRUE(key_help(tmux)) << tmux.screen();
    EXPECT_NE(tmux.screen().find("Line 2"), std::string::npos) << tmux.screen();
    tmux.keys("q");
    EXPECT_TRUE(ended_with(tmux, 0));
}

// The header's line count (two bytes at 09A6h) made FFFFh in the bound
// program, found through the title field at header offset 0003h.
TEST_P(OtherMachine, DamagedBookIsRefused) {
    bind("@title Damaged Book\nline\n");
    std::string bytes = read_file(target_book);
    const std::string title = "\x0c" "Damaged Book";
    std::size_t at = bytes.find(title);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.find(title, at + 1), std::string::npos);
    bytes[at - 3 + 0x09A6] = '\xFF';
    bytes[at - 3 + 0x09A7] = '\xFF';
    {
        std::ofstream out(target_book, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start_reporting_exit(target_start()));
    EXPECT_TRUE(ended_with(tmux, 1));
    // With its scrolled-off rows: a pane can start smaller than it is made.
    const std::string pane = tmux.screen(true);
    EXPECT_NE(pane.find("The book in this program is damaged (its line count is out of range)"), std::string::npos)
        << pane;
}

INSTANTIATE_TEST_SUITE_P(Targets, OtherMachine, testing::ValuesIn(kMachines),
                         [](const testing::TestParamInfo<Machine>& info) {
                             std::string name = info.param.target;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

}  // namespace
