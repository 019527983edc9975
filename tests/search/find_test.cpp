// Find and repeat: the section bounds, the scope a search covers, where the
// page turns and which cells are painted, repeats, the failure notices,
// progress and Esc; and the line test against the line decoder.
#include "search/find.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "search/dialogs.h"
#include "search/scan.h"
#include "tests/search/find_books.h"
#include "tests/support/book_builder.h"
#include "tests/support/command_view.h"
#include "tests/support/keys.h"
#include "toolkit/keys.h"
#include "view/colours.h"
#include "view/page.h"
#include "view/view_state.h"

namespace {

constexpr int R = 25;

// What the host saw while a command ran: the bottom row and the clock at
// every showing of the screen, and the row at the failure notice's pause.
// Its clock moves on by ms_per_key_test at every key test, as if the
// search worked that long between two polls, and by every delay.
struct Watch {
    std::vector<std::string> bottom_rows;
    std::vector<uint64_t> shown_ms;
    std::string row_at_pause;
    uint64_t paused_ms = 0;
    uint64_t clock_ms = 0;
    uint64_t ms_per_key_test = 50;
    int key_tests = 0;
    std::string first_polled_row;  // at the first key test of the search
};
Watch watch;
HostBackend watching_host;

void watch_present() {
    watch.bottom_rows.push_back(headless_row(R));
    watch.shown_ms.push_back(watch.clock_ms);
    headless_backend()->present();
}
void watch_delay(uint32_t ms) {
    watch.row_at_pause = headless_row(R);
    watch.paused_ms += ms;
    watch.clock_ms += ms;
    headless_backend()->delay_ms(ms);
}
void watch_pump_keys(int timeout_ms) {
    if (timeout_ms == 0) {
        if (watch.first_polled_row.empty() && headless_row(R).rfind(" Searching (", 0) == 0)
            watch.first_polled_row = headless_row(R);
        ++watch.key_tests;
        watch.clock_ms += watch.ms_per_key_test;
    }
    headless_backend()->pump_keys(timeout_ms);
}
uint64_t watch_clock() { return watch.clock_ms; }

// R as the key loop runs it.
void run_repeat() {
    repeat_mode = true;
    find_command();
    repeat_mode = false;
}

// Runs find_command (a repeat when `repeat`, as the key loop runs R) with
// the keys; true when it returned.
bool run_find(const std::vector<uint16_t>& keys, bool repeat = false, uint64_t ms_per_key_test = 50) {
    watch = Watch{};
    watch.ms_per_key_test = ms_per_key_test;
    watching_host = *headless_backend();
    watching_host.present = watch_present;
    watching_host.delay_ms = watch_delay;
    watching_host.pump_keys = watch_pump_keys;
    watching_host.clock_ms = watch_clock;
    host_use(&watching_host);
    bool returned = run_with_keys(keys, repeat ? run_repeat : find_command);
    host_use(headless_backend());
    return returned;
}

// The keys of a search for `text` answered with `answer` ('G', 'L', Enter).
std::vector<uint16_t> search_keys(const std::string& text, uint16_t answer = keys::Enter) {
    std::vector<uint16_t> k;
    for (char c : text) k.push_back(keys::ch(c));
    k.push_back(keys::Enter);
    k.push_back(answer);
    return k;
}

const std::string kGlobalFailed = "- Global search unsuccessful -";
const std::string kLocalFailed = "- Local search unsuccessful -";
const std::string kRepeatGlobalFailed = "- Repeat (global) search unsuccessful -";

bool notice_was(const std::string& message) { return watch.row_at_pause.find(message) != std::string::npos; }

// A book of sections: lines 1-3 before the first section; "One" at 4-8,
// "Two" at 9-13, "Three" at 14-18.
std::string sections_book() {
    std::string m = "@title Sections\nfront alpha\nfront beta\nfront gamma\n";
    const char* names[] = {"One", "Two", "Three"};
    for (int s = 0; s < 3; ++s) {
        m += std::string("@section ") + names[s] + "\n";
        for (int i = 1; i <= 5; ++i) m += std::string(names[s]) + " line " + std::to_string(i) + "\n";
    }
    return m;
}

// Makes the book's last line 40 tabs and "the" long, past what a line may
// hold, so that fetch_line cuts it at 255 blanks; the bytes after the last
// line of an area are free for it.
void lengthen_last_line(BookImage& b) {
    LineNumber n = b.header.line_count;
    uint8_t* p = b.areas[area_index(b.header, n)].bytes + b.header.line_offsets[n - 1];
    for (int i = 0; i < 40; ++i) p[i] = 0x09;
    p[40] = 't';
    p[41] = 'h';
    p[42] = 'e';
    p[43] = 0x0D;
}

TEST(SectionBounds, ForEveryPlaceOfTheTopLine) {
    CommandView view = open_command_view(sections_book());
    struct Case {
        LineNumber top, first, last;
    };
    const Case cases[] = {{1, 4, 8},  {3, 4, 8},   {4, 4, 8},    {8, 4, 8},
                          {9, 9, 13}, {13, 9, 13}, {14, 14, 18}, {18, 14, 18}};
    for (const Case& c : cases) {
        top_line = c.top;
        EXPECT_EQ(section_first_line(), c.first) << "top " << c.top;
        EXPECT_EQ(section_last_line(), c.last) << "top " << c.top;
    }
}

TEST(SectionBounds, OneSectionOrNone) {
    CommandView none = open_command_view(numbered_book(30));
    top_line = 12;
    EXPECT_EQ(section_first_line(), 1);
    EXPECT_EQ(section_last_line(), 30);
    CommandView one = open_command_view("@title T\nbefore\n@section Only\na\nb\nc\n");
    top_line = 1;
    EXPECT_EQ(section_first_line(), 2);
    EXPECT_EQ(section_last_line(), 4);
}

TEST(Find, AHitInTheFirstLineOfTheScopeIsFound) {
    CommandView view = open_command_view(numbered_book(100, {{1, "the needle is here"}}));
    top_line = 40;
    lines_above = 39;
    draw_page();
    ASSERT_TRUE(run_find(search_keys("needle", keys::ch('g'))));
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(lines_above, 0);
    EXPECT_EQ(last_hit_line, 2);
    EXPECT_EQ(painted(2), span(5, 10));
    EXPECT_EQ(scope_first, 1);
    EXPECT_EQ(scope_last, 100);
    EXPECT_TRUE(enter_repeats);
}

TEST(Find, ALocalSearchCoversTheSectionOfThePage) {
    CommandView view = open_command_view(sections_book());
    // Before the first section the page counts as section One.
    ASSERT_TRUE(run_find(search_keys("LINE 3", keys::ch('l'))));
    EXPECT_FALSE(search_global);
    EXPECT_EQ(scope_first, 4);
    EXPECT_EQ(scope_last, 8);
    EXPECT_EQ(last_hit_line, 7);
    EXPECT_EQ(painted(7), span(5, 10));  // "One line 3" on row 7

    // From section Two the search starts at its first line, not at the page.
    top_line = 12;
    lines_above = 11;
    ASSERT_TRUE(run_find(search_keys("line", keys::Enter)));  // Enter keeps local
    EXPECT_EQ(scope_first, 9);
    EXPECT_EQ(scope_last, 13);
    EXPECT_EQ(last_hit_line, 10);

    // Text only before the first section is not in section One.
    top_line = 1;
    lines_above = 0;
    ASSERT_TRUE(run_find(search_keys("front", keys::ch('l'))));
    EXPECT_TRUE(notice_was(kLocalFailed));
    EXPECT_EQ(watch.paused_ms, 1500u);
    EXPECT_EQ(last_hit_line, 10);  // unchanged
}

TEST(Find, TheHitStandsInTheEleventhTextRow) {
    struct Case {
        int line;
        LineNumber top;
        int row;
    };
    const Case cases[] = {{5, 1, 6}, {11, 1, 12}, {12, 2, 12}, {500, 490, 12}};
    for (const Case& c : cases) {
        CommandView view = open_command_view(numbered_book(600, {{c.line, "a marker word"}}));
        ASSERT_TRUE(run_find(search_keys("marker")));
        EXPECT_EQ(top_line, c.top) << c.line;
        EXPECT_EQ(lines_above, c.top - 1) << c.line;
        EXPECT_EQ(painted(c.row), span(3, 8)) << c.line;
        for (int row = 2; row < R; ++row) {
            if (row != c.row) {
                EXPECT_TRUE(painted(row).empty()) << c.line << " row " << row;
            }
        }
        EXPECT_NE(headless_row(R).find("<Q>uit"), std::string::npos);
    }
}

TEST(Find, RepeatsFindTheNextLineAndFailAfterTheLast) {
    CommandView view = open_command_view(numbered_book(40, {{7, "word"}, {20, "word word"}, {40, "last word"}}));
    ASSERT_TRUE(run_find(search_keys("word")));
    EXPECT_EQ(last_hit_line, 8);
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 21);  // the next line, not the second word of 20
    EXPECT_EQ(painted(12), span(1, 4));
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 41);
    EXPECT_EQ(top_line, 30);
    EXPECT_EQ(painted(12), span(6, 9));

    ASSERT_TRUE(run_find({}, true));
    EXPECT_TRUE(notice_was(kRepeatGlobalFailed));
    EXPECT_EQ(top_line, 30);
    EXPECT_EQ(last_hit_line, 41);
}

