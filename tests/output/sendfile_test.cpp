// Send to file: the exact file for a book with every kind of line, the
// three scopes, the empty scope, the overwrite question, Esc at every
// step and during the output, and the faults (no such directory, a full
// disk, a file size limit part-way through).
#include "output/sendfile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "output/print_setup.h"
#include "output/printrun.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "search/dialogs.h"
#include "search/find.h"
#include "tests/output/golden.h"
#include "tests/support/command_view.h"
#include "tests/support/keys.h"
#include "tests/support/machine.h"
#include "view/view_state.h"

namespace {

constexpr int R = 25;

// Every kind of line: highlights, a form feed, page-break marks, a tab,
// characters above 127 and line drawing, an empty line, a program line, a
// screen-only line, repeated words the binder stores as fragments, and a
// line that reaches 255 characters with the margin.
std::string every_kind_book() {
    std::string book =
        "@title Every kind\n"
        "@margin 3\n"
        "@output file\n"
        "Plain text with {b}bold{/b}, {i}italic{/i} and {u}underlined{/u} words.\n"
        "A form feed{ff}here and a mark~there~.\n"
        "\tTabbed start and\tinner tab.\n"
        "Caf\xC3\xA9 na\xC3\xAFve \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC2\xA7 \xE2\x96\x91\n"
        "\n"
        "[X:prog.exe /a]Run the program\n"
        "-C-Only on the screen\n"
        "the same words the same words the same words the same words\n";
    book += std::string(252, 'w') + "\n";  // 3 + 252 = 255 with the margin
    book += "last line\n";
    return book;
}

std::string numbered_book(int lines, const char* extra = "") {
    std::string book = std::string("@title Numbered\n@output both\n") + extra;
    for (int i = 1; i <= lines; ++i) book += "row " + std::to_string(i) + "\n";
    return book;
}

std::vector<uint16_t> typed(const std::string& text) {
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(keys::ch(c));
    return k;
}

// Keys for T: the scope, the file name and Enter, then `more`.
std::vector<uint16_t> send_keys(char scope, const std::string& name, std::vector<uint16_t> more = {}) {
    std::vector<uint16_t> k = {keys::ch(scope)};
    for (uint16_t key : typed(name)) k.push_back(key);
    k.push_back(keys::Enter);
    for (uint16_t key : more) k.push_back(key);
    return k;
}

// The key polls of the output: the bottom row at the first, and a key
// that arrives at the n-th.
struct OutputPolls {
    int polls = 0;
    std::string first_row;
    int key_at = 0;
    uint16_t key = 0;
};
OutputPolls polls;
HostBackend polling_host;

void polling_pump(int timeout_ms) {
    if (timeout_ms == 0 && headless_row(R).find("sending text to") != std::string::npos) {
        if (++polls.polls == 1) polls.first_row = headless_row(R);
        if (polls.polls == polls.key_at) keyboard_push(polls.key);
    }
    headless_backend()->pump_keys(timeout_ms);
}

class SendToFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(scratch.path.empty());
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        old_cwd = here;
        ASSERT_EQ(chdir(scratch.path.c_str()), 0);
    }
    void TearDown() override {
        host_use(headless_backend());
        if (!old_cwd.empty()) {
            EXPECT_EQ(chdir(old_cwd.c_str()), 0);
        }
    }

    void open(const std::string& manuscript, void (*adjust)(BookImage&) = nullptr) {
        view = open_command_view(manuscript, AdapterType::vga, R, adjust);
        sendfile_init();
        printer_init();
        printrun_init();
        polls = OutputPolls{};
        polling_host = *headless_backend();
        polling_host.pump_keys = polling_pump;
        host_use(&polling_host);
    }

    bool send(const std::vector<uint16_t>& keys) { return run_with_keys(keys, send_to_file); }

    std::string path(const std::string& name) const { return scratch.path + "/" + name; }
    std::string contents(const std::string& name) const { return read_whole_file(path(name)); }
    void write_file(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    bool key_help_back() const { return headless_row(R).substr(0, 4) == " L: "; }

    ScratchDir scratch;
    std::string old_cwd;
    CommandView view;
};

