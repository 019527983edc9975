// octavo-bind.exe, the binder for Windows authors, run under wine inside
// tmux as an author runs it in a console: it binds the sample manuscript
// for every target into the very bytes the Linux binder makes; it refuses a
// device name, a folder and the input itself with a message and writes
// nothing; a manuscript and a book pass through standard input and output
// unchanged. The Windows download unpacks, and its binder makes a book that
// runs. Skipped when the build made no octavo-bind.exe or wine is not
// installed.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness.h"
#include "tests/e2e/tmux.h"

namespace {

using e2e::shell_quoted;
using e2e::Tmux;

bool is_file(const std::string& path) { return !path.empty() && access(path.c_str(), R_OK) == 0; }

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> folder_names(const std::string& path) {
    std::set<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The targets the binders carry, from "a,b,c".
std::vector<std::string> carried_targets() {
    std::vector<std::string> out;
    std::stringstream all(OCTAVO_E2E_TARGETS);
    std::string name;
    while (std::getline(all, name, ','))
        if (!name.empty()) out.push_back(name);
    return out;
}

class WindowsBinder : public testing::Test {
protected:
    void SetUp() override {
        if (!is_file(OCTAVO_E2E_WINDOWS_BINDER)) GTEST_SKIP() << "no octavo-bind.exe built";
        if (e2e::binder_path().empty()) GTEST_SKIP() << "no octavo-bind in the build folder yet";
        if (!Tmux::available()) GTEST_SKIP() << "tmux is not installed";
        if (std::system("command -v wine >/dev/null") != 0) GTEST_SKIP() << "wine is not installed";
        if (!is_file(std::string(OCTAVO_E2E_WINE_PREFIX) + "/system.reg")) GTEST_SKIP() << "no wine prefix built";
        work = dir.path + "/work";
        ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
        // A prefix of the test's own, linked from the build's (its registry
        // copied, as wine rewrites it), and a server kept running, detached.
        const std::string prefix = OCTAVO_E2E_WINE_PREFIX, own = shell_quoted(dir.path + "/.wine");
        const std::string command = "cp -al " + shell_quoted(prefix) + " " + own + " && cp --remove-destination " +
                                    shell_quoted(prefix) + "/*.reg " + own + " && cp " +
                                    shell_quoted(OCTAVO_E2E_MANUAL) + " " + shell_quoted(work + "/manual.txt") +
                                    " && " + wine_env() + "setsid wineserver -p </dev/null >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        prepared = true;
    }

    void TearDown() override {
        if (prepared) std::system((wine_env() + "wineserver -k >/dev/null 2>&1").c_str());
    }

    std::string wine_env() {
        return "env -u DISPLAY WINEDEBUG=-all LANG=C.UTF-8 WINEPREFIX=" + shell_quoted(dir.path + "/.wine") + " ";
    }

    // Runs the shell command `script` in the work folder inside tmux, with
    // BIND naming octavo-bind.exe under wine, and waits for its end; its exit
    // code.
    int run(const std::string& script) {
        Tmux tmux(dir.path);
        const std::string command = "cd " + shell_quoted(work) + " && " + wine_env() + "BIND=" +
                                    shell_quoted("wine " + std::string(OCTAVO_E2E_WINDOWS_BINDER)) + " sh -c " +
                                    shell_quoted(script);
        EXPECT_TRUE(tmux.start_reporting_exit(command));
        tmux.wait([&] { return tmux.exit_status() != -1; }, 60000);
        int code = tmux.exit_status();
        if (code == -1) ADD_FAILURE() << "still running:\n" << tmux.screen(true);
        return code;
    }

    // The Linux binder's book of the sample manuscript for `target`.
    std::string linux_book(const std::string& target) {
        const std::string out = dir.path + "/linux-" + target;
        const std::string command = shell_quoted(e2e::binder_path()) + " --target " + target + " " +
                                    shell_quoted(OCTAVO_E2E_MANUAL) + " -o " + shell_quoted(out);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return read_file(out);
    }

    e2e::TempDir dir;
    std::string work;
    bool prepared = false;
};

TEST_F(WindowsBinder, BindsTheSampleForEveryTargetIntoTheLinuxBindersBytes) {
    const std::vector<std::string> targets = carried_targets();
    ASSERT_EQ(targets.size(), 3u) << OCTAVO_E2E_TARGETS;
    std::string script;
    for (const std::string& t : targets) script += "$BIND --target " + t + " manual.txt -o book-" + t + " && ";
    ASSERT_EQ(run(script + "true"), 0);
    for (const std::string& t : targets) {
        SCOPED_TRACE(t);
        const std::string made = read_file(work + "/book-" + t);
        ASSERT_FALSE(made.empty());
        EXPECT_TRUE(made == linux_book(t)) << "the books differ";
    }
    // Only the books and the manuscript: no temporary file is left.
    EXPECT_EQ(folder_names(work).size(), 2 + 1 + targets.size());
}

TEST_F(WindowsBinder, RefusesDevicesAFolderAndTheInputWritingNothing) {
    struct Case {
        const char* destination;
        const char* message;
    };
    const Case cases[] = {
        {"CON", "CON: a device, not a regular file; nothing written"},
        {"nul.txt", "nul.txt: a device, not a regular file; nothing written"},
        {"Lpt1", "Lpt1: a device, not a regular file; nothing written"},
        {"COM3.book", "COM3.book: a device, not a regular file; nothing written"},
        {"sub", "sub: a folder, not a regular file; nothing written"},
        {"manual.txt", "manual.txt: this is the input file manual.txt, which the output would replace; nothing written"},
        {"./MANUAL.TXT", "./MANUAL.TXT: this is the input file manual.txt"},
    };
    ASSERT_EQ(mkdir((work + "/sub").c_str(), 0700), 0);
    const std::string manuscript = read_file(work + "/manual.txt");
    const std::set<std::string> before = folder_names(work);
    std::string script;
    for (const Case& c : cases)
        script += "$BIND manual.txt -o '" + std::string(c.destination) + "' 2>>../errors; echo $? >>../codes; ";
    ASSERT_EQ(run(script), 0);
    const std::string errors = read_file(dir.path + "/errors");
    std::string every_one;
    for (std::size_t i = 0; i < std::size(cases); ++i) every_one += "1\n";
    EXPECT_EQ(read_file(dir.path + "/codes"), every_one);
    for (const Case& c : cases)
        EXPECT_NE(errors.find(std::string("octavo-bind: ") + c.message), std::string::npos) << c.destination << "\n"
                                                                                             << errors;
    EXPECT_EQ(folder_names(work), before);
    EXPECT_TRUE(folder_names(work + "/sub") == std::set<std::string>({".", ".."}));
    EXPECT_EQ(read_file(work + "/manual.txt"), manuscript);
}

TEST_F(WindowsBinder, PassesAManuscriptAndABookThroughPipesUnchanged) {
    // The manuscript on standard input, a book from standard input, the
    // manuscript on standard output (with and without -o -), and messages
    // naming the input as it was given.
    ASSERT_EQ(run("cat manual.txt | $BIND --target windows-x86_64 - -o piped.exe && "
                  "$BIND --unbind - <piped.exe | cat >unbound.txt && "
                  "$BIND --unbind piped.exe -o - >unbound2.txt && "
                  "printf '@title T\\r\\nline\\r\\n@bogus\\r\\n' | $BIND - -o never.exe 2>stdin-errors; "
                  "printf '@title T\\nline\\n@bogus\\n' >bad.txt; $BIND bad.txt -o never.exe 2>file-errors; true"),
              0);
    EXPECT_TRUE(read_file(work + "/piped.exe") == linux_book("windows-x86_64")) << "the books differ";
    const std::string linux_unbound = dir.path + "/linux-unbound.txt";
    ASSERT_EQ(std::system((shell_quoted(e2e::binder_path()) + " --unbind " + shell_quoted(dir.path) +
                           "/linux-windows-x86_64 -o " + shell_quoted(linux_unbound))
                              .c_str()),
              0);
    const std::string expected = read_file(linux_unbound);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(read_file(work + "/unbound.txt"), expected);
    EXPECT_EQ(read_file(work + "/unbound2.txt"), expected);
    EXPECT_NE(read_file(work + "/stdin-errors").find("<stdin>:3:2: error: unknown directive @bogus"),
              std::string::npos);
    EXPECT_NE(read_file(work + "/file-errors").find("bad.txt:3:2: error: unknown directive @bogus"), std::string::npos);
    EXPECT_FALSE(is_file(work + "/never.exe"));
}

// Ctrl+C while the manuscript is still being typed on standard input: the
// binder ends with a failure status and writes nothing.
TEST_F(WindowsBinder, CtrlCEndsItWithAFailureAndNothingWritten) {
    const std::set<std::string> before = folder_names(work);
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start_reporting_exit("cd " + shell_quoted(work) + " && " + wine_env() + "wine " +
                                          shell_quoted(OCTAVO_E2E_WINDOWS_BINDER) + " - -o typed.exe"));
    tmux.literal("@title Typed");
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_text("@title Typed"));
    // Wine's own ending of a program it is still loading gives 0: the
    // binder is given time to start (its handler is the first thing it
    // installs) and to read the line.
    ASSERT_TRUE(tmux.wait([] { return std::system("pgrep -f 'octavo-bind[.]exe' >/dev/null") == 0; }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    tmux.run("send-keys -t book C-c");
    ASSERT_TRUE(tmux.wait([&] { return tmux.exit_status() != -1; }, 10000)) << tmux.screen(true);
    EXPECT_NE(tmux.exit_status(), 0);
    EXPECT_EQ(folder_names(work), before);
}

// The zip unpacked as a Windows user unpacks it, and the first book of its
// README made with the binder inside and read.
TEST_F(WindowsBinder, DownloadUnpacksAndItsBinderMakesABookThatRuns) {
    if (!is_file(OCTAVO_E2E_WINDOWS_ZIP)) GTEST_SKIP() << "no Windows zip built";
    const std::string unpack = "cmake -E chdir " + shell_quoted(work) + " cmake -E tar xf " +
                               shell_quoted(OCTAVO_E2E_WINDOWS_ZIP);
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    const std::string folder = work + "/octavo-" OCTAVO_E2E_VERSION "-windows-x86_64";
    EXPECT_TRUE(folder_names(folder) ==
                std::set<std::string>({".", "..", "octavo-bind.exe", "octavo.exe", "README.txt"}));
    const std::string readme = read_file(folder + "/README.txt");
    EXPECT_NE(readme.find("octavo-bind mybook.txt -o mybook.exe\r\n"), std::string::npos);
    EXPECT_NE(readme.find("Get-Printer"), std::string::npos);
    {
        std::ofstream out(folder + "/mybook.txt", std::ios::binary);
        out << "@title My Book\r\nHello, {b}reader{/b}.\r\n";
    }
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start_reporting_exit("cd " + shell_quoted(folder) + " && " + wine_env() +
                                          "TERM=xterm-256color sh -c 'wine octavo-bind.exe mybook.txt -o mybook.exe "
                                          "&& wine mybook.exe'"));
    ASSERT_TRUE(tmux.wait([&] { return tmux.screen().find("Hello, reader.") != std::string::npos; }, 20000))
        << tmux.screen(true);
    EXPECT_NE(tmux.row(1).find("My Book"), std::string::npos) << tmux.screen();
    tmux.keys("q");
    EXPECT_TRUE(tmux.wait([&] { return tmux.exit_status() == 0; }, 10000)) << tmux.screen(true);
    // The manual in the zip is the Windows book of the manual.
    EXPECT_TRUE(read_file(folder + "/octavo.exe") == linux_book("windows-x86_64")) << "octavo.exe differs";
}

// The Windows book printing through the spooler (OCTAVO_PRINTER=@Name) to a
// printer Windows does not have: "Printer not ready", and the spooler's
// reason after the book ends. (Wine without a print system has no printer
// that a job could reach.)
using WindowsSpooler = WindowsBinder;

TEST_F(WindowsSpooler, APrinterThatDoesNotExistIsNotReadyAndTheReasonFollows) {
    const std::string book = work + "/manual.exe";
    {
        const std::string native = linux_book("windows-x86_64");
        std::ofstream out(book, std::ios::binary);
        out << native;
    }
    Tmux tmux(dir.path);
    ASSERT_TRUE(tmux.start_reporting_exit("cd " + shell_quoted(work) + " && " + wine_env() +
                                          "TERM=xterm-256color OCTAVO_PRINTER='@No Such Printer' wine manual.exe"));
    ASSERT_TRUE(tmux.wait([&] { return tmux.screen().find("Q to quit") != std::string::npos; }, 20000))
        << tmux.screen(true);
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait([&] { return tmux.row(25).find("<P>rint") != std::string::npos; })) << tmux.screen();
    tmux.keys("p");
    EXPECT_TRUE(tmux.wait([&] { return tmux.row(25).find("Printer not ready") != std::string::npos; }))
        << tmux.screen();
    tmux.keys("Escape");
    tmux.keys("q");
    EXPECT_TRUE(tmux.wait([&] { return tmux.exit_status() == 0; }, 10000)) << tmux.screen(true);
    EXPECT_NE(tmux.screen(true).find("Printer: cannot open the printer \"No Such Printer\": "), std::string::npos)
        << tmux.screen(true);
}

}  // namespace