TEST(Find, ARepeatBeforeAnyHitStartsAtTheScope) {
    CommandView view = open_command_view(numbered_book(40, {{3, "alpha"}, {30, "beta"}}));
    ASSERT_TRUE(run_find(search_keys("gamma")));
    EXPECT_TRUE(notice_was(kGlobalFailed));
    find_text = make_pstring<80>("alpha");  // a repeat now finds line 3
    search_key = make_pstring<80>("ALPHA");
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 4);
}

TEST(Find, CancellingTheTextOrTheQuestion) {
    CommandView view = open_command_view(numbered_book(40, {{30, "target"}}));
    ASSERT_TRUE(run_find({keys::ch('x'), keys::Esc}));
    EXPECT_FALSE(enter_repeats);
    EXPECT_TRUE(find_text.empty());
    EXPECT_EQ(top_line, 1);

    ASSERT_TRUE(run_find(search_keys("target", keys::Esc)));
    EXPECT_EQ(find_text.str(), "target");
    EXPECT_EQ(search_key.str(), "TARGET");
    EXPECT_TRUE(enter_repeats);
    EXPECT_EQ(scope_last, 40);  // the scope is set even so
    EXPECT_EQ(top_line, 1);     // but nothing was searched
    EXPECT_EQ(last_hit_line, 0);
    EXPECT_EQ(watch.paused_ms, 0u);
    EXPECT_NE(headless_row(R).find("<Q>uit"), std::string::npos);
}

