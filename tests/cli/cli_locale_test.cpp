#include "cli_locale.h"

#include "base/env.h"

#include <gtest/gtest.h>

using namespace calvera;
using namespace calvera::cli;

TEST(CliLocale, TellsUsableLocaleTexts)
{
    struct Case {
        std::string_view text;
        bool usable;
    };
    const Case cases[] = {
        {"fr_FR.UTF-8", true}, {"c.UTF-8", true},  {" de ", true},    {"", false},   {"  ", false},
        {"C", false},          {"c", false},       {" C ", false},    {"POSIX", false}, {"PoSiX", false},
        {"C.UTF-8", false},    {"C.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(is_usable_locale(c.text), c.usable);
    }
}

TEST(CliLocale, FollowsPosixPrecedence)
{
    const char* names[] = {"LC_ALL", "LC_NUMERIC", "LANG", "LC_PAPER", "LC_MEASUREMENT", "LANGUAGE", "LC_MESSAGES"};
    struct Case {
        std::vector<std::pair<const char*, const char*>> env;
        std::string base;
        std::optional<std::string> paper;
        std::optional<std::string> measurement;
    };
    const Case cases[] = {
        {{{"LC_ALL", "C"}, {"LANG", "fr_FR.UTF-8"}}, "fr_FR.UTF-8", std::nullopt, std::nullopt},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}}, "de_DE.UTF-8", std::nullopt, std::nullopt},
        {{{"LANG", "en_GB.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}, {"LC_MEASUREMENT", "my_MM.UTF-8"}},
         "en_GB.UTF-8", "en_US.UTF-8", "my_MM.UTF-8"},
        {{{"LC_NUMERIC", "ar_EG.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "ar_EG.UTF-8", std::nullopt, std::nullopt},
        {{{"LANG", "POSIX"}, {"LANGUAGE", ":ar_SA:en"}}, "ar_SA", std::nullopt, std::nullopt},
        {{{"LANG", "c.UTF-8"}}, "c.UTF-8", std::nullopt, std::nullopt},
        {{{"LANG", "caf\xE9"}, {"LC_PAPER", "C"}}, "", std::nullopt, std::nullopt},  // not UTF-8: absent
        {{}, "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        for (const char* name : names)
            ASSERT_TRUE(base::env::unset(name));
        for (const auto& [name, value] : c.env)
            ASSERT_TRUE(base::env::set(name, value));
        const auto got = cli_locale_texts();
        EXPECT_EQ(got.base, c.base);
        EXPECT_EQ(got.paper, c.paper);
        EXPECT_EQ(got.measurement, c.measurement);
    }
    for (const char* name : names)
        ASSERT_TRUE(base::env::unset(name));
}
