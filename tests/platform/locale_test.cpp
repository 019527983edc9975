// Telling a UTF-8 locale from the environment's locale names, as POSIX
// ranks them: LC_ALL over LC_CTYPE over LANG, an empty one not counting.
#include <gtest/gtest.h>

#include "platform/display_settings.h"

namespace {

TEST(Locale, Utf8ByTheNameThatCounts) {
    const struct {
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        bool utf8;
    } cases[] = {
        {nullptr, nullptr, "C.UTF-8", true},
        {nullptr, nullptr, "en_GB.utf8", true},
        {nullptr, nullptr, "de_DE.Utf-8@euro", true},
        {nullptr, nullptr, "C", false},
        {nullptr, nullptr, "POSIX", false},
        {nullptr, nullptr, "fr_FR.ISO-8859-1", false},
        {nullptr, nullptr, "ja_JP.eucJP", false},
        {nullptr, nullptr, "en_US.UTF-16", false},
        {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "en_US.UTF-8", false},  // LC_ALL first
        {nullptr, "C", "en_US.UTF-8", false},  // then LC_CTYPE
        {"", "", "en_US.UTF-8", true},         // an empty one does not count
        {nullptr, "en_US.UTF-8", "C", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(locale_is_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_ctype ? c.lc_ctype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

}  // namespace