TEST(Find, CaseIsFoldedForAToZOnly) {
    CommandView view = open_command_view(numbered_book(
        30, {{4, "x[ MIXED case"}, {8, "Mixed CASE"}, {12, "x{{ found"}, {16, "CAF\u00c9"}, {20, "caf\u00e9"}}));
    ASSERT_TRUE(run_find(search_keys("mixed case")));
    EXPECT_EQ(last_hit_line, 5);
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 9);
    ASSERT_TRUE(run_find(search_keys("X{")));  // "{" is not a lower-case "["
    EXPECT_EQ(last_hit_line, 13);
    // "\x82" (e acute) is not folded to "\x90" (E acute)
    find_text = make_pstring<80>("caf\x82");
    search_key = upper_string(find_text);
    EXPECT_EQ(search_key.str(), "CAF\x82");
    last_hit_line = 1;
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 21);
}

TEST(Find, AttributeSwitchesInsideAWordDoNotHideIt) {
    CommandView view = open_command_view(numbered_book(20, {{6, "an {b}imp{/b}or{u}tant{/u} word"}}));
    ASSERT_TRUE(run_find(search_keys("important")));
    EXPECT_EQ(last_hit_line, 7);
    EXPECT_EQ(painted(7), span(4, 12));
    EXPECT_EQ(headless_row(7).substr(3, 9), "important");
}

TEST(Find, ATildeIsPartOfTheSearchedText) {
    CommandView view = open_command_view(numbered_book(20, {{6, "see ab~cd here"}}));
    ASSERT_TRUE(run_find(search_keys("abcd")));
    EXPECT_TRUE(notice_was(kGlobalFailed));
    // The text entry takes no "~", but a text that holds one finds the line.
    ASSERT_TRUE(run_find(search_keys("ab~cd")));
    EXPECT_EQ(find_text.str(), "abcd");
    find_text = make_pstring<80>("ab~cd");
    search_key = make_pstring<80>("AB~CD");
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 7);
    EXPECT_EQ(headless_row(7).substr(4, 4), "abcd");
    EXPECT_EQ(painted(7), span(5, 8));  // the four shown characters, no more
}

TEST(Find, AnEmptyTextSearchesTheWholeScopeAndFails) {
    CommandView view = open_command_view(numbered_book(200));
    ASSERT_TRUE(run_find({keys::Enter, keys::Enter}));
    EXPECT_TRUE(find_text.empty());
    EXPECT_TRUE(notice_was(kGlobalFailed));
    EXPECT_EQ(top_line, 1);
    EXPECT_EQ(last_hit_line, 0);
}

