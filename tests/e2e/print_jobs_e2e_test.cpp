// Printing through a command and what is left of printer trouble, in a real
// terminal: every print starts the command afresh and closes its input when
// the print ends (after the last page, at No to the pause question, at Esc),
// so each print is a job of its own while the book runs on; a file
// destination is not made until something is printed; and the reason a
// print failed is written on the terminal after the book ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

constexpr const char* kManuscript =
    "@title Print Book\n"
    "@output print\n"
    "line one\n"
    "line two\n"
    "line three\n";

// One print: its bytes, complete, in the next job file once its input ends.
constexpr const char* kJobScript =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "n=$(ls \"$d\" | grep -c '^job\\.')\n"
    "cat > \"$d/part.$$\" && mv \"$d/part.$$\" \"$d/job.$n\"\n";

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The text without blanks and line ends: a long message wraps on the screen.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

bool exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// The page-length command for 13 lines and the header of page n.
std::string print_start(int page) {
    return "\x1B&l13P" + std::string(72, ' ') + std::to_string(page) + "." + "\r\n\r\n\r\n\r\n\r\n\r\n";
}

class PrintJobs : public e2e::BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        bind_book("book", kManuscript);
    }

    void start(e2e::Session& s, const std::string& printer) {
        Options options;
        options.env = {"OCTAVO_PRINTER=" + printer};
        std::string error;
        ASSERT_TRUE(e2e::start_book(s, book, options, error)) << error;
    }

    // P, HP, the whole book, 13 lines a page, then `pause`: up to the
    // line-drawing question.
    void set_up_print(e2e::Session& s, const char* pause) {
        s.send_text("p");
        ASSERT_TRUE(s.wait_for_text("<E>pson dot matrix")) << s.screen_text();
        s.send_text("h");
        ASSERT_TRUE(s.wait_for_text("s<C>reen only")) << s.screen_text();
        s.send_text("w");
        ASSERT_TRUE(s.wait_for_text("Printing page length:")) << s.screen_text();
        s.send_text("13\r");
        ASSERT_TRUE(s.wait_for_text("Pause after each page")) << s.screen_text();
        s.send_text(pause);
        ASSERT_TRUE(s.wait_for_text("Use alternative line drawing")) << s.screen_text();
    }

    void wait_key_help(e2e::Session& s) {
        ASSERT_TRUE(s.wait_settled(200));
        ASSERT_TRUE(s.wait_for_text(" L: ")) << s.screen_text();
    }

    // Quits and returns what the terminal shows after the book has ended.
    std::string quit_and_read(e2e::Session& s) {
        int code = -1;
        EXPECT_TRUE(e2e::quit(s, code)) << s.screen_text();
        EXPECT_EQ(code, 0);
        return s.screen_text();
    }
};

TEST_F(PrintJobs, EachPrintIsAJobThatEndsWithThePrint) {
    std::string script = dir.path + "/print.sh";
    std::ofstream(script) << kJobScript;
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    start(session, "|" + script);

    struct Ending {
        const char* what;
        const char* pause;
        std::string keys;          // after the pause answer, up to the end
        std::string expected_end;  // the job ends with this
        bool whole;                // every page printed
    };
    const std::string six_lines = "\r\n\r\n\r\n\r\n\r\n\r\n";
    const Ending endings[] = {
        {"last page", "n", "n", "line three\r\n" + six_lines, true},       // the last page filled
        {"No at the pause", "y", "n", "line one\r\n" + six_lines, false},  // the full page's end
        {"Esc", "n", "n\x1B", print_start(1), false},                      // the Esc is waiting before the first line
    };
    int job = 0;
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        set_up_print(session, e.pause);
        session.send_bytes(e.keys);
        if (std::string(e.pause) == "y") {
            ASSERT_TRUE(session.wait_for_text("Continue with next page")) << session.screen_text();
            session.send_text("n");
        }
        wait_key_help(session);
        std::string path = dir.path + "/job." + std::to_string(job++);
        // The command has had the end of its input and finished: its job
        // is complete while the book goes on.
        ASSERT_TRUE(session.wait_until([&] { return exists(path); }, 3000)) << "no " << path;
        std::string bytes = read_file(path);
        EXPECT_EQ(bytes.substr(0, print_start(1).size()), print_start(1));
        ASSERT_GE(bytes.size(), e.expected_end.size());
        EXPECT_EQ(bytes.substr(bytes.size() - e.expected_end.size()), e.expected_end);
        EXPECT_EQ(bytes.find(print_start(3).substr(6)) != std::string::npos, e.whole);
    }
    EXPECT_FALSE(exists(dir.path + "/job.3"));
    quit();
}

TEST_F(PrintJobs, FileDestinationIsMadeAtTheFirstPrint) {
    std::string path = dir.path + "/printout.prn";
    start(session, path);
    quit();
    EXPECT_FALSE(exists(path)) << "nothing was printed, so no file";
}

TEST_F(PrintJobs, WhyAPrintFailedIsShownAfterTheBookEnds) {
    struct Case {
        std::string printer;
        bool ready;  // the print runs, and fails in the command
        std::string told;
    };
    const Case cases[] = {
        {"|no-such-printer-command -o raw", false,
         "Printer: cannot start \"no-such-printer-command -o raw\": \"no-such-printer-command\" is not found"},
        {dir.path + "/missing/printout.prn", false,
         "Printer: cannot open \"" + dir.path + "/missing/printout.prn\": No such file or directory"},
        {"", false, "Printer: no printer: OCTAVO_PRINTER is set but empty"},
        {"|sh -c \"cat; echo no default destination >&2; exit 3\"", true,
         "ended with exit code 3: no default destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        e2e::Session own;
        start(own, c.printer);
        if (c.ready) {
            set_up_print(own, "n");
            own.send_text("n");
        } else {
            own.send_text("p");
            ASSERT_TRUE(own.wait_for_text("Printer not ready.  Press Esc.")) << own.screen_text();
            own.send_key(VTERM_KEY_ESCAPE);
        }
        wait_key_help(own);
        EXPECT_EQ(own.screen_text().find("Printer: "), std::string::npos) << "the screen is as the book shows it";
        std::string after = quit_and_read(own);
        EXPECT_NE(squeezed(after).find(squeezed(c.told)), std::string::npos) << after;
    }
}

}  // namespace