// HOME set to a folder for the life of the object.
struct HomeFolder {
    explicit HomeFolder(const std::string& folder) {
        const char* old = std::getenv("HOME");
        had_home = old != nullptr;
        if (had_home) saved = old;
        setenv("HOME", folder.c_str(), 1);
    }
    ~HomeFolder() {
        if (had_home)
            setenv("HOME", saved.c_str(), 1);
        else
            unsetenv("HOME");
    }
    HomeFolder(const HomeFolder&) = delete;
    HomeFolder& operator=(const HomeFolder&) = delete;
    bool had_home = false;
    std::string saved;
};

// "row 1\r\n" ... for the lines first..last, after the two empty lines.
std::string rows_file(int first, int last, const std::string& margin = "") {
    std::string out = "\r\n\r\n";
    for (int i = first; i <= last; ++i) out += margin + "row " + std::to_string(i) + "\r\n";
    return out;
}

TEST_F(SendToFile, EveryKindOfLineGivesTheExactFile) {
    open(every_kind_book());
    ASSERT_TRUE(send(send_keys('W', "every.txt")));
    EXPECT_TRUE(matches_golden("send_every_kind.txt", contents("every.txt")));
    EXPECT_TRUE(key_help_back());
    EXPECT_EQ(send_file_name.str(), "every.txt");
    EXPECT_EQ(polls.first_row.substr(0, 33), " . . . sending text to EVERY.TXT ");
}

TEST_F(SendToFile, ScreenScopeIsTheLinesOnScreen) {
    struct Case {
        LineNumber top;
        int first, last;
    };
    const Case cases[] = {{1, 1, 23}, {10, 10, 32}, {30, 30, 40}};  // the last page stops at line 40
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        open(numbered_book(40));
        top_line = c.top;
        lines_above = static_cast<uint16_t>(c.top - 1);
        ASSERT_TRUE(send(send_keys('C', "screen.txt", {keys::Enter})));  // overwrite after the first
        EXPECT_EQ(contents("screen.txt"), rows_file(c.first, c.last));
        EXPECT_EQ(scope_first, c.first);
        EXPECT_EQ(scope_last, c.last);
    }
}

TEST_F(SendToFile, SectionScopeAndABookWithoutSections) {
    open(numbered_book(30));  // no section starts: S is the whole book
    ASSERT_TRUE(send(send_keys('S', "all.txt")));
    EXPECT_EQ(contents("all.txt"), rows_file(1, 30));

    std::string book = "@title Sections\n@output file\nfront\n@section One\n";
    for (int i = 1; i <= 5; ++i) book += "row " + std::to_string(i) + "\n";
    book += "@section Two\n";
    for (int i = 6; i <= 9; ++i) book += "row " + std::to_string(i) + "\n";
    open(book);
    top_line = 8;  // row 6, in section Two
    lines_above = 7;
    ASSERT_TRUE(send({keys::Enter, keys::ch('s'), keys::ch('.'), keys::ch('t'), keys::Enter}));
    EXPECT_EQ(contents("s.t"), rows_file(6, 9));
}

TEST_F(SendToFile, EmptyScopeGivesJustTwoEmptyLines) {
    // Two sections starting on the same line: the page before them counts
    // as the first section, which ends before it starts.
    open(numbered_book(10), [](BookImage& image) {
        image.header.section_start_count = 2;
        image.header.section_starts[0] = 5;
        image.header.section_starts[1] = 5;
    });
    ASSERT_TRUE(send(send_keys('S', "empty.txt")));
    EXPECT_GT(scope_first, scope_last);
    EXPECT_EQ(contents("empty.txt"), "\r\n\r\n");
}

TEST_F(SendToFile, ScreenOnlyLinesLeaveNoTrace) {
    open(numbered_book(0, "-C-a\n-C-b\n"));
    ASSERT_TRUE(send(send_keys('W', "c.txt")));
    EXPECT_EQ(contents("c.txt"), "\r\n\r\n");
}

