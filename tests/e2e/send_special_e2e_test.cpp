// Send to file onto names that are not plain files, in a real terminal: a
// named pipe without a reader cannot be created; one whose reader never
// reads holds the send without holding the viewer (Esc, Ctrl+C and SIGTERM
// still work); a reader that goes away is a write error; and Esc during a
// send removes only a plain file named directly, never a device node, a
// named pipe or a symbolic link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/harness.h"

namespace {

using e2e::Options;

// A book of well over a pipe's 64 KB.
std::string large_manuscript() {
    std::string text = "@title Large Book\n@output file\n@encode off\n";  // quick to bind
    for (int i = 1; i <= 3000; ++i)
        text += "Line " + std::to_string(i) + " of a book that does not fit into the buffer of a pipe.\n";
    return text;
}

constexpr const char* kSmallManuscript =
    "@title Small Book\n"
    "@output file\n"
    "first line\n"
    "second line\n";

class SendSpecial : public e2e::BookTest {
protected:
    void TearDown() override {
        if (reader >= 0) close(reader);
    }

    // Starts the book in the private folder, so that names are relative.
    void start(e2e::Session& s) {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        std::string error;
        bool started = e2e::start_book(s, book, Options(), error);
        ASSERT_EQ(chdir(here), 0);
        ASSERT_TRUE(started) << error;
    }

    // T, W, the name, Enter: up to the overwrite question, which every
    // name here meets since it exists.
    void send_to(e2e::Session& s, const std::string& name) {
        s.send_text("t");
        ASSERT_TRUE(s.wait_for_text("s<C>reen only")) << s.screen_text();
        s.send_text("w");
        ASSERT_TRUE(s.wait_for_text("Filename to send to:")) << s.screen_text();
        s.send_text(name + "\r");
        ASSERT_TRUE(s.wait_for_text("Overwrite?")) << s.screen_text();
    }

    void make_fifo(const std::string& name) {
        unlink((dir.path + "/" + name).c_str());
        ASSERT_EQ(mkfifo((dir.path + "/" + name).c_str(), 0600), 0);
    }

    // A reader that holds the pipe open and reads nothing unless told.
    void open_reader(const std::string& name) {
        if (reader >= 0) close(reader);
        reader = open((dir.path + "/" + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
    }

    // Sends the large book to a pipe whose reader reads nothing, until the
    // pipe is full and the send waits with its banner showing.
    void fill_pipe(e2e::Session& s) {
        if (book.empty()) bind_book("book", large_manuscript());
        make_fifo("pipe");
        open_reader("pipe");
        start(s);
        send_to(s, "pipe");
        s.send_text("y");
        ASSERT_TRUE(s.wait_for_text("sending text to PIPE")) << s.screen_text();
        ASSERT_TRUE(s.wait_settled(300));
        EXPECT_NE(s.row_text(25).find("sending text to PIPE"), std::string::npos) << s.screen_text();
    }
    void fill_pipe() { fill_pipe(session); }

    void wait_key_help() {
        ASSERT_TRUE(session.wait_settled(300));
        ASSERT_TRUE(session.wait_for_text(" L: ")) << session.screen_text();
        EXPECT_EQ(session.row_text(25).substr(0, 4), " L: ") << session.screen_text();
    }

    bool exists(const std::string& name) {
        struct stat st {};
        return lstat((dir.path + "/" + name).c_str(), &st) == 0;
    }

    int reader = -1;
};

TEST_F(SendSpecial, PipeWithoutReaderCannotBeCreated) {
    bind_book("book", kSmallManuscript);
    make_fifo("pipe");
    start(session);
    send_to(session, "pipe");
    session.send_text("y");
    ASSERT_TRUE(session.wait_for_text("Cannot create pipe.  Press Esc.")) << session.screen_text();
    session.send_key(VTERM_KEY_ESCAPE);
    wait_key_help();
    EXPECT_TRUE(exists("pipe"));
    quit();
}

TEST_F(SendSpecial, EscStopsASendThatAPipeHolds) {
    fill_pipe();
    session.send_key(VTERM_KEY_ESCAPE);
    wait_key_help();
    EXPECT_TRUE(exists("pipe")) << "the pipe is not removed";
    session.send_key(VTERM_KEY_END);  // the viewer still answers keys
    ASSERT_TRUE(session.wait_for_text("Line 3000 of")) << session.screen_text();
    quit();
}

TEST_F(SendSpecial, CtrlCAndSigtermEndASendThatAPipeHolds) {
    struct Ending {
        const char* what;
        void (*act)(e2e::Session&);
        int code;
    };
    const Ending endings[] = {
        {"Ctrl+C", [](e2e::Session& s) { s.send_bytes("\x03"); }, 255},
        {"SIGTERM", [](e2e::Session& s) { s.signal(SIGTERM); }, 128 + SIGTERM},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        e2e::Session own;
        fill_pipe(own);
        ending.act(own);
        int code = -1;
        ASSERT_TRUE(own.wait_exit(code)) << own.screen_text();
        EXPECT_EQ(code, ending.code);
        EXPECT_TRUE(e2e::same_modes(own.initial_modes(), own.current_modes()));
        EXPECT_TRUE(exists("pipe"));
    }
}

TEST_F(SendSpecial, ReaderThatGoesAwayIsAWriteError) {
    fill_pipe();
    char head[64] = {};
    ASSERT_EQ(read(reader, head, sizeof head), static_cast<ssize_t>(sizeof head));
    EXPECT_EQ(std::string(head, 11), "\n\nLine 1 of");  // the host's form in a UTF-8 locale
    close(reader);
    reader = -1;
    ASSERT_TRUE(session.wait_for_text("File write error.  Press Esc.")) << session.screen_text();
    session.send_key(VTERM_KEY_ESCAPE);
    wait_key_help();
    quit();
}

TEST_F(SendSpecial, EscRemovesOnlyAPlainFileNamedDirectly) {
    bind_book("book", kSmallManuscript);
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {{"plain", true}, {"link", false}, {"device", false}, {"pipe", false}};
    std::ofstream(dir.path + "/plain") << "old\n";
    std::ofstream(dir.path + "/target") << "old\n";
    ASSERT_EQ(symlink("target", (dir.path + "/link").c_str()), 0);
    bool have_device = mknod((dir.path + "/device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    make_fifo("pipe");
    open_reader("pipe");  // the small book fits into the pipe
    start(session);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "device" && !have_device) {
            std::printf("no device node case: mknod is not allowed here\n");
            continue;
        }
        send_to(session, c.name);
        session.send_bytes("y\x1B");  // the Esc is waiting when the first line is written
        wait_key_help();
        EXPECT_EQ(exists(c.name), !c.removed);
    }
    EXPECT_TRUE(exists("target")) << "what a link points to stays";
    struct stat st {};
    if (have_device) {
        ASSERT_EQ(lstat((dir.path + "/device").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    quit();
}

}  // namespace
