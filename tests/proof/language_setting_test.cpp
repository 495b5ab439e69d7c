/*
 * Covers the two text forms of the language choice: a tag such as "ar-SA-najdi" and the one-line
 * setting that may hold such a tag as its pin. Parsing a tag either gives all its parts or fails,
 * whereas a setting line always yields a setting, with the defaults for whatever it cannot use.
 * The last test joins both directions by reading back what was written.
 */
#include "proof/language_setting.h"

#include <gtest/gtest.h>

namespace calvera::proof {
namespace {

// Absent parts show as "-", so one string comparison covers all four fields.
std::string describe(const std::optional<LanguageTag>& tag)
{
    if (!tag)
        return "(none)";
    return tag->language + "|" + tag->region.value_or("-") + "|" + tag->variety.value_or("-") + "|" +
           std::string(register_name(tag->register_));
}

TEST(LanguageTag, ParsesLanguageRegionVarietyAndRegister)
{
    struct Case {
        std::string_view text;
        std::string_view parsed;
    };
    // A register is recognised only as the last part, so "classical" before "najdi" stays in the
    // variety, and "ar-formal-classical" is refused. Six parts are accepted, seven are not. The
    // region is put in capitals.
    const Case cases[] = {
        {"ar-sa-najdi-riyadh", "ar|SA|najdi-riyadh|auto"},
        {"AR-Gulf-Classical", "ar|GULF|-|classical"},
        {"ar-najdi-classical", "ar|-|najdi|classical"},
        {"ar-formal-classical", "(none)"},
        {"ar-classical-najdi", "ar|-|classical-najdi|auto"},
        {"arab", "(none)"},
        {"ar_SA", "(none)"},
        {"ar--SA", "(none)"},
        {"ar-a-b-c-d-e-f", "(none)"},
        {"ar-a-b-c-d-e", "ar|-|a-b-c-d-e|auto"},
        {"en-123", "en|-|123|auto"},
        {"  en-GB ", "en|GB|-|auto"},
        {"ar-formal", "ar|-|-|formal"},
        {"", "(none)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(parse_language_tag(c.text)), c.parsed);
    }
    EXPECT_FALSE(parse_language_tag("ar-" + std::string(62, 'a')));
    // Writing a tag drops its register and keeps the variety's own capitals.
    EXPECT_EQ(format_language_tag(*parse_language_tag("ar-sa-Najdi-formal")), "ar-SA-Najdi");
}

TEST(LanguageSetting, ParsesItsLineAndFallsBackToTheDefaults)
{
    const LanguageSetting defaults;
    // Without the exact version mark in front, even a valid "detect=off" is ignored.
    for (std::string_view text : {"", "v1", "v2;detect=off", "detect=off"})
        EXPECT_EQ(parse_language_setting(text), defaults) << text;

    const LanguageSetting s = parse_language_setting("v1;detect=OFF;mode=Formal;scope=Sentence");
    EXPECT_FALSE(s.detect);
    EXPECT_EQ(s.mode, Register::Formal);
    EXPECT_EQ(s.scope, LanguageScope::Sentence);
    EXPECT_FALSE(s.pin);

    // The later pin counts even when it is bad, so the earlier "ar-SA" is lost.
    EXPECT_FALSE(parse_language_setting("v1;pin=ar-SA;pin=bad_tag").pin);
    // Keys are matched by case, so "Mode" is an unknown key and changes nothing, while values such
    // as "OFF" are accepted in capitals.
    EXPECT_EQ(parse_language_setting("v1;mode=classical;Mode=formal").mode, Register::Classical);
    // A pin never carries a register.
    EXPECT_EQ(parse_language_setting("v1;pin=ar-formal").pin->register_, Register::None);

    EXPECT_EQ(format_language_setting(defaults), "v1;detect=auto;pin=;mode=auto");
    // One byte over the limit rejects the whole line. The "detect=off" in it would show if any of
    // it were read.
    std::string long_line = "v1;detect=off;pin=ar;";
    long_line.resize(kMaxLanguageSettingBytes + 1, ' ');
    EXPECT_EQ(parse_language_setting(long_line), defaults);
}

TEST(LanguageSetting, WhatIsWrittenReadsBack)
{
    LanguageSetting s;
    s.detect = true;
    s.pin = tag_to_pin(*parse_language_tag("ar-SA-najdi"));
    s.mode = Register::Formal;
    s.scope = LanguageScope::Sentence;
    // The scope is written only when it differs from the default, as the shorter default line
    // above shows.
    EXPECT_EQ(format_language_setting(s), "v1;detect=auto;pin=ar-SA-najdi;mode=formal;scope=sentence");
    // The parsed settings are compared, not the lines: the second line has no detect part and gets
    // one when written.
    for (std::string_view line : {"v1;detect=off;pin=en-GB;mode=auto;scope=selection", "v1;pin=ar-GULF;mode=friendly",
                                  "v1;detect=auto;pin=;mode=national"}) {
        SCOPED_TRACE(line);
        const LanguageSetting parsed = parse_language_setting(line);
        EXPECT_EQ(parse_language_setting(format_language_setting(parsed)), parsed);
    }
}

}
}
