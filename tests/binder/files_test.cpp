// The binder's files: every kind of destination an output may name, and
// what is on disk afterwards; bounded reads; no temporary file left behind
// by a failure or an interrupt.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "binder/binder.h"

namespace {

// A private folder holding the manuscript "ms.txt" and the file "other".
struct Folder {
    // Left empty when mkdtemp fails; EveryKindOfDestination asserts it is set before using the
    // folder.
    std::string path;
    // mkdtemp fills in the XXXXXX of the buffer in place, so the folder's name is read back from
    // the buffer. Every folder then starts with exactly the names ms.txt and other.
    Folder() {
        char name[] = "/tmp/octavo-files-XXXXXX";
        if (mkdtemp(name)) path = name;
        put("ms.txt", "MANUSCRIPT");
        put("other", "OLD");
    }
    // FTW_DEPTH visits a folder's entries before the folder itself, so remove() meets an empty
    // folder. FTW_PHYS removes links rather than following them. The 16 caps how many descriptors
    // nftw holds open.
    ~Folder() {
        nftw(
            path.c_str(), [](const char* p, const struct stat*, int, FTW*) { return remove(p); }, 16,
            FTW_DEPTH | FTW_PHYS);
    }
    // The name may contain slashes, so at("sub/hop") reaches into a subfolder.
    std::string at(const std::string& name) const { return path + "/" + name; }
    void put(const std::string& name, const std::string& text) const { std::ofstream(at(name)) << text; }
    // Opening by path follows links, so get("link") reads the file the link resolves to. A name
    // that cannot be opened reads as "".
    std::string get(const std::string& name) const {
        std::stringstream s;
        s << std::ifstream(at(name)).rdbuf();
        return s.str();
    }
    // Only the folder's own entries are listed, not those of subfolders. A set lets before and
    // after be compared regardless of order, and it is empty if the folder cannot be opened.
    std::set<std::string> names() const {
        std::set<std::string> out;
        DIR* d = opendir(path.c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.insert(e->d_name);
        if (d) closedir(d);
        return out;
    }
    // lstat reports a link as S_IFLNK instead of its target's type; a missing name gives 0.
    mode_t kind(const std::string& name) const {
        struct stat st {};
        return lstat(at(name).c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    }
    // Gives the text stored in the link, unresolved, or "" if it is not a link. readlink adds no
    // terminator, so the returned length bounds the string.
    std::string link_target(const std::string& name) const {
        char buf[256];
        ssize_t n = readlink(at(name).c_str(), buf, sizeof buf);
        return n < 0 ? "" : std::string(buf, static_cast<std::size_t>(n));
    }
};

// One destination: make prepares it in a fresh Folder, destination is relative to that folder,
// written is the expected result of write_file_safely, and check inspects the disk afterwards.
struct DestinationCase {
    const char* what;
    std::function<bool(const Folder&)> make;  // false: cannot be made here
    const char* destination;
    bool written;
    const char* message;  // part of the error when refused
    std::function<void(const Folder&)> check;
};

// Each case runs in its own Folder, so the "sub" or "dev" one case makes never reaches another.
const DestinationCase kDestinations[] = {
    {"new file", [](const Folder&) { return true; }, "book", true, "",
     [](const Folder& f) { EXPECT_EQ(f.get("book"), "NEW"); }},
    {"regular file", [](const Folder&) { return true; }, "other", true, "",
     [](const Folder& f) { EXPECT_EQ(f.get("other"), "NEW"); }},
    {"link to a file", [](const Folder& f) { return symlink("other", f.at("link").c_str()) == 0; }, "link", true, "",
     [](const Folder& f) {
         // The write goes through the link to "other" and leaves the link itself in place, not
         // replaced by a file.
         EXPECT_EQ(f.kind("link"), S_IFLNK);
         EXPECT_EQ(f.link_target("link"), "other");
         EXPECT_EQ(f.get("other"), "NEW");
     }},
    {"link to a link to a new file in a folder",
     [](const Folder& f) {
         // A symlink target is resolved relative to the link's own folder, so link -> sub/hop ->
         // fresh ends at sub/fresh. The new file must appear there.
         return mkdir(f.at("sub").c_str(), 0700) == 0 && symlink("sub/hop", f.at("link").c_str()) == 0 &&
                symlink("fresh", f.at("sub/hop").c_str()) == 0;
     },
     "link", true, "",
     [](const Folder& f) {
         EXPECT_EQ(f.kind("link"), S_IFLNK);
         EXPECT_EQ(f.kind("sub/hop"), S_IFLNK);
         EXPECT_EQ(f.get("sub/fresh"), "NEW");
     }},
    {"link to a device",
     [](const Folder& f) {
         // Creating a character device usually needs privileges; when mknod fails the case is
         // skipped. The refusal must name the kind of the link's target, not "link".
         return mknod(f.at("dev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0 &&
                symlink("dev", f.at("null").c_str()) == 0;
     },
     "null", false, "a character device",
     [](const Folder& f) {
         // The refused write leaves both the link and the device as they were.
         EXPECT_EQ(f.kind("null"), S_IFLNK);
         EXPECT_EQ(f.kind("dev"), S_IFCHR);
     }},
    {"device node", [](const Folder& f) { return mknod(f.at("dev").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
     "dev", false, "a character device", [](const Folder& f) { EXPECT_EQ(f.kind("dev"), S_IFCHR); }},
    {"FIFO", [](const Folder& f) { return mkfifo(f.at("fifo").c_str(), 0600) == 0; }, "fifo", false, "a FIFO",
     [](const Folder& f) { EXPECT_EQ(f.kind("fifo"), S_IFIFO); }},
    {"folder", [](const Folder& f) { return mkdir(f.at("dir").c_str(), 0700) == 0; }, "dir", false, "a folder",
     [](const Folder& f) { EXPECT_EQ(f.kind("dir"), S_IFDIR); }},
    {"the input by its own name", [](const Folder&) { return true; }, "ms.txt", false, "is the input",
     [](const Folder& f) { EXPECT_EQ(f.get("ms.txt"), "MANUSCRIPT"); }},
    {"the input through a link", [](const Folder& f) { return symlink("ms.txt", f.at("ms-link").c_str()) == 0; },
     "ms-link", false, "is the input",
     [](const Folder& f) {
         // The name differs from the input's, so the refusal must come from what ms-link resolves
         // to, not from the path's text.
         EXPECT_EQ(f.kind("ms-link"), S_IFLNK);
         EXPECT_EQ(f.get("ms.txt"), "MANUSCRIPT");
     }},
    {"the input by another path",
     [](const Folder& f) {
         // A hard link is the input file under another name, reached through a path with "..". It
         // must still be refused as the input.
         return mkdir(f.at("sub").c_str(), 0700) == 0 && link(f.at("ms.txt").c_str(), f.at("sub/hard").c_str()) == 0;
     },
     "sub/../sub/hard", false, "is the input", [](const Folder& f) { EXPECT_EQ(f.get("ms.txt"), "MANUSCRIPT"); }},
};

TEST(Output, EveryKindOfDestination) {
    for (const DestinationCase& c : kDestinations) {
        SCOPED_TRACE(c.what);
        Folder f;
        // Folder() does not stop on mkdtemp failure, so this guards every later path.
        ASSERT_FALSE(f.path.empty());
        if (!c.make(f)) {
            // mknod needs privileges the test may not have.
            std::printf("[ SKIPPED  ] %s: cannot be made here\n", c.what);
            continue;
        }
        // Taken after make, so the links and folders a case creates count as names already there.
        const std::set<std::string> before = f.names();
        std::string error;
        // The input path is passed so that a destination resolving to the manuscript can be
        // refused.
        bool ok = write_file_safely(f.at(c.destination), "NEW", 0644, f.at("ms.txt"), error);
        EXPECT_EQ(ok, c.written) << error;
        if (!c.written) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
        c.check(f);
        std::set<std::string> after = f.names();
        // "book" is the only destination absent beforehand. Any other new name, such as a leftover
        // temporary, makes the sets differ. A file created inside "sub" is not listed.
        after.erase("book");       // the one name a write may add
        EXPECT_EQ(after, before);  // and no temporary file is left
    }
}

TEST(Output, CommittedFileHasItsModeAndFailureLeavesNothing) {
    Folder f;
    std::string error;
    // An empty input path means there is no input to guard. S_IXUSR shows that the requested 0755
    // reaches the committed file.
    ASSERT_TRUE(write_file_safely(f.at("book"), "contents", 0755, "", error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(f.at("book").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    // The folder "missing" does not exist, so the write fails. The names afterwards are exactly
    // the three expected, with no temporary left.
    EXPECT_FALSE(write_file_safely(f.at("missing/book"), "x", 0644, "", error));
    EXPECT_EQ(f.names(), (std::set<std::string>{"book", "ms.txt", "other"}));
}

TEST(Output, InterruptRemovesTheTemporaryFile) {
    // Each signal runs in a forked child, because its default action ends the process.
    for (int sig : {SIGINT, SIGTERM}) {
        Folder f;
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The cleanup is installed before output_open, so it is in place while the temporary
            // exists.
            output_install_cleanup();
            OutputFile out;
            std::string error;
            // Exit codes 3 and 4 are normal exits, so either fails the WIFSIGNALED assertion
            // below.
            if (!output_open(f.at("other"), "", out, error)) _exit(3);
            // The child must still die by this same signal, as checked below. The cleanup removes
            // the temporary without swallowing the signal.
            raise(sig);
            _exit(4);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        // The interrupted write leaves neither a temporary nor a change to the destination.
        EXPECT_EQ(f.names(), (std::set<std::string>{"ms.txt", "other"}));
        EXPECT_EQ(f.get("other"), "OLD");
    }
}

TEST(Output, HangUpIgnoredByTheStarterStaysIgnored) {
    // As under nohup: the hang-up arrives while the book is being written.
    Folder f;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignored before output_install_cleanup, which must keep it ignored. Otherwise the raise
        // below would end the child by SIGHUP and WIFEXITED would fail.
        signal(SIGHUP, SIG_IGN);
        output_install_cleanup();
        OutputFile out;
        std::string error;
        if (!output_open(f.at("other"), "", out, error)) _exit(3);
        raise(SIGHUP);
        // The commit runs after the hang-up. Exit 0 together with "NEW" on disk shows the write
        // carried on.
        _exit(output_commit(out, "NEW", 0644, error) ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(f.get("other"), "NEW");
}

TEST(Input, ReadsUpToTheLimitAndRefusesMore) {
    Folder f;
    std::string text, error;
    // The limit is inclusive: 10 admits the 10-byte "MANUSCRIPT", while 9 is refused with "larger
    // than 9 bytes".
    EXPECT_TRUE(read_whole_file(f.at("ms.txt"), 10, text, error)) << error;
    EXPECT_EQ(text, "MANUSCRIPT");
    EXPECT_FALSE(read_whole_file(f.at("ms.txt"), 9, text, error));
    EXPECT_NE(error.find("larger than 9 bytes"), std::string::npos) << error;
    // A missing file and a folder both fail; only the folder's message is checked.
    EXPECT_FALSE(read_whole_file(f.at("missing"), 10, text, error));
    EXPECT_FALSE(read_whole_file(f.path, 10, text, error));
    EXPECT_NE(error.find("folder"), std::string::npos) << error;

    // An endless input is refused once the limit is read.
    EXPECT_FALSE(read_whole_file("/dev/zero", kMaxManuscriptBytes, text, error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
    EXPECT_TRUE(text.empty());
}

}  // namespace