TEST(Find, PaintedCellsLineUpWithHiddenPrefixesAndTheMargin) {
    CommandView view = open_command_view(numbered_book(30,
                                                       {{3, "-C-Screen only needle"},
                                                        {6, "[X:  prog.exe arg]Run the needle program"},
                                                        {9, "[X:needle.exe]Other text"},
                                                        {12, "[X:needle.exe]needle shown"}},
                                                       "@margin 2\n"));
    ASSERT_TRUE(run_find(search_keys("needle")));
    EXPECT_EQ(last_hit_line, 4);
    EXPECT_EQ(headless_row(4).substr(14, 6), "needle");
    EXPECT_EQ(painted(4), span(15, 20));
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 7);
    EXPECT_EQ(headless_row(7).substr(10, 6), "needle");
    EXPECT_EQ(painted(7), span(11, 16));
    // The match inside line 9's hidden program name is passed over; line
    // 12 holds one there too, and the shown one after it is found.
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 13);
    EXPECT_EQ(headless_row(12).substr(2, 6), "needle");
    EXPECT_EQ(painted(12), span(3, 8));
    EXPECT_EQ(h_offset, 0);
}

TEST(Find, MatchesOnlyInAHiddenPrefixAreNotFound) {
    // Each row: the line, the text looked for, whether it is found.
    struct Case {
        const char* line;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"[X:echo Hello world]Greeting", "hello", false},
        {"[X:echo Hello world]Greeting", "world]", false},
        {"[X:echo Hello world]Greeting", "]greet", true},  // reaches into the shown text
        {"-C-screen only", "-C-", false},
        {"-C-screen only", "-screen", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " / " + c.text);
        CommandView view = open_command_view(numbered_book(20, {{5, c.line}}));
        ASSERT_TRUE(run_find(search_keys(c.text)));
        EXPECT_EQ(last_hit_line, c.found ? 6 : 0);
        EXPECT_EQ(notice_was(kGlobalFailed), !c.found);
    }
}

TEST(Find, TheViewShiftsSidewaysJustEnoughForTheHitToShow) {
    const std::string dots(80, '.');
    CommandView view = open_command_view(numbered_book(
        30, {{5, "abcdefghij needle"}, {8, "start " + dots + " farword"}, {9, "early " + dots + " middle" + dots}}));
    // Shifted by 8, "defghij" starts in the hidden columns: the shift drops
    // to 2, which shows "d" in column 2, just after the marker.
    h_offset = 8;
    draw_page();
    ASSERT_TRUE(run_find(search_keys("defghij")));
    EXPECT_EQ(last_hit_line, 6);
    EXPECT_EQ(h_offset, 2);
    EXPECT_EQ(headless_char(1, 6), 0xAE);
    EXPECT_EQ(headless_row(6).substr(1, 7), "defghij");
    EXPECT_EQ(painted(6), span(2, 8));
    // Already in view: the shift stays.
    ASSERT_TRUE(run_find(search_keys("needle")));
    EXPECT_EQ(h_offset, 2);
    EXPECT_EQ(painted(6), span(10, 15));
    // "farword" ends its line in columns 88 to 94: a shift of 14 puts it in
    // 74 to 80, and no marker covers column 80 since nothing follows.
    h_offset = 0;
    ASSERT_TRUE(run_find(search_keys("farword")));
    EXPECT_EQ(last_hit_line, 9);
    EXPECT_EQ(h_offset, 14);
    EXPECT_EQ(headless_row(9).substr(73, 7), "farword");
    EXPECT_EQ(painted(9), span(74, 80));
    // "middle" in 88 to 93 with more after it: column 80 holds the marker,
    // so the shift is 14 and the match stands in 74 to 79.
    h_offset = 0;
    ASSERT_TRUE(run_find(search_keys("middle")));
    EXPECT_EQ(last_hit_line, 10);
    EXPECT_EQ(h_offset, 14);
    EXPECT_EQ(headless_row(10).substr(73, 7), "middle\xAF");
    EXPECT_EQ(painted(10), span(74, 79));
}

