// The spooled printer's jobs, driven through a fake spooler that records
// what it was asked: one raw job per print with the print's bytes, the
// printer closed after each job, and the reasons for a printer that does
// not exist, a job refused and bytes not taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/spooler/spooler.h"

namespace {

// One record per accepted start_doc. The page counters and the ended and aborted flags let a test
// check that each job had exactly one page and was either finished or abandoned.
struct Job {
    std::string printer;
    std::string document;
    std::string datatype;
    std::string bytes;
    int pages_started = 0;
    int pages_ended = 0;
    bool ended = false;
    bool aborted = false;
};

// Knobs a test sets before printing, and counters the fake calls bump. Only names in `printers`
// can be opened, and `open_name` is remembered so that start_doc can stamp the job with the
// printer it was opened on.
struct FakeSpooler {
    std::vector<std::string> printers{"Office Laser"};
    bool refuse_doc = false;
    std::size_t write_limit = 0;  // bytes taken per write; 0: all
    bool refuse_write = false;
    std::vector<Job> jobs;
    int opened = 0;
    int closed = 0;
    std::string open_name;
};

// Reset to a fresh value in SetUp and per case. Only the address of `fake_handle` is used, as the
// handle open_printer hands out.
FakeSpooler fake;
char fake_handle;

// Exact, case-sensitive match against the list. The reason given on failure is the spooler's own
// wording, which the code under test prefixes with the printer name.
bool open_printer(const std::string& name, SpoolerPrinter& printer, std::string& reason) {
    for (const std::string& p : fake.printers)
        if (p == name) {
            ++fake.opened;
            fake.open_name = name;
            printer = &fake_handle;
            return true;
        }
    reason = "The printer name is invalid";
    return false;
}

bool start_doc(SpoolerPrinter, const std::string& document, const std::string& datatype, std::string& reason) {
    if (fake.refuse_doc) {
        reason = "The printer is out of paper";
        return false;
    }
    // Only start_doc adds a job. start_page, write, end_page, end_doc and abort_doc all act on
    // jobs.back(), so they rely on a successful start_doc having come first.
    fake.jobs.push_back(Job{fake.open_name, document, datatype, "", 0, 0, false, false});
    return true;
}

bool start_page(SpoolerPrinter, std::string&) {
    ++fake.jobs.back().pages_started;
    return true;
}

bool write(SpoolerPrinter, const void* bytes, std::size_t count, std::size_t& written, std::string& reason) {
    if (fake.refuse_write) {
        reason = "The printer is not connected";
        return false;
    }
    // The clamp forces the caller to loop on short writes. With a limit of 3, 16 bytes take six
    // calls: five of 3 bytes and a final 1.
    written = fake.write_limit != 0 && count > fake.write_limit ? fake.write_limit : count;
    fake.jobs.back().bytes.append(static_cast<const char*>(bytes), written);
    return true;
}

bool end_page(SpoolerPrinter, std::string&) {
    ++fake.jobs.back().pages_ended;
    return true;
}

bool end_doc(SpoolerPrinter, std::string&) {
    fake.jobs.back().ended = true;
    return true;
}

bool abort_doc(SpoolerPrinter) {
    fake.jobs.back().aborted = true;
    return true;
}

void close_printer(SpoolerPrinter) { ++fake.closed; }

// Aggregate initialisation is positional, so this order has to match the member order of
// SpoolerCalls.
const SpoolerCalls kFakeCalls = {open_printer, start_doc, start_page, write, end_page, end_doc, abort_doc, close_printer};

class SpoolerTest : public ::testing::Test {
protected:
    // The fake is cleared before spooler_select so that open and close counts start from zero.
    // "Octavo" is the document name every recorded job must carry.
    void SetUp() override {
        fake = FakeSpooler{};
        spooler_select(&kFakeCalls, "Office Laser", "Octavo");
    }
    // Closing here also abandons any job a test left open, as the cancelled-print test relies on.
    void TearDown() override { spooler_close(); }

