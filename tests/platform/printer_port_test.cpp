// The printer port: bytes reach a file or a command unchanged and in order,
// the BIOS status tells ready from not ready, and a command that ends early
// or stops reading loses bytes without hanging the program.
#include "platform/printer_device.h"
#include "platform/printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/text_file.h"
#include "tests/platform/dos_fixture.h"

namespace {

class Printer : public DosTest {
protected:
    void SetUp() override {
        DosTest::SetUp();
        const char* saved = std::getenv("OCTAVO_PRINTER");
        had_setting = saved != nullptr;
        if (had_setting) saved_setting = saved;
    }
    void TearDown() override {
        printer_reset();
        if (had_setting)
            setenv("OCTAVO_PRINTER", saved_setting.c_str(), 1);
        else
            unsetenv("OCTAVO_PRINTER");
        DosTest::TearDown();
    }
    void use(const std::string& setting) {
        setenv("OCTAVO_PRINTER", setting.c_str(), 1);
        printer_open();
    }

    bool had_setting = false;
    std::string saved_setting;
};

std::string all_bytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

long long elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST_F(Printer, FileDestinationGetsEveryByteUnchanged) {
    std::string path = tmp / "printout";
    write_host_file(path, "earlier;");
    use(path);
    EXPECT_EQ(printer_status(), kPrinterReady);
    std::string bytes = all_bytes() + "\x1A\r\n\x0C" + all_bytes();
    EXPECT_TRUE(printer_device_write(bytes.data(), 100));
    EXPECT_EQ(read_host_file(path), "earlier;" + bytes.substr(0, 100));  // at once, not held back
    EXPECT_TRUE(printer_device_write(bytes.data() + 100, bytes.size() - 100));

    // The handle opened at start-up and the DOS name reach the same place.
    std::size_t done = 0;
    EXPECT_EQ(dos_write(printer_handle(),
                        "\x1B"
                        "E",
                        2, done),
              kDosOk);
    DosHandle h = 0;
    ASSERT_EQ(dos_open("LPT1", kOpenWrite, h), kDosOk);
    EXPECT_EQ(dos_write(h, "end", 3, done), kDosOk);
    dos_close(h);
    printer_close();
    EXPECT_EQ(read_host_file(path), "earlier;" + bytes +
                                        "\x1B"
                                        "Eend");
}

// Send to file onto the printer's DOS name keeps the PC's bytes, whatever
// form host files are written in.
TEST_F(Printer, TextFileOntoTheDeviceKeepsThePcBytes) {
    std::string path = tmp / "printout";
    use(path);
    text_file_set_form(TextForm::utf8_lf);
    ASSERT_EQ(text_file_rewrite("LPT1"), kDosOk);
    text_file_write_char(0x82);
    text_file_write_line_end();
    text_file_close();
    EXPECT_EQ(text_file_result(), kDosOk);
    EXPECT_EQ(read_host_file(path), "\x82\r\n");
}

TEST_F(Printer, NoDestinationIsNotReady) {
    use("");
    uint8_t status = printer_status();
    EXPECT_EQ(status, kPrinterNotReady);
    EXPECT_NE(status & 0xB8, 0x90);  // what the print set-up tests
    EXPECT_FALSE(printer_device_write("x", 1));
    std::size_t done = 0;
    EXPECT_EQ(dos_write(printer_handle(), "x", 1, done), kDosWriteFault);
    EXPECT_EQ(printer_status(1), kPrinterNotReady);  // LPT2 has nothing

    use(tmp / "no-such-dir/printout");  // a file that cannot be made
    EXPECT_EQ(printer_status(), kPrinterNotReady);
    use("|/no/such/command");
    EXPECT_EQ(printer_status(), kPrinterNotReady);
}

TEST_F(Printer, CommandReceivesTheBytesOnItsInput) {
    std::string path = tmp / "queue";
    use("|tee \"" + path + "\"");
    EXPECT_EQ(printer_status(), kPrinterReady);
    std::string bytes = all_bytes();
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(printer_device_write(bytes.data(), bytes.size()));
    printer_close();  // waits for the command to finish
    std::string expected;
    for (int i = 0; i < 20; ++i) expected += bytes;
    EXPECT_EQ(read_host_file(path), expected);
}

TEST_F(Printer, FifoWithAReaderGetsTheBytes) {
    std::string path = tmp / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    use(path);
    EXPECT_EQ(printer_status(), kPrinterReady);
    EXPECT_TRUE(printer_device_write("abc", 3));
    char got[8] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 3);
    EXPECT_STREQ(got, "abc");
    close(reader);
}