TEST(Find, ProgressEveryEightiethLine) {
    CommandView view = open_command_view(numbered_book(1000));
    ASSERT_TRUE(run_find(search_keys("absent")));
    std::vector<std::string> shown;
    for (const std::string& row : watch.bottom_rows)
        if (row.rfind(" Searching (", 0) == 0) shown.push_back(row.substr(0, 18));
    ASSERT_FALSE(shown.empty());
    // lines 80, 160, ..., 960: (L - 1) / 1000, rounded
    std::vector<std::string> expected = {" Searching (    ) "};
    for (int l = 80; l <= 960; l += 80) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " Searching (%3d%%) ", (l - 1 + 5) / 10);
        expected.push_back(buf);
    }
    // The first poll finds the row as the search wrote it. With 50 ms
    // between polls the host shows the row at every poll from the second
    // on (the first comes right after the last key of the question), so
    // each percentage appears at the next poll and the last one at the
    // failure notice.
    EXPECT_EQ(watch.first_polled_row.substr(0, 18), expected.front());
    shown.push_back(watch.row_at_pause.substr(0, 18));
    std::vector<std::string> distinct;
    for (const std::string& s : shown)
        if (distinct.empty() || distinct.back() != s) distinct.push_back(s);
    EXPECT_EQ(distinct.front(), expected[1]);
    EXPECT_NE(std::find(distinct.begin(), distinct.end(), expected[1]), distinct.end());
    EXPECT_NE(std::find(distinct.begin(), distinct.end(), expected[6]), distinct.end());
    EXPECT_EQ(watch.row_at_pause.find("Searching"), std::string::npos);  // the notice clears the row
}

TEST(Find, TheProgressIsShownAtMostEvery50Ms) {
    CommandView view = open_command_view(numbered_book(2000));
    // 20 ms between the 24 polls: the screen is shown at every third poll
    // or so, not at each, and the failure notice is shown at once.
    ASSERT_TRUE(run_find(search_keys("absent"), false, 20));
    ASSERT_EQ(watch.bottom_rows.size(), watch.shown_ms.size());
    std::vector<uint64_t> searching;
    for (std::size_t i = 0; i < watch.bottom_rows.size(); ++i)
        if (watch.bottom_rows[i].rfind(" Searching (", 0) == 0) searching.push_back(watch.shown_ms[i]);
    EXPECT_GE(watch.key_tests, 24);
    EXPECT_GE(searching.size(), 2u);  // the progress still shows
    EXPECT_LE(searching.size(), static_cast<std::size_t>(watch.key_tests * 20 / 50 + 1));
    for (std::size_t i = 1; i < searching.size(); ++i) EXPECT_GE(searching[i] - searching[i - 1], 50u);
    ASSERT_FALSE(watch.bottom_rows.empty());
    EXPECT_NE(watch.bottom_rows.back().find(kGlobalFailed), std::string::npos);
}

TEST(Find, EscStopsTheSearchAndOtherKeysAreThrownAway) {
    CommandView view = open_command_view(numbered_book(1000, {{900, "far away"}}));
    top_line = 50;
    lines_above = 49;
    draw_page();
    find_text = make_pstring<80>("far");
    search_key = make_pstring<80>("FAR");
    scope_first = 1;
    scope_last = 1000;

    headless_type_ahead({keys::Esc});
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(top_line, 50);
    EXPECT_EQ(last_hit_line, 0);
    EXPECT_EQ(watch.paused_ms, 0u);
    EXPECT_NE(headless_row(R).find("<Q>uit"), std::string::npos);
    EXPECT_EQ(headless_row(2).substr(0, 7), "Line 50");

    headless_type_ahead({keys::ch('x'), keys::F1});
    ASSERT_TRUE(run_find({}, true));
    EXPECT_EQ(last_hit_line, 901);
    EXPECT_FALSE(key_waiting());
}

// A match that only the part of a line past 255 characters holds is not a
// hit: fetch_line cuts it off.
TEST(Find, NothingPastTheCutOfALongLine) {
    CommandView view = open_command_view(numbered_book(9), AdapterType::vga, 25, lengthen_last_line);
    ASSERT_TRUE(run_find(search_keys("the")));
    EXPECT_TRUE(notice_was(kGlobalFailed));
    EXPECT_EQ(last_hit_line, 0);
    for (int row = 2; row < R; ++row) EXPECT_TRUE(painted(row).empty()) << row;
}