TEST_F(SendToFile, OverwriteQuestion) {
    struct Case {
        const char* name;
        uint16_t answer;
        bool overwritten;
    };
    const Case cases[] = {
        {"Enter", keys::Enter, true},
        {"Y", keys::ch('y'), true},
        {"N", keys::ch('n'), false},
        {"Esc", keys::Esc, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(numbered_book(3));
        write_file("old.txt", "old contents");
        ASSERT_TRUE(send(send_keys('W', "old.txt", {c.answer})));
        EXPECT_EQ(headless_keys_left(), 0u);
        EXPECT_EQ(contents("old.txt"), c.overwritten ? rows_file(1, 3) : "old contents");
        EXPECT_TRUE(key_help_back());
    }
}

TEST_F(SendToFile, EscAtTheScopeOrTheNameWritesNothing) {
    open(numbered_book(3));
    scope_first = 2;
    scope_last = 3;
    ASSERT_TRUE(send({keys::Esc}));
    EXPECT_EQ(prompt_exit_key, 27);
    EXPECT_EQ(scope_first, 2) << "the scope stays as it was";
    EXPECT_EQ(scope_last, 3);

    ASSERT_TRUE(send(send_keys('W', "kept.txt")));
    ASSERT_TRUE(send({keys::ch('W'), keys::ch('x'), keys::Esc}));
    EXPECT_EQ(send_file_name.str(), "kept.txt");
    EXPECT_FALSE(file_present(path("x")));
    EXPECT_TRUE(key_help_back());
}

TEST_F(SendToFile, TheLastNameIsOfferedAgain) {
    open(numbered_book(3));
    ASSERT_TRUE(send(send_keys('W', "first.txt")));
    // Enter at once keeps the offered name; Enter again overwrites.
    ASSERT_TRUE(send({keys::ch('W'), keys::Enter, keys::Enter}));
    EXPECT_EQ(headless_keys_left(), 0u);
    EXPECT_EQ(contents("first.txt"), rows_file(1, 3));
}

TEST_F(SendToFile, EscDuringOutputDeletesTheFile) {
    struct Case {
        const char* name;
        bool existed;
        uint16_t key;
        bool deleted;
    };
    const Case cases[] = {
        {"new file", false, keys::Esc, true},
        {"file overwritten", true, keys::Esc, true},
        {"extended key with code 27", false, key_extended(0x1B), false},
        {"another key", false, keys::ch('q'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(numbered_book(50));
        std::remove(path("out.txt").c_str());
        if (c.existed) write_file("out.txt", "before");
        polls.key_at = 1;  // after the first line
        polls.key = c.key;
        ASSERT_TRUE(
            send(send_keys('W', "out.txt", c.existed ? std::vector<uint16_t>{keys::Enter} : std::vector<uint16_t>{})));
        EXPECT_EQ(file_present(path("out.txt")), !c.deleted);
        if (!c.deleted) {
            EXPECT_EQ(contents("out.txt"), rows_file(1, 50));
        }
        EXPECT_TRUE(key_help_back());
    }
}

TEST_F(SendToFile, ALeadingTildeIsTheHomeFolder) {
    ASSERT_EQ(mkdir(path("home").c_str(), 0700), 0);
    HomeFolder home(path("home"));
    open(numbered_book(3));
    EXPECT_TRUE(send(send_keys('W', "~/x.txt")));
    EXPECT_EQ(send_file_name.str(), "~/x.txt");
    EXPECT_EQ(read_whole_file(path("home/x.txt")), rows_file(1, 3));
    // The file in the home folder is the one found again: the overwrite
    // question is asked, and N leaves it.
    write_file("home/x.txt", "kept");
    EXPECT_TRUE(send({keys::ch('W'), keys::Enter, keys::ch('N')}));
    EXPECT_EQ(read_whole_file(path("home/x.txt")), "kept");
    // Elsewhere in the name "~" is an ordinary character.
    EXPECT_TRUE(send(send_keys('W', "a~b.txt")));
    EXPECT_EQ(contents("a~b.txt"), rows_file(1, 3));
}

TEST_F(SendToFile, MissingDirectoryCannotBeCreated) {
    open(numbered_book(3));
    EXPECT_FALSE(send(send_keys('W', "nodir/x.txt")));  // stops at the notice
    EXPECT_EQ(headless_row(R).substr(0, 42), "  Cannot create nodir/x.txt.  Press Esc.  ");
    EXPECT_FALSE(file_present(path("nodir")));
}

TEST_F(SendToFile, MissingDirectoryNoticeEndsWithEsc) {
    open(numbered_book(3));
    ASSERT_TRUE(send(send_keys('W', "nodir/x.txt", {keys::Enter, keys::Esc})));
    EXPECT_EQ(headless_keys_left(), 0u);
    EXPECT_TRUE(key_help_back());
}

TEST_F(SendToFile, FullDiskShowsFileWriteError) {
    open(numbered_book(400));  // more than one buffer of output
    // /dev/full exists, so the overwrite question comes first.
    EXPECT_FALSE(send(send_keys('W', "/dev/full", {keys::Enter})));
    EXPECT_EQ(headless_row(R).substr(0, 33), "  File write error.  Press Esc.  ") << headless_dump();
}

TEST_F(SendToFile, FullDiskAtTheFinalCloseIsReported) {
    open(numbered_book(3));  // less than one buffer: only the close writes
    EXPECT_FALSE(send(send_keys('W', "/dev/full", {keys::Enter})));
    EXPECT_EQ(headless_row(R).substr(0, 33), "  File write error.  Press Esc.  ") << headless_dump();
}

TEST_F(SendToFile, WriteFailurePartWayKeepsWhatWasWritten) {
    open(numbered_book(400));
    ASSERT_TRUE(send(send_keys('W', "whole.txt")));
    std::string whole = contents("whole.txt");
    ASSERT_GT(whole.size(), 3000u);

    // A file size limit stands for a disk that fills up after 2,500 bytes.
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    sighandler_t old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit;
    limit.rlim_cur = 2500;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool returned = send(send_keys('W', "part.txt", {keys::Esc}));
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);

    ASSERT_TRUE(returned);
    EXPECT_EQ(headless_keys_left(), 0u) << "the notice took the Esc";
    EXPECT_EQ(contents("part.txt"), whole.substr(0, 2500));
    EXPECT_TRUE(key_help_back());
}

// A disk that refuses one write and then takes the next: the file size
// limit is lifted by the signal of the very write it refused.
rlimit lifted_limit{};
void lift_limit(int) { setrlimit(RLIMIT_FSIZE, &lifted_limit); }

TEST_F(SendToFile, WriteFailureThatPassesStillStopsTheSend) {
    open(numbered_book(1000));
    ASSERT_TRUE(send(send_keys('W', "whole.txt")));
    std::string whole = contents("whole.txt");
    ASSERT_GT(whole.size(), 5000u);

    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &lifted_limit), 0);
    struct sigaction lift {}, old_action {};
    lift.sa_handler = lift_limit;
    sigemptyset(&lift.sa_mask);
    ASSERT_EQ(sigaction(SIGXFSZ, &lift, &old_action), 0);
    rlimit limit = lifted_limit;
    limit.rlim_cur = kTextFileBufferSize;  // the second buffer, filled in a line, is refused
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool returned = send(send_keys('W', "once.txt"));
    setrlimit(RLIMIT_FSIZE, &lifted_limit);
    sigaction(SIGXFSZ, &old_action, nullptr);

    EXPECT_FALSE(returned);  // the notice waits for Esc
    EXPECT_EQ(headless_row(R).substr(0, 33), "  File write error.  Press Esc.  ") << headless_dump();
    EXPECT_EQ(contents("once.txt"), whole.substr(0, kTextFileBufferSize));
}

}  // namespace
