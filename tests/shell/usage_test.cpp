// A book's answers to --help and --version, and the command lines that
// are the colour number's instead.
#include "shell/usage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/support/book_builder.h"

namespace {

// Each answer builds a book, makes it the image in use, sets the command line and asks
// usage_answer with the fixed name guide and version 9.8.7.
class Usage : public testing::Test {
protected:
    std::string answer_for(std::vector<std::string> params,
                           const char* manuscript = "@title Caf\xC3\xA9 Guide\nText\n") {
        image = make_book(manuscript);
        image_use(image.get());
        runtime_set_args(params);
        return usage_answer("guide", "9.8.7");
    }

    // The next test finds the program's own book and no parameters.
    void TearDown() override {
        runtime_set_args(std::vector<std::string>{});
        // Clearing the parameters and calling image_init undoes answer_for's changes to the image
        // in use and the command line.
        image_init();
    }

    std::unique_ptr<BookImage> image;
};

TEST_F(Usage, HelpNamesTheTitleTheColoursAndTheKeys) {
    std::string help = answer_for({"--help"});
    // The first help line is the title's bytes unchanged, UTF-8 included, followed by the fixed
    // tail.
    EXPECT_EQ(help.substr(0, help.find('\n')), "Caf\xC3\xA9 Guide: an Octavo book");
    EXPECT_NE(help.find("usage: guide [COLOUR]"), std::string::npos) << help;
    EXPECT_NE(help.find("0..18"), std::string::npos) << help;
    EXPECT_NE(help.find("T to file; P print;"), std::string::npos) << help;
    EXPECT_NE(help.find("Q quit."), std::string::npos) << help;
}

TEST_F(Usage, HelpListsOnlyTheOutputsTheBookAllows) {
    // The output line trims the key help: print drops "T to file", and none drops both outputs.
    std::string help = answer_for({"--help"}, "@title Guide\n@output print\nText\n");
    EXPECT_EQ(help.find("T to file"), std::string::npos) << help;
    EXPECT_NE(help.find("P print"), std::string::npos) << help;
    help = answer_for({"--help"}, "@title Guide\n@output none\nText\n");
    EXPECT_EQ(help.find("T to file"), std::string::npos) << help;
    EXPECT_EQ(help.find("P print"), std::string::npos) << help;
}

TEST_F(Usage, VersionNamesTheProgramAndOctavo) { EXPECT_EQ(answer_for({"--version"}), "guide (Octavo) 9.8.7\n"); }

// Everything else is left to the colour number: a second parameter, other
// spellings, numbers.
TEST_F(Usage, OtherCommandLinesGetNoAnswer) {
    // Only one parameter spelled exactly --help or --version gets an answer. Upper case, short
    // forms, extra characters, a trailing space or a second parameter all give the empty string.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"7"}, {"-h"}, {"--HELP"}, {"--helpx"}, {"--version "}, {"--help", "7"}, {"--version", "--help"},
    };
    for (const auto& params : cases) {
        std::string joined;
        for (const std::string& p : params) joined += "[" + p + "]";
        EXPECT_EQ(answer_for(params), "") << joined;
    }
}

}  // namespace