    // One print as the viewer makes it: the status asked, the bytes
    // written in pieces, the print ended.
    void print(const std::vector<std::string>& pieces) {
        std::string reason;
        ASSERT_TRUE(spooler_ready(reason)) << reason;
        for (const std::string& piece : pieces) ASSERT_TRUE(spooler_write(piece.data(), piece.size(), reason)) << reason;
        ASSERT_TRUE(spooler_end_job(reason)) << reason;
    }
};

TEST_F(SpoolerTest, EachPrintIsOneRawJobWithItsBytesUnchanged) {
    // The explicit lengths keep control bytes and the leading NUL of the second print, which a
    // plain C string would cut short.
    const std::string first("\x1B" "E\x1B&l66P1.\r\n\r\nA line\x0C", 20);
    const std::string second("\x00\xFF\x1B@ page two\r\n\x0C", 17);
    // Splitting the first print into two writes checks that pieces of one print join into a single
    // job.
    print({first.substr(0, 7), first.substr(7)});
    print({second});
    ASSERT_EQ(fake.jobs.size(), 2u);
    const std::string expected[] = {first, second};
    for (std::size_t i = 0; i < 2; ++i) {
        const Job& job = fake.jobs[i];
        EXPECT_EQ(job.printer, "Office Laser");
        EXPECT_EQ(job.document, "Octavo");
        EXPECT_EQ(job.datatype, "RAW");
        EXPECT_EQ(job.bytes, expected[i]);
        EXPECT_EQ(job.pages_started, 1);
        EXPECT_EQ(job.pages_ended, 1);
        EXPECT_TRUE(job.ended);
        EXPECT_FALSE(job.aborted);
    }
    // Two opens and two closes for two prints show the printer is opened per job and closed when
    // that job ends.
    EXPECT_EQ(fake.opened, 2);
    EXPECT_EQ(fake.closed, 2);
}

// No spooler_ready call comes first here, so the write itself has to open the printer and start
// the job.
TEST_F(SpoolerTest, ShortWritesAreContinuedAndAJobStartsAtItsFirstByteWithoutAStatus) {
    fake.write_limit = 3;
    std::string reason;
    const std::string bytes = "0123456789abcdef";
    ASSERT_TRUE(spooler_write(bytes.data(), bytes.size(), reason)) << reason;
    ASSERT_TRUE(spooler_end_job(reason)) << reason;
    ASSERT_EQ(fake.jobs.size(), 1u);
    EXPECT_EQ(fake.jobs[0].bytes, bytes);
    EXPECT_TRUE(fake.jobs[0].ended);
}

// A second ready call reuses the job the first one started. Closing before any byte still leaves
// the started job on record, but aborted rather than ended.
TEST_F(SpoolerTest, APrintCancelledBeforeItsFirstByteLeavesNoJob) {
    std::string reason;
    ASSERT_TRUE(spooler_ready(reason));
    ASSERT_TRUE(spooler_ready(reason));  // asked again: the same job
    spooler_close();
    ASSERT_EQ(fake.jobs.size(), 1u);
    EXPECT_TRUE(fake.jobs[0].aborted);
    EXPECT_FALSE(fake.jobs[0].ended);
    EXPECT_EQ(fake.opened, 1);
    EXPECT_EQ(fake.closed, 1);
}

TEST_F(SpoolerTest, TroubleIsNotReadyWithTheReasonAndLeavesNothingOpen) {
    struct Case {
        const char* what;
        const char* printer;
        bool refuse_doc;
        const char* reason;
    };
    const Case cases[] = {
        {"no such printer", "Basement", false, "cannot open the printer \"Basement\": The printer name is invalid"},
        {"job refused", "Office Laser", true,
         "the spooler refused a print on \"Office Laser\": The printer is out of paper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh fake and selects again, so the counts checked below belong
        // to that case alone.
        fake = FakeSpooler{};
        fake.refuse_doc = c.refuse_doc;
        spooler_select(&kFakeCalls, c.printer, "Octavo");
        std::string reason;
        EXPECT_FALSE(spooler_ready(reason));
        EXPECT_EQ(reason, c.reason);
        // Once ready has failed, a write fails as well, rather than reaching the spooler.
        EXPECT_FALSE(spooler_write("x", 1, reason));
        EXPECT_TRUE(fake.jobs.empty());
        // For an unknown printer both counts stay 0. When the job is refused, the printer was
        // opened and must be closed again.
        EXPECT_EQ(fake.opened, fake.closed);
    }
}

// After a refused write the bytes already taken ("ab") stay in the job, and ending the print still
// ends it and closes the printer.
TEST_F(SpoolerTest, BytesTheSpoolerDoesNotTakeAreReportedAndTheJobStillEnds) {
    std::string reason;
    ASSERT_TRUE(spooler_ready(reason));
    ASSERT_TRUE(spooler_write("ab", 2, reason));
    fake.refuse_write = true;
    EXPECT_FALSE(spooler_write("cd", 2, reason));
    EXPECT_EQ(reason, "the bytes were lost on \"Office Laser\": The printer is not connected");
    EXPECT_TRUE(spooler_end_job(reason));
    ASSERT_EQ(fake.jobs.size(), 1u);
    EXPECT_EQ(fake.jobs[0].bytes, "ab");
    EXPECT_TRUE(fake.jobs[0].ended);
    EXPECT_EQ(fake.closed, 1);
}

}  // namespace