// The line test gives the text fetch_line gives, in capitals, for every
// kind of line: encoded, plain-marked, tabs, attribute switches, "~", form
// feeds, byte 255, and a line cut at 255 characters.
TEST(LineScan, AgreesWithTheLineDecoder) {
    std::string prose;
    for (int i = 0; i < 30; ++i)
        prose += "the quick brown fox jumps over the lazy dog and the other thing " + std::to_string(i) + "\n";
    const std::string book_text = "@title Scan\n" + prose +
                                  "tab\there {b}bold{/b} ~tilde~ {ff}feed {xFF}\n"
                                  "\u00e9t\u00e9 CAF\u00c9 na\u00efve\n"
                                  "\n"
                                  "-C-screen only\n"
                                  "[X:prog.exe]program line\n" +
                                  std::string(250, 'z') + "\nlast\n";
    for (const char* encode : {"@encode on\n", "@encode off\n"}) {
        std::string m = book_text;
        m.insert(m.find('\n') + 1, encode);
        CommandView view = open_command_view(m, AdapterType::vga, 25, lengthen_last_line);
        scan_prepare("THE");
        ASSERT_EQ(fetch_line(line_count, false).length, 255);
        LineNumber first_holding = 0;
        for (LineNumber line = 1; line <= line_count + 1; ++line) {
            String255 expected = upper_string(fetch_line(line, false));
            EXPECT_EQ(scan_line_text(line).str(), expected.str()) << encode << " line " << line;
            bool holds = expected.view().find("THE") != std::string_view::npos;
            LineNumber named = scan_lines(line, line);
            // A line cut at 255 characters may be named for what lies past the cut.
            if (expected.length < 255 || named == 0) {
                EXPECT_EQ(named, holds ? line : 0) << encode << " line " << line;
            }
            if (holds && first_holding == 0) first_holding = line;
        }
        EXPECT_EQ(scan_lines(1, line_count), first_holding);
        // Runs from every line: the first line that holds the key, or the
        // cut last line for what lies past its cut.
        std::vector<bool> holds_at(line_count + 2, false);
        for (LineNumber line = 1; line <= line_count; ++line)
            holds_at[line] = upper_string(fetch_line(line, false)).view().find("THE") != std::string_view::npos;
        bool plain_marked = false;
        for (LineNumber start = 1; start <= line_count; ++start) {
            LineNumber expected = 0;
            for (LineNumber line = start; line <= line_count && expected == 0; ++line)
                if (holds_at[line]) expected = line;
            LineNumber named = scan_lines(start, line_count);
            EXPECT_TRUE(named == expected || (expected == 0 && named == line_count)) << encode << " from " << start;
            select_area(start);
            plain_marked = plain_marked || current_area[book->header.line_offsets[start - 1]] == kPlainMarker;
        }
        EXPECT_EQ(plain_marked, book->header.encoded != 0) << "a run crosses a plain-marked line";
        scan_prepare("");
        EXPECT_EQ(scan_lines(1, 10), 0);
    }
}

// Every piece of every line, of every length up to 12, is found in the
// first line that holds it, wherever it stands in the run.
TEST(LineScan, EveryPieceIsFoundInItsFirstLine) {
    const std::vector<std::string> lines = {"abcdefghijklmnopqrstuvwxyz0123456789",
                                            "a",
                                            "aaaaaaaaab",
                                            "zz top",
                                            "The quick brown fox",
                                            "",
                                            "0123456789abcdef",
                                            "xyzzy"};
    std::string m = "@title Pieces\n";
    for (const std::string& l : lines) m += l + "\n";
    CommandView view = open_command_view(m);
    const LineNumber n = static_cast<LineNumber>(lines.size());
    for (const std::string& l : lines) {
        for (std::size_t start = 0; start < l.size(); ++start) {
            for (std::size_t len = 1; len <= 12 && start + len <= l.size(); ++len) {
                std::string key = upper_string(make_pstring<80>(l.substr(start, len))).str();
                LineNumber expected = 0;
                for (LineNumber k = 1; k <= n && expected == 0; ++k)
                    if (upper_string(make_pstring<80>(lines[k - 1])).view().find(key) != std::string_view::npos)
                        expected = k;
                scan_prepare(key);
                ASSERT_EQ(scan_lines(1, n), expected) << key;
            }
        }
    }
}

// A match never runs from the end of one line into the next, whatever
// byte the key holds.
TEST(LineScan, NoMatchAcrossLines) {
    CommandView view = open_command_view(numbered_book(20, {{4, "ends with foo"}, {5, "bar begins this"}}));
    for (std::string key : {"FOOBAR", "FOO BAR", "FOO\rBAR", "FOO\nBAR", "O\rB"}) {
        scan_prepare(key);
        EXPECT_EQ(scan_lines(1, 20), 0) << key;
    }
    scan_prepare("FOO");
    EXPECT_EQ(scan_lines(1, 20), 4);
    EXPECT_EQ(scan_lines(5, 20), 0);
}

}  // namespace
