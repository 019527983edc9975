// Whole sessions of the program with X: the program runs swapped and the
// viewer comes back to the same page in the same colours with the book's
// header in memory byte for byte as it was (a colour scheme changed with
// Alt+C included), and a restore that fails ends the program at once.
#include "tests/support/session.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ems.h"
#include "platform/ports.h"
#include "tests/launcher/launch_fixture.h"
#include "tests/support/book_builder.h"
#include "tests/support/keys.h"

namespace {

class LaunchSession : public LaunchTest {
protected:
    void SetUp() override {
        LaunchTest::SetUp();
        ASSERT_TRUE(link_program("touch", p1 + "/touch"));
        std::string m = "@title Session\n@colours 2\n";
        for (int i = 1; i <= 30; ++i) m += "Line " + std::to_string(i) + "\n";
        m += "[X:touch made]Make a file\n";
        for (int i = 32; i <= 60; ++i) m += "Line " + std::to_string(i) + "\n";
        image = make_book(m);
    }

    // The whole program with `keys`; C: on the private folder, the working
    // directory current, and `configure` for the machine.
    int session(const std::vector<uint16_t>& keys, std::function<void()> configure = {}) {
        SessionOptions options;
        options.before_entry = [this, configure] {
            drive_configure('C', DriveConfig{c_root, kMediaFixedDisk, -1});
            EXPECT_EQ(chdir(work.c_str()), 0);
            if (configure) configure();
        };
        return run_viewer(*image, keys, options);
    }

    struct Screen {
        std::string text;
        std::vector<uint8_t> attrs;
        bool operator==(const Screen&) const = default;
    };

    static Screen screen() {
        Screen s{headless_dump(), {}};
        for (int row = 1; row <= 25; ++row)
            for (int col = 1; col <= 80; ++col) s.attrs.push_back(headless_attr(col, row));
        return s;
    }

    std::unique_ptr<BookImage> image;
};

TEST_F(LaunchSession, ReturnsToTheSamePageInTheSameColours) {
    const std::vector<uint16_t> to_page = {keys::PgDn, keys::AltC};
    EXPECT_EQ(session(to_page), kScriptExhausted);
    Screen before = screen();
    ASSERT_NE(before.text.find("Make a file"), std::string::npos);

    std::vector<uint16_t> with_run = to_page;
    with_run.insert(with_run.end(), {keys::ch('x'), keys::Space});
    EXPECT_EQ(session(with_run), kScriptExhausted);
    EXPECT_TRUE(host_exists(work + "/made"));
    EXPECT_TRUE(screen() == before) << headless_dump();
    EXPECT_FALSE(host_exists(c_root + "/ocswap1.$$$"));
}

TEST_F(LaunchSession, HeaderInMemoryByteIdenticalAfterTheSwappedRun) {
    const std::vector<uint16_t> alt_c = {keys::AltC, keys::AltC};
    const uint16_t q = keys::ch('q');
    for (bool disk : {false, true}) {
        auto configure = [disk] {
            if (disk) ems_configure(EmsConfig{false, 64, 0xD000, false, -1});
        };
        std::vector<uint16_t> keys = alt_c;
        keys.push_back(q);
        ASSERT_EQ(session(keys, configure), 0);
        BookImage expected = session_book();
        ASSERT_NE(expected.header.colour_scheme, image->header.colour_scheme);

        keys = alt_c;
        keys.insert(keys.end(), {keys::PgDn, keys::ch('X'), keys::Enter, q});
        ASSERT_EQ(session(keys, configure), 0);
        EXPECT_TRUE(host_exists(work + "/made"));
        EXPECT_EQ(std::memcmp(&session_book(), &expected, sizeof(BookImage)), 0) << (disk ? "disk" : "EMS");
        EXPECT_FALSE(host_exists(c_root + "/ocswap1.$$$"));
        unlink((work + "/made").c_str());
    }
}

TEST_F(LaunchSession, FailedRestoreEndsAtOnceWithNothingElseRun) {
    int code = session({keys::PgDn, keys::ch('x'), keys::Space, keys::ch('q')}, [] {
        ems_configure(EmsConfig{false, 64, 0xD000, false, -1});
        dos_memory_fail_resize(false, true);
    });
    EXPECT_EQ(code, 255);
    EXPECT_TRUE(host_exists(work + "/made"));           // the program ran
    EXPECT_EQ(headless_keys_left(), 2u);                // no key read after it
    EXPECT_EQ(pit_channel0_mode(), 2);                  // the timer's exit hook did not run
    EXPECT_TRUE(host_exists(c_root + "/ocswap1.$$$"));  // nor the swap module's
}

}  // namespace