TEST_F(Printer, CommandThatEndsLosesBytesWithoutHarm) {
    use("|true");
    auto start = std::chrono::steady_clock::now();
    bool failed = false;
    for (int i = 0; i < 200 && !failed; ++i) {
        failed = !printer_device_write("data", 4);
        if (!failed) usleep(5000);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(printer_status(), kPrinterNotReady);
    EXPECT_FALSE(printer_device_write("more", 4));
    EXPECT_LT(elapsed_ms(start), 2000);
}

TEST_F(Printer, CommandThatStopsReadingCostsOneWait) {
    printer_set_write_wait(100);
    use("|sleep 1");
    std::string block(256 * 1024, 'x');  // more than a pipe holds
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(printer_device_write(block.data(), block.size()));
    long long first = elapsed_ms(start);
    EXPECT_GE(first, 90);
    EXPECT_LT(first, 1000);
    EXPECT_EQ(printer_status(), kPrinterBusy);
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(printer_device_write("y", 1));  // no second wait
    EXPECT_LT(elapsed_ms(start), 50);
    start = std::chrono::steady_clock::now();
    printer_close();  // the command ends on its own within a second
    EXPECT_LT(elapsed_ms(start), 3000);
}

TEST_F(Printer, BiosServiceAnswersTheStatus) {
    std::string path = tmp / "bios";
    use(path);
    CpuRegs r;
    r.ax = 0x0200;
    bios_printer(r);
    EXPECT_EQ(r.ah(), kPrinterReady);
    r.ax = 0x0041;  // print "A"
    bios_printer(r);
    EXPECT_EQ(r.ah(), kPrinterReady);
    r.ax = 0x0200;
    r.dx = 1;
    bios_printer(r);
    EXPECT_EQ(r.ah(), kPrinterNotReady);
    printer_close();
    EXPECT_EQ(read_host_file(path), "A");
}

// A command lives for one print: the end of the job closes its input and
// waits for it, and the next byte starts it afresh (tee truncates its file,
// so the second job replaces the first).
TEST_F(Printer, CommandIsStartedForEachJob) {
    std::string path = tmp / "job";
    use("|tee \"" + path + "\"");
    EXPECT_FALSE(host_exists(path)) << "not started before the first byte";
    EXPECT_TRUE(printer_device_write("first", 5));
    printer_end_job();
    EXPECT_EQ(read_host_file(path), "first");
    EXPECT_TRUE(printer_device_write("second", 6));
    printer_end_job();
    EXPECT_EQ(read_host_file(path), "second");
    EXPECT_TRUE(printer_troubles().empty());
}

// A file is made at the first byte, not when the port is opened.
TEST_F(Printer, FileIsMadeAtTheFirstByte) {
    std::string path = tmp / "printout";
    use(path);
    EXPECT_EQ(printer_status(), kPrinterReady);
    EXPECT_FALSE(host_exists(path));
    EXPECT_TRUE(printer_device_write("x", 1));
    EXPECT_EQ(read_host_file(path), "x");
}

// What went wrong is kept, once, in words the reader can act on.
TEST_F(Printer, TroublesKeepTheirReasons) {
    struct Case {
        std::string setting;
        bool print;  // the port is ready and a job runs
        std::string reason;
    };
    ASSERT_EQ(chdir(tmp.path.c_str()), 0);  // where "~/printout" would be
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);  // with no reader
    const Case cases[] = {
        {"|sh -c \"kill -9 $$\"", true, "\"sh -c \"kill -9 $$\"\" was ended by signal 9"},
        {tmp / "fifo", false, "cannot open \"" + tmp / "fifo" + "\": No such device or address"},
        {"|sh -c \"cat; echo no queue >&2; echo second >&2; exit 2\"", true,
         "\"sh -c \"cat; echo no queue >&2; echo second >&2; exit 2\"\" ended with exit code 2: "
         "no queue; second"},
        {"|head -c 1", true, "\"head -c 1\" ended before it had read the whole print"},
        {"|no-such-printer-command", false,
         "cannot start \"no-such-printer-command\": \"no-such-printer-command\" is not found on the search path"},
        {tmp / "missing/printout", false,
         "cannot open \"" + tmp / "missing/printout" + "\": No such file or directory"},
        {"~/printout", false,
         "cannot open \"~/printout\": No such file or directory (a quoted ~ is not your home folder)"},
        {"", false, "no printer: OCTAVO_PRINTER is set but empty"},
    };
    std::string block(256 * 1024, 'x');  // more than a pipe holds
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        printer_reset();
        printer_set_write_wait(200);
        use(c.setting);
        EXPECT_EQ(printer_status() == kPrinterReady, c.print);
        if (c.print) {
            printer_device_write(block.data(), block.size());
            printer_end_job();
        }
        EXPECT_EQ(printer_troubles(), std::vector<std::string>{c.reason});
    }
}

}  // namespace
