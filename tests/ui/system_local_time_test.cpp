// Local date and time texts: which locale the user's environment names, and the moments shown
// in it within the range the shell formats.

#include "ui/system/local_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace calvera::ui {
namespace {

TEST(LocalTime, TheFirstPreferredLocaleLosesItsCharacterSetAndModifier)
{
    struct Case {
        PreferredLocales env;
        std::string name;
    };
    const Case cases[] = {
        {{std::nullopt, std::nullopt, std::nullopt, "ar"}, "ar"},
        {{std::nullopt, std::nullopt, std::nullopt, "fr_FR.UTF-8"}, "fr_FR"},
        {{"ar-SA:en_US", "de_DE.UTF-8", std::nullopt, "fr_FR"}, "ar_SA"},
        {{std::nullopt, "de_DE.ISO-8859-1@euro", "en_GB", "fr_FR"}, "de_DE"},
        {{std::nullopt, std::nullopt, "en_GB@latin", "fr_FR"}, "en_GB"},
        // An empty list or variable names nothing and the next one is asked.
        {{"", "", std::nullopt, "it_IT.UTF-8"}, "it_IT"},
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(preferred_locale_name(c.env), c.name);
    }
}

// The POSIX forms in UTC, for names no system knows and for "de", which the shell does not widen
// to a region; out of the range the shell formats, no text.
TEST(LocalTime, MomentsShowInThePosixFormsWithinTheirRange)
{
    const char* zone = std::getenv("TZ");
    const std::optional<std::string> previous = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    struct Case {
        std::int64_t seconds;
        std::string_view locale;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {0, "de", "01/01/70 00:00:00"},
        {0, "", "01/01/70 00:00:00"},
        {0, "C", "01/01/70 00:00:00"},
        {1798500225, "xx_YY", "12/28/26 23:23:45"},
        {kEarliestLocalTime, "POSIX", "01/01/01 00:00:00"},
        {kLatestLocalTimeExclusive - 1, "POSIX", "12/31/99 23:59:59"},
        {kEarliestLocalTime - 1, "POSIX", std::nullopt},
        {kLatestLocalTimeExclusive, "POSIX", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(format_local_time_in(c.seconds, c.locale), c.text);
    }
    if (previous)
        ::setenv("TZ", previous->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

}
}
