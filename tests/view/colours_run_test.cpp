// Colour schemes and the colour number on the command line.
#include "view/colours.h"

#include <gtest/gtest.h>

#include <string>

#include "navigation/menu.h"
#include "platform/console.h"
#include "platform/palette.h"
#include "platform/ports.h"
#include "platform/video.h"
#include "tests/support/viewer_fixture.h"
#include "toolkit/region.h"

namespace {

struct Attrs {
    uint8_t text, highlight, status;
};

// Reads the three attribute globals that a colour scheme sets.
Attrs current() { return {text_attr, highlight_attr, status_attr}; }

void expect_attrs(Attrs a, Attrs b, const std::string& what) {
    EXPECT_EQ(a.text, b.text) << what;
    EXPECT_EQ(a.highlight, b.highlight) << what;
    EXPECT_EQ(a.status, b.status) << what;
}

// Session options that carry only the command-line arguments and the adapter.
SessionOptions with_args(std::vector<std::string> args, AdapterType adapter = AdapterType::vga) {
    SessionOptions o;
    o.args = std::move(args);
    o.adapter = adapter;
    return o;
}

TEST(ColourSchemes, SchemesAboveEighteenTakeEighteen) {
    apply_colour_scheme(0);
    expect_attrs(current(), {0x07, 0x0E, 0x70}, "0");
    apply_colour_scheme(7);
    expect_attrs(current(), {0x0E, 0x0F, 0x1F}, "7");
    apply_colour_scheme(15);
    expect_attrs(current(), {0x9F, 0x9E, 0x70}, "15");
    // Every scheme number from 18 upward gives scheme 18's attributes.
    for (int s : {18, 19, 200, 255}) {
        apply_colour_scheme(static_cast<ColourScheme>(s));
        expect_attrs(current(), {0x6E, 0x6F, 0x40}, std::to_string(s));
    }
}

// What the reader sees of an attribute on a terminal, with the blink
// control as the viewer left it: the colours as shown (reverse video
// swapped in) and the styles.
struct Seen {
    uint8_t fore, back;
    bool bold, underline, hidden;
    bool operator==(const Seen&) const = default;
};

Seen seen(uint8_t attr, bool mono_adapter, ColourDepth depth) {
    // palette_look is given the blink state the viewer left on the emulated video. Reverse video
    // is swapped into the colours, so attributes that look the same compare equal.
    CellLook l = palette_look(attr, video_blinking(), mono_adapter, depth);
    Seen s{l.fore, l.back, l.bold, l.underline, l.hidden};
    if (l.reverse) std::swap(s.fore, s.back);
    return s;
}

// Every scheme on an 8-colour and on a colourless terminal: each role shows
// its text, and the roles that meet on one screen look different.
TEST(ColourSchemes, EverySchemeReadsOnTerminalsWithFewColours) {
    struct Terminal {
        const char* name;
        ColourDepth depth;
        AdapterType adapter;
    } terminals[] = {
        {"8 colours", ColourDepth::colours8, AdapterType::vga},
        {"no colours", ColourDepth::mono, AdapterType::monochrome},
        {"no colours, colour adapter", ColourDepth::mono, AdapterType::vga},
    };
    for (const Terminal& t : terminals) {
        // The third terminal has no colours while the viewer runs on a colour adapter, so only the
        // terminal takes the colours away.
        const bool mda = t.adapter == AdapterType::monochrome;
        for (int scheme = 0; scheme <= 18; ++scheme) {
            // The book's scheme, so that the dialogs take their colour from it;
            // the monochrome adapter takes it from the command line.
            std::string number = std::to_string(scheme);
            ViewerRun run = start_viewer("@colours " + number + "\ntext\n", with_args({number}, t.adapter));
            ASSERT_EQ(run.code, kStartedUp);
            SCOPED_TRACE(testing::Message() << t.name << ", scheme " << scheme);
            uint8_t menu_style = 1;
            MenuColours menu = choose_menu_colours(is_colour_display(), menu_style);
            const struct {
                const char* role;
                uint8_t attr;
            } roles[] = {
                {"text", text_attr},         {"highlight", highlight_attr}, {"status", status_attr},
                {"dialog", dialog_attr},     {"find", find_attr},           {"menu", make_attr(menu.fore, menu.back)},
                {"menu bar", menu.bar_attr},
            };
            // Each role must be visible and must show different foreground and background colours.
            for (const auto& r : roles) {
                Seen s = seen(r.attr, mda, t.depth);
                EXPECT_FALSE(s.hidden) << r.role;
                EXPECT_NE(s.fore, s.back) << r.role;
            }
            auto look = [&](uint8_t attr) { return seen(attr, mda, t.depth); };
            // Roles that appear together on one screen must not look alike.
            EXPECT_NE(look(text_attr), look(highlight_attr));
            EXPECT_NE(look(text_attr), look(status_attr));
            EXPECT_NE(look(highlight_attr), look(status_attr));
            EXPECT_NE(look(dialog_attr), look(status_attr));
            EXPECT_NE(look(find_attr), look(text_attr));
            EXPECT_NE(look(find_attr), look(highlight_attr));
            EXPECT_NE(look(make_attr(menu.fore, menu.back)), look(menu.bar_attr));
        }
    }
}

TEST(InitColours, BookSchemeAndItsDialogColours) {
    for (int scheme = 0; scheme <= 18; ++scheme) {
        ViewerRun run = start_viewer("@colours " + std::to_string(scheme) + "\ntext\n");
        ASSERT_EQ(run.code, kStartedUp);
        Attrs from_book = current();
        // Applying the book's scheme directly must reproduce the attributes that start-up set.
        apply_colour_scheme(static_cast<ColourScheme>(scheme));
        expect_attrs(from_book, current(), "scheme " + std::to_string(scheme));
        // Dialogs use 0x0F for schemes 4 and 7 and 0x1F for the rest. The find attribute stays
        // 0x30 whatever the scheme.
        EXPECT_EQ(dialog_attr, scheme == 4 || scheme == 7 ? 0x0F : 0x1F) << scheme;
        EXPECT_EQ(find_attr, 0x30);
        // The first text row is drawn in the text attribute, and rows 1 and 25 in the status
        // attribute.
        EXPECT_EQ(headless_attr(1, 2), text_attr);
        EXPECT_EQ(headless_attr(1, 1), status_attr);
        EXPECT_EQ(headless_attr(1, 25), status_attr);
    }
}

TEST(InitColours, HeaderValueAboveEighteenShowsEighteen) {
    // The hook writes 40 into the bound header. Start-up shows scheme 18's colours but leaves the
    // header value at 40.
    ViewerRun run = start_viewer("text\n", {}, [](BookImage& image) { image.header.colour_scheme = 40; });
    ASSERT_EQ(run.code, kStartedUp);
    expect_attrs(current(), {0x6E, 0x6F, 0x40}, "header 40");
    EXPECT_EQ(run.image->header.colour_scheme, 40);
}

TEST(InitColours, AcceptedNumbersOverrideTheBook) {
    struct Case {
        std::vector<std::string> args;
        AdapterType adapter;
        Attrs attrs;
    } cases[] = {
        {{"7"}, AdapterType::vga, {0x0E, 0x0F, 0x1F}},
        {{"18"}, AdapterType::vga, {0x6E, 0x6F, 0x40}},
        {{"0"}, AdapterType::vga, {0x07, 0x0E, 0x70}},
        {{"0000007"}, AdapterType::vga, {0x07, 0x0E, 0x70}},  // cut to six characters
        {{"007"}, AdapterType::vga, {0x0E, 0x0F, 0x1F}},
        {{"7", "8"}, AdapterType::vga, {0x1F, 0x1E, 0x30}},  // two parameters: the book's scheme
        {{"abc", "x"}, AdapterType::vga, {0x1F, 0x1E, 0x30}},
        {{}, AdapterType::monochrome, {0x07, 0x0E, 0x70}},
        {{"7"}, AdapterType::monochrome, {0x0E, 0x0F, 0x1F}},
    };
    // "0000007" cut to six characters reads as 0. Two parameters, even unreadable ones, are
    // ignored, giving the book's scheme 12 (0x1F, 0x1E, 0x30). The monochrome adapter without an
    // argument gets scheme 0 instead of 12.
    for (const Case& c : cases) {
        std::string what = c.args.empty() ? "none" : c.args[0];
        // Every case binds scheme 12, so the expected attributes show whether the argument or the
        // book decided.
        ViewerRun run = start_viewer("@colours 12\ntext\n", with_args(c.args, c.adapter));
        ASSERT_EQ(run.code, kStartedUp) << what;
        expect_attrs(current(), c.attrs, what);
        // The command line changes only the colours shown, never the stored header.
        EXPECT_EQ(run.image->header.colour_scheme, 12) << what;
        EXPECT_EQ(headless_attr(1, 1), status_attr) << what;
    }
}

TEST(InitColours, MonochromeDialogAndFindColours) {
    ViewerRun run = start_viewer("@colours 12\ntext\n", with_args({}, AdapterType::monochrome));
    ASSERT_EQ(run.code, kStartedUp);
    // On the monochrome adapter, dialogs take 0x0F and the find marking takes 0x70.
    EXPECT_EQ(dialog_attr, 0x0F);
    EXPECT_EQ(find_attr, 0x70);
}

TEST(InitColours, RefusedNumberEndsWithTheMessageOnARestoredScreen) {
    // The refused arguments are numbers past 18, negatives, non-numbers, an empty argument,
    // trailing letters and an over-long number.
    for (std::string arg : {"19", "-1", "256", "abc", "", "1x", "999999"}) {
        for (AdapterType adapter : {AdapterType::vga, AdapterType::cga}) {
            ViewerRun run =
                start_viewer("@colours 12\ntext\n", with_args({arg}, adapter), [](BookImage&) { console_attr = 0x1E; });
            // A refused number ends the run with exit code 0.
            EXPECT_EQ(run.code, 0) << arg;
            // Row 1 is blank and the message starts on row 2; afterwards the console cursor stands
            // at row 3, column 1.
            EXPECT_EQ(headless_row(1), std::string(80, ' ')) << arg;
            EXPECT_EQ(screen_text(2, 1, 20), "Valid colours 0..18 ") << arg;
            EXPECT_EQ(headless_attr(1, 2), 0x1E) << arg;
            EXPECT_EQ(headless_attr(80, 25), 0x1E) << arg;
            EXPECT_EQ(console_where_row(), 3) << arg;
            EXPECT_EQ(console_where_column(), 1) << arg;
            // The cursor is shown again and blinking is restored. On the CGA the mode register
            // reads 0x29; on the VGA the blink flag is set.
            EXPECT_FALSE(video_cursor_hidden()) << arg;
            if (adapter == AdapterType::cga) {
                EXPECT_EQ(cga_mode_register(), 0x29) << arg;
            } else {
                EXPECT_TRUE(video_blinking()) << arg;
            }
        }
    }
}

}  // namespace
