// Choosing the viewer for --target among those a binder carries.
#include <gtest/gtest.h>

#include <string>

#include "binder/targets.h"

namespace {

TEST(Targets, TheNamedViewerOrAnErrorThatNamesTheTarget) {
    // The third entry has an empty program: the cases show that it is refused as not built, with
    // unknown left false, and that it is left out of the carried list in the message.
    const CarriedViewer carried[] = {
        {"linux-x86_64", "x86-64 viewer"},
        {"linux-aarch64", "aarch64 viewer"},
        {"windows-x86_64", ""},  // named, but its viewer was not built
    };
    const struct {
        const char* target;
        const char* program;  // nullptr: refused
        bool unknown;
        const char* message;
    } cases[] = {
        {"linux-x86_64", "x86-64 viewer", false, ""},
        {"linux-aarch64", "aarch64 viewer", false, ""},
        {"windows-x86_64", nullptr, false,
         "this octavo-bind was built without the viewer for windows-x86_64 (it carries linux-x86_64, linux-aarch64)"},
        {"linux-arm64", nullptr, true,
         "unknown target \"linux-arm64\"; the targets are linux-x86_64, linux-aarch64, windows-x86_64"},
        {"", nullptr, true, "unknown target \"\"; the targets are linux-x86_64, linux-aarch64, windows-x86_64"},
    };
    for (const auto& c : cases) {
        bool unknown = false;
        std::string error;
        // Gives a pointer into carried or nullptr; on refusal, unknown tells a bad name from a
        // viewer that was not built.
        const CarriedViewer* viewer = choose_viewer(carried, std::size(carried), c.target, unknown, error);
        if (c.program != nullptr) {
            ASSERT_NE(viewer, nullptr) << c.target << ": " << error;
            EXPECT_EQ(viewer->program, c.program);
        } else {
            EXPECT_EQ(viewer, nullptr) << c.target;
            EXPECT_EQ(unknown, c.unknown) << c.target;
            EXPECT_EQ(error, c.message);
        }
    }
    // Only entries with a program are listed, in table order.
    EXPECT_EQ(carried_targets(carried, std::size(carried)), "linux-x86_64, linux-aarch64");
    bool unknown = false;
    std::string error;
    // With a count of zero, linux-x86_64 is still judged a known target, so the names come from
    // outside the array; with nothing carried, the message has no list in parentheses.
    EXPECT_EQ(choose_viewer(carried, 0, "linux-x86_64", unknown, error), nullptr);
    EXPECT_EQ(error, "this octavo-bind was built without the viewer for linux-x86_64");
}

}  // namespace
