// The DOS file services over host files: names matched without regard to
// case, create and truncate, the error codes, attributes kept beside the
// host's, private files, devices, find-first, and the buffered text file.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/keyboard.h"
#include "platform/text_file.h"
#include "tests/platform/dos_fixture.h"

namespace {

class DosFiles : public DosTest {};

// Reads 64 bytes at a time until a read reports an error or returns nothing, which is the end of
// the file; an error ends the loop quietly, keeping what was read.
std::string read_all(DosHandle handle) {
    std::string text;
    char chunk[64];
    std::size_t done = 0;
    while (dos_read(handle, chunk, sizeof chunk, done) == kDosOk && done > 0) text.append(chunk, done);
    return text;
}

// Gives "<not opened>" instead of failing, so a name that does not resolve shows up as a plain
// mismatch in the calling expectation.
std::string read_dos_file(std::string_view name) {
    DosHandle h = 0;
    if (dos_open(name, kOpenRead, h) != kDosOk) return "<not opened>";
    std::string text = read_all(h);
    dos_close(h);
    return text;
}

// Guide.TXT and guide.txt both exist, so a name differing only in case must pick the one spelled
// exactly, while the directory Books is found under any spelling.
TEST_F(DosFiles, NamesMatchWithoutCaseAndExactCaseWins) {
    ASSERT_EQ(mkdir((c_root + "/Books").c_str(), 0755), 0);
    write_host_file(c_root + "/Books/Guide.TXT", "upper");
    write_host_file(c_root + "/Books/guide.txt", "lower");
    write_host_file(c_root + "/Books/notes.txt", "notes");

    EXPECT_EQ(read_dos_file("C:\\BOOKS\\guide.txt"), "lower");  // exact last part wins
    EXPECT_EQ(read_dos_file("C:\\books\\Guide.TXT"), "upper");
    EXPECT_EQ(read_dos_file("C:\\BOOKS\\NOTES.TXT"), "notes");
    EXPECT_EQ(read_dos_file(c_root + "/BOOKS/Notes.Txt"), "notes");   // a host path, folded too
    EXPECT_EQ(read_dos_file(c_root + "\\books/NOTES.txt"), "notes");  // either separator

    // TearDown changes back to the saved working directory, so this chdir does not reach later
    // tests.
    ASSERT_EQ(chdir((c_root + "/Books").c_str()), 0);  // relative names: the working directory
    EXPECT_EQ(read_dos_file("NOTES.TXT"), "notes");
    // A drive letter with no backslash after it is still relative to the working directory.
    EXPECT_EQ(read_dos_file("C:NOTES.TXT"), "notes");
}

TEST_F(DosFiles, CreateTruncatesWritesAndSeeks) {
    std::string path = c_root + "/out.txt";
    write_host_file(path, "old contents that must go");
    DosHandle h = 0;
    ASSERT_EQ(dos_create("C:\\OUT.TXT", 0, h), kDosOk);
    std::size_t done = 0;
    EXPECT_EQ(dos_write(h, "hello world", 11, done), kDosOk);
    EXPECT_EQ(done, 11u);
    int64_t position = -1;
    EXPECT_EQ(dos_seek(h, 6, kSeekFromStart, position), kDosOk);
    EXPECT_EQ(position, 6);
    EXPECT_EQ(read_all(h), "world");
    // After 11 bytes, -5 from the end is offset 6, just after "hello "; the empty write that
    // follows cuts the file there.
    EXPECT_EQ(dos_seek(h, -5, kSeekFromEnd, position), kDosOk);
    EXPECT_EQ(dos_write(h, "", 0, done), kDosOk);  // a write of nothing cuts the file here
    EXPECT_EQ(dos_close(h), kDosOk);
    EXPECT_EQ(read_host_file(path), "hello ");

    // A new file of the reader's is created as any program would (umask 022).
    ASSERT_EQ(dos_create(c_root + "/new.txt", 0, h), kDosOk);
    dos_close(h);
    struct stat st {};
    ASSERT_EQ(stat((c_root + "/new.txt").c_str(), &st), 0);
    // SetUp set the umask to 022, which clears the group and others write bits.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A named pipe is written, never read: without a reader it cannot be
// created; while its reader reads nothing a write waits until Esc is in the
// keyboard buffer (behind other keys), and then fails at once for good; a
// reader that goes away is a write fault, not the end of the program.
TEST_F(DosFiles, NamedPipeIsWrittenOnlyAndNeverHoldsTheProgram) {
    std::string path = c_root + "/pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    DosHandle h = 0;
    // No reader exists yet, so the create is refused.
    EXPECT_EQ(dos_create("C:\\PIPE", 0, h), kDosAccessDenied);

    // The reader is non-blocking and reads nothing during the write below, so the pipe fills and
    // the write must wait.
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(dos_create("C:\\PIPE", 0, h), kDosOk);
    std::size_t done = 0;
    char byte = 0;
    EXPECT_EQ(dos_read(h, &byte, 1, done), kDosAccessDenied);  // written only
    std::string block(1 << 20, 'x');                           // more than the pipe holds
    // The 'a' goes in before Esc, showing that the wait finds Esc behind other keys and consumes
    // neither.
    keyboard_push(key_char('a', 0x1E));
    keyboard_push(key_char(0x1B, 0x01));
    EXPECT_EQ(dos_write(h, block.data(), block.size(), done), kDosWriteFault);
    // Part of the block went into the pipe before the wait began, so the count is neither zero nor
    // the whole block.
    EXPECT_GT(done, 0u);
    EXPECT_LT(done, block.size());
    EXPECT_EQ(keyboard_take(), key_char('a', 0x1E));  // the keys stay for the caller
    EXPECT_EQ(keyboard_take(), key_char(0x1B, 0x01));
    char drained[4096];
    while (read(reader, drained, sizeof drained) > 0) {
    }
    // Even with the pipe emptied, the handle that gave up keeps failing at once.
    EXPECT_EQ(dos_write(h, "y", 1, done), kDosWriteFault);  // given up: no second wait
    EXPECT_EQ(dos_close(h), kDosOk);
    EXPECT_TRUE(host_exists(path));

    // A fresh create starts a new handle; closing the only reader then makes its next write fail
    // with nothing written.
    ASSERT_EQ(dos_create("C:\\PIPE", 0, h), kDosOk);
    close(reader);
    EXPECT_EQ(dos_write(h, "z", 1, done), kDosWriteFault);  // the reader has gone
    EXPECT_EQ(done, 0u);
    dos_close(h);
}

// The delete after an abandoned send: a plain file goes; a link, what it
// points to, a device node and a named pipe stay.
TEST_F(DosFiles, PlainFileDeleteLeavesEverythingElse) {
    write_host_file(c_root + "/plain", "x");
    write_host_file(c_root + "/target", "x");
    ASSERT_EQ(symlink("target", (c_root + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((c_root + "/pipe").c_str(), 0600), 0);
    EXPECT_EQ(dos_delete_plain_file("C:\\LINK"), kDosAccessDenied);
    EXPECT_EQ(dos_delete_plain_file("C:\\PIPE"), kDosAccessDenied);
    // A device name is refused like the link and the pipe.
    EXPECT_EQ(dos_delete_plain_file("NUL"), kDosAccessDenied);
    EXPECT_EQ(dos_delete_plain_file("C:\\PLAIN"), kDosOk);
    EXPECT_EQ(dos_delete_plain_file("C:\\GONE"), kDosFileNotFound);
    EXPECT_FALSE(host_exists(c_root + "/plain"));
    // host_exists uses lstat, so the link is checked for itself, not for its target.
    for (const char* stays : {"/link", "/target", "/pipe"}) EXPECT_TRUE(host_exists(c_root + stays)) << stays;
}

// A missing last part is file-not-found; a missing or non-directory middle part, an unconfigured
// drive and an empty name are path-not-found; a directory is access-denied.
TEST_F(DosFiles, ErrorsComeBackAsDosCodes) {
    write_host_file(c_root + "/file.txt", "x");
    ASSERT_EQ(mkdir((c_root + "/dir").c_str(), 0755), 0);
    DosHandle h = 0;
    const struct {
        std::string name;
        DosResult open_result;
    } cases[] = {
        {"C:\\MISSING.TXT", kDosFileNotFound}, {"C:\\NODIR\\FILE.TXT", kDosPathNotFound},
        {"C:\\FILE.TXT\\X", kDosPathNotFound}, {"C:\\DIR", kDosAccessDenied},
        {"Q:\\FILE.TXT", kDosPathNotFound},    {"", kDosPathNotFound},
    };
    for (const auto& c : cases) EXPECT_EQ(dos_open(c.name, kOpenRead, h), c.open_result) << c.name;
    EXPECT_EQ(dos_create("C:\\DIR", 0, h), kDosAccessDenied);
    EXPECT_EQ(dos_create("C:\\NODIR\\NEW.TXT", 0, h), kDosPathNotFound);
    // An access mode of 3 is refused even though the file exists.
    EXPECT_EQ(dos_open("C:\\FILE.TXT", 3, h), kDosInvalidAccess);
    // 17 was never handed out here, and kDosHandleCount itself is out of range.
    EXPECT_EQ(dos_close(17), kDosInvalidHandle);
    EXPECT_EQ(dos_close(kDosHandleCount), kDosInvalidHandle);

    ASSERT_EQ(dos_open("C:\\FILE.TXT", kOpenRead, h), kDosOk);
    std::size_t done = 0;
    EXPECT_EQ(dos_write(h, "y", 1, done), kDosAccessDenied);
    dos_close(h);
    EXPECT_EQ(dos_close(h), kDosInvalidHandle);

    // Handles 5 to 19 are the program's: the sixteenth open finds none.
    std::vector<DosHandle> open_handles;
    DosResult result = kDosOk;
    while ((result = dos_open("C:\\FILE.TXT", kOpenRead, h)) == kDosOk) open_handles.push_back(h);
    EXPECT_EQ(result, kDosTooManyOpenFiles);
    EXPECT_EQ(open_handles.size(), 15u);
    for (DosHandle each : open_handles) dos_close(each);
}

TEST_F(DosFiles, FullDiskShowsAsShortWriteAndTextFileError) {
    DosHandle h = 0;
    // Every write to /dev/full fails for lack of space, yet dos_write reports kDosOk with 0 bytes
    // done, so callers must compare the count.
    ASSERT_EQ(dos_create("/dev/full", 0, h), kDosOk);
    std::size_t done = 99;
    EXPECT_EQ(dos_write(h, "abc", 3, done), kDosOk);
    EXPECT_EQ(done, 0u);
    dos_close(h);

    ASSERT_EQ(text_file_rewrite("/dev/full"), kDosOk);
    EXPECT_EQ(text_file_result(), kDosOk);
    // kTextFileBufferSize - 1 characters fit without a host write, so no error can show yet.
    for (std::size_t i = 1; i < kTextFileBufferSize; ++i) text_file_write_char('x');
    EXPECT_EQ(text_file_result(), kDosOk);  // still in the buffer
    text_file_write_char('x');              // fills it: the disk is written
    EXPECT_EQ(text_file_result(), kDosDiskFull);
    EXPECT_EQ(text_file_result(), kDosOk);  // reading the outcome cleared it
    text_file_write_line_end();
    // The close writes the buffered line end, which fails again, and the file is closed
    // regardless.
    text_file_close();
    EXPECT_EQ(text_file_result(), kDosDiskFull);
    EXPECT_FALSE(text_file_is_open());
}

TEST_F(DosFiles, TextFileWritesInBlocksAndAtClose) {
    std::string path = c_root + "/send.txt";
    write_host_file(path, "previous");
    // Rewriting empties the file at once, before anything is written.
    ASSERT_EQ(text_file_rewrite("C:\\SEND.TXT"), kDosOk);
    EXPECT_EQ(read_host_file(path), "");
    std::string expected;
    for (std::size_t i = 0; i < kTextFileBufferSize - 2; ++i) {
        // Multiplying by 7 and wrapping at 256 runs through every byte value, including 13, 10 and
        // 0, and each reaches the file unchanged.
        uint8_t c = static_cast<uint8_t>(i * 7);
        text_file_write_char(c);
        expected += static_cast<char>(c);
    }
    EXPECT_EQ(read_host_file(path).size(), 0u);
    text_file_write_line_end();  // the 1024th byte
    expected += "\r\n";
    EXPECT_EQ(read_host_file(path), expected);
    // The 'z' sits alone in the emptied buffer and is written only by the close.
    text_file_write_char('z');
    text_file_close();
    EXPECT_EQ(text_file_result(), kDosOk);
    EXPECT_EQ(read_host_file(path), expected + "z");

    // A failed rewrite leaves no file open, so the result reports the path error and a later write
    // reports an invalid handle.
    EXPECT_EQ(text_file_rewrite("C:\\NODIR\\X.TXT"), kDosPathNotFound);
    EXPECT_EQ(text_file_result(), kDosPathNotFound);
    text_file_write_char('a');
    EXPECT_EQ(text_file_result(), kDosInvalidHandle);
}

// The host's form: each byte as the UTF-8 of its glyph, the host's line
// end; a glyph that the buffer's end cuts in two reaches the file whole.
TEST_F(DosFiles, TextFileInTheUtf8FormWritesGlyphsAndTheHostLineEnd) {
    std::string path = c_root + "/UTF8.TXT";
    text_file_set_form(TextForm::utf8_lf);
    ASSERT_EQ(text_file_rewrite("C:\\UTF8.TXT"), kDosOk);
    std::string expected;
    // These single-byte characters leave one byte free, so the two-byte UTF-8 of 0x82 is the first
    // glyph to cross the buffer's end.
    for (std::size_t i = 0; i < kTextFileBufferSize - 1; ++i) {
        text_file_write_char('a');
        expected += 'a';
    }
    // 0x0D is drawn as a glyph, not a line end, and 0x00 as a blank; only text_file_write_line_end
    // writes the host's line end.
    for (uint8_t c : {0x82, 0xCD, 0x01, 0x0D, 0x00, 0xFF}) text_file_write_char(c);
    expected += "\u00e9\u2550\u263a\u266a \u00a0";
    text_file_write_line_end();
    expected += "\n";
    text_file_close();
    EXPECT_EQ(text_file_result(), kDosOk);
    EXPECT_EQ(read_host_file(path), expected);

    // The CRLF variant draws the same glyphs but ends lines with a carriage return and line feed.
    text_file_set_form(TextForm::utf8_crlf);
    ASSERT_EQ(text_file_rewrite("C:\\UTF8.TXT"), kDosOk);
    text_file_write_char(0x9C);
    text_file_write_line_end();
    text_file_close();
    EXPECT_EQ(read_host_file(path), "\u00a3\r\n");
}

// With no setting, or an empty one, the locale decides: a UTF-8 locale gives utf8_crlf, any other
// pc. "pc" and "utf-8" win over the locale; anything else, even "UTF-8", is refused.
TEST(TextForm, SettingAndLocaleChooseTheForm) {
    const struct {
        const char* setting;
        bool utf8_locale;
        bool accepted;
        TextForm form;
    } cases[] = {
        {nullptr, true, true, TextForm::utf8_crlf}, {nullptr, false, true, TextForm::pc},
        {"", true, true, TextForm::utf8_crlf},      {"", false, true, TextForm::pc},
        {"pc", true, true, TextForm::pc},           {"utf-8", false, true, TextForm::utf8_crlf},
        {"UTF-8", true, false, TextForm::pc},       {"latin1", true, false, TextForm::pc},
    };
    for (const auto& c : cases) {
        TextForm form = TextForm::pc;
        const char* shown = c.setting != nullptr ? c.setting : "(unset)";
        EXPECT_EQ(text_form_choose(c.setting, c.utf8_locale, TextForm::utf8_crlf, form), c.accepted) << shown;
        // A refused setting says nothing about the form, so it is checked only on acceptance.
        if (c.accepted) {
            EXPECT_EQ(form, c.form) << shown << " " << c.utf8_locale;
        }
    }
}

TEST(TextForm, NamesAreSpelledInUtf8ForTheHost) {
    // The literal is split so the hex escape ends at \x81; written together, the b and e after it
    // would be read as more hex digits.
    EXPECT_EQ(text_file_host_name("~/\x81"
                                  "ber \x9C.txt"),
              "~/\u00fcber \u00a3.txt");
    EXPECT_EQ(text_file_host_name("C:\\PLAIN.TXT"), "C:\\PLAIN.TXT");
}

TEST_F(DosFiles, HiddenSystemFileIsPrivateAndKeepsItsAttributes) {
    DosHandle h = 0;
    // Hidden and system together make the file private: it gets mode 0600 although the umask alone
    // would give 0644.
    ASSERT_EQ(dos_create("C:\\OCSWAP1.$$$", kAttrHidden | kAttrSystem, h), kDosOk);
    dos_close(h);
    std::string path = c_root + "/OCSWAP1.$$$";
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    uint8_t attributes = 0;
    EXPECT_EQ(dos_get_attributes("c:\\ocswap1.$$$", attributes), kDosOk);
    EXPECT_EQ(attributes, kAttrHidden | kAttrSystem);
    DosFindData found;
    EXPECT_EQ(dos_find_first("C:\\OCSWAP1.$$$", 0, found), kDosNoMoreFiles);  // hidden from a plain search
    // 0x3F asks for every attribute bit, so the hidden system file is found under its host
    // spelling.
    EXPECT_EQ(dos_find_first("C:\\OCSWAP1.$$$", 0x3F, found), kDosOk);
    EXPECT_EQ(found.name, "OCSWAP1.$$$");
    EXPECT_EQ(found.attributes, kAttrHidden | kAttrSystem);

    // Kept by the file itself: a new start of the machine still sees them.
    start_machine();
    // C: is configured again after the restart, as in the fixture's SetUp.
    drive_configure('C', DriveConfig{c_root, kMediaFixedDisk, -1});
    EXPECT_EQ(dos_get_attributes("C:\\OCSWAP1.$$$", attributes), kDosOk);
    EXPECT_EQ(attributes, kAttrHidden | kAttrSystem);

    EXPECT_EQ(dos_set_attributes("C:\\OCSWAP1.$$$", 0), kDosOk);
    EXPECT_EQ(dos_find_first("C:\\OCSWAP1.$$$", 0, found), kDosOk);
    EXPECT_EQ(dos_delete("C:\\OCSWAP1.$$$"), kDosOk);
    EXPECT_FALSE(host_exists(path));
    EXPECT_EQ(dos_delete("C:\\OCSWAP1.$$$"), kDosFileNotFound);
    EXPECT_EQ(dos_delete("C:\\NODIR\\OCSWAP1.$$$"), kDosPathNotFound);
}

TEST_F(DosFiles, AttributesLiveInMemoryWhereTheHostHasNone) {
    // A named pipe, like a device, takes no user extended attributes.
    ASSERT_EQ(mkfifo((c_root + "/pipe").c_str(), 0600), 0);
    uint8_t attributes = 0xFF;
    // The pipe cannot keep the attributes, yet setting and reading them back works, so the running
    // machine holds them.
    ASSERT_EQ(dos_set_attributes("C:\\PIPE", kAttrHidden), kDosOk);
    EXPECT_EQ(dos_get_attributes("C:\\PIPE", attributes), kDosOk);
    EXPECT_EQ(attributes, kAttrHidden);
    dos_set_attributes("C:\\PIPE", 0);
    EXPECT_EQ(dos_get_attributes("C:\\PIPE", attributes), kDosOk);
    EXPECT_EQ(attributes, 0);
}

TEST_F(DosFiles, ReadOnlyFileRefusesWritesAndDeletion) {
    write_host_file(c_root + "/keep.txt", "keep");
    ASSERT_EQ(dos_set_attributes("C:\\KEEP.TXT", kAttrReadOnly), kDosOk);
    DosHandle h = 0;
    EXPECT_EQ(dos_open("C:\\KEEP.TXT", kOpenWrite, h), kDosAccessDenied);
    EXPECT_EQ(dos_create("C:\\KEEP.TXT", 0, h), kDosAccessDenied);
    EXPECT_EQ(dos_delete("C:\\KEEP.TXT"), kDosAccessDenied);
    // Reading still works, and the refused create did not truncate the file.
    EXPECT_EQ(read_dos_file("C:\\KEEP.TXT"), "keep");
    ASSERT_EQ(dos_set_attributes("C:\\KEEP.TXT", 0), kDosOk);
    EXPECT_EQ(dos_delete("C:\\KEEP.TXT"), kDosOk);
}

TEST_F(DosFiles, PrivateCreateFollowsNoLinkAndTakesOverOnlyOwnFiles) {
    // The target lies outside C:'s root, so its contents show whether the create wrote through the
    // link.
    std::string target = tmp / "target";
    write_host_file(target, "precious");
    ASSERT_EQ(symlink(target.c_str(), (c_root + "/ocswap1.$$$").c_str()), 0);
    DosHandle h = 0;
    EXPECT_EQ(dos_create("C:\\OCSWAP1.$$$", kAttrHidden | kAttrSystem, h), kDosAccessDenied);
    EXPECT_EQ(read_host_file(target), "precious");

    // A hard link gives the target a second name inside C:, and a file with two names is refused
    // as well.
    ASSERT_EQ(link(target.c_str(), (c_root + "/ocswap2.$$$").c_str()), 0);  // a second name
    EXPECT_EQ(dos_create("C:\\OCSWAP2.$$$", kAttrHidden | kAttrSystem, h), kDosAccessDenied);
    EXPECT_EQ(read_host_file(target), "precious");

    write_host_file(c_root + "/ocswap3.$$$", "stale swap");
    // An ordinary single-name file with mode 0644 is taken over: emptied and set back to 0600.
    chmod((c_root + "/ocswap3.$$$").c_str(), 0644);
    ASSERT_EQ(dos_create("C:\\OCSWAP3.$$$", kAttrHidden | kAttrSystem, h), kDosOk);
    dos_close(h);
    EXPECT_EQ(read_host_file(c_root + "/ocswap3.$$$"), "");
    struct stat st {};
    ASSERT_EQ(stat((c_root + "/ocswap3.$$$").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DosFiles, DuplicateSharesThePosition) {
    DosHandle h = 0, dup = 0;
    ASSERT_EQ(dos_create("C:\\DUP.TXT", 0, h), kDosOk);
    std::size_t done = 0;
    dos_write(h, "abc", 3, done);
    // The duplicate gets its own number; closing it leaves h open and still positioned after
    // "abc".
    ASSERT_EQ(dos_duplicate_handle(h, dup), kDosOk);
    EXPECT_NE(dup, h);
    EXPECT_EQ(dos_close(dup), kDosOk);
    dos_write(h, "def", 3, done);
    EXPECT_EQ(done, 3u);
    dos_close(h);
    EXPECT_EQ(read_host_file(c_root + "/DUP.TXT"), "abcdef");
    EXPECT_EQ(dos_duplicate_handle(h, dup), kDosInvalidHandle);
}

TEST_F(DosFiles, DeviceNamesOpenDevices) {
    DosHandle h = 0;
    std::size_t done = 0;
    // NUL with an extension, or behind a directory that does not exist, still names the device.
    for (const char* name : {"NUL", "nul.txt", "C:\\ANY\\NUL"}) {
        ASSERT_EQ(dos_create(name, 0, h), kDosOk) << name;
        EXPECT_EQ(dos_write(h, "gone", 4, done), kDosOk);
        EXPECT_EQ(done, 4u);
        dos_close(h);
    }
    // Nothing was created on the host; nul.txt is checked relative to the process's working
    // directory.
    EXPECT_FALSE(host_exists(c_root + "/NUL"));
    EXPECT_FALSE(host_exists("nul.txt"));

    EXPECT_EQ(dos_open("EMMXXXX0", kOpenReadWrite, h), kDosOk);
    dos_close(h);
    EmsConfig absent;
    absent.present = false;
    // Removing the expanded-memory driver also removes its device name.
    ems_configure(absent);
    EXPECT_EQ(dos_open("EMMXXXX0", kOpenReadWrite, h), kDosFileNotFound);
}

TEST_F(DosFiles, FindFirstMatchesWildcardsAndFiltersAttributes) {
    write_host_file(c_root + "/b.txt", "bb");
    write_host_file(c_root + "/A.TXT", "a");
    write_host_file(c_root + "/c.doc", "c");
    ASSERT_EQ(mkdir((c_root + "/sub.txt").c_str(), 0755), 0);
    DosFindData found;
    EXPECT_EQ(dos_find_first("C:\\*.TXT", 0, found), kDosOk);
    EXPECT_EQ(found.name, "A.TXT");
    // The name comes back in the host's spelling, so ?.DOC reports c.doc.
    EXPECT_EQ(dos_find_first("C:\\?.DOC", 0, found), kDosOk);
    EXPECT_EQ(found.name, "c.doc");
    EXPECT_EQ(dos_find_first("C:\\B.TXT", 0, found), kDosOk);
    EXPECT_EQ(found.name, "b.txt");
    EXPECT_EQ(found.size, 2u);
    EXPECT_EQ(dos_find_first("C:\\SUB.TXT", 0, found), kDosNoMoreFiles);  // a directory needs asking
    EXPECT_EQ(dos_find_first("C:\\SUB.TXT", kAttrDirectory, found), kDosOk);
    EXPECT_EQ(found.attributes, kAttrDirectory);
    EXPECT_EQ(dos_find_first("C:\\*.XYZ", 0x3F, found), kDosNoMoreFiles);
    // A missing directory is path-not-found, while a search that only matches nothing is
    // no-more-files.
    EXPECT_EQ(dos_find_first("C:\\NODIR\\*.*", 0x3F, found), kDosPathNotFound);
}

}  // namespace
