/*
 * Checks the conversions between lengths, paper sizes and locale names, largely through tables of
 * input and expected result. Lengths are held in points whatever unit the text uses. A locale name
 * is parsed into language and region, and separate paper and measurement settings may then
 * override what the region implies. Paper size, length unit and decimal separator are derived from
 * the resulting locale.
 */
#include "layout/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace calvera::layout {
namespace {

// The swapped pairs show that orientation does not matter: 792 x 612 is Letter just as 612 x 792
// is. At 612.49 a width is 0.49 off and still matches, while a height 0.5 off does not.
TEST(PaperSizeName, MatchesWithinHalfAPointEitherWay)
{
    struct Case {
        float w;
        float h;
        std::optional<std::string_view> name;
    };
    // Comparisons with NaN are false, so a test that only rejects differences that are too large
    // would let it through; a match has to be proved instead.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {595.3F, 841.9F, "A4"},
        {841.9F, 595.3F, "A4"},
        {595.28F, 842.39F, std::nullopt},  // 0.5 off
        {612, 792, "Letter"},
        {792, 612, "Letter"},
        {612.49F, 1008, "Legal"},
        {311.8F, 623.6F, "Envelope DL"},
        {nan, 792, std::nullopt},
        {100, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(paper_size_name(c.w, c.h), c.name);
    }
}

TEST(ParseLength, ReadsNumbersAndUnits)
{
    struct Case {
        std::string_view text;
        // Counts only when the text names no unit: "3" in picas is 3 * 12 = 36 points, but "+4 pt"
        // stays 4 although the unit given is inches.
        LengthUnit unit;
        std::optional<float> points;
    };
    // Point and comma both serve as decimal separator, but not together in one number, and the
    // Unicode minus sign U+2212 works like a hyphen. Exponents are refused even when the value
    // would fit. A pixel is 72 / 96 of a point, so 12 px give 9, and a line counts as 12 points.
    const Case cases[] = {
        {"2 CM", LengthUnit::Points, 56.692913F},
        {"2cm", LengthUnit::Points, 56.692913F},
        {"  2 cm \t", LengthUnit::Points, 56.692913F},
        {"\xE2\x88\x92" "2,5 cm", LengthUnit::Points, -70.86614F},
        {"2.5 inches", LengthUnit::Points, 180},
        {"1\"", LengthUnit::Points, 72},
        {"12 px", LengthUnit::Points, 9},
        {"3", LengthUnit::Picas, 36},
        {"3", LengthUnit::Millimeters, 3 * 2.8346457F},
        {"1,5", LengthUnit::Points, 1.5F},
        {"+4 pt", LengthUnit::Inches, 4},
        {".5in", LengthUnit::Points, 36},
        {"2 lines", LengthUnit::Points, 24},
        {"10 furlongs", LengthUnit::Points, std::nullopt},
        {"", LengthUnit::Points, std::nullopt},
        {"cm", LengthUnit::Points, std::nullopt},
        {"1e3", LengthUnit::Points, std::nullopt},
        {"1.234,5", LengthUnit::Points, std::nullopt},
        {"1-2", LengthUnit::Points, std::nullopt},
        {"--1", LengthUnit::Points, std::nullopt},
        {"-", LengthUnit::Points, std::nullopt},
        {"1e39", LengthUnit::Points, std::nullopt},
        {"99999999999999999999999999999999999999999", LengthUnit::Points, std::nullopt},  // beyond a float
        {"3e38 in", LengthUnit::Points, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parse_length(c.text, c.unit);
        // Stops the test on a mismatch, since the comparison below reads both optionals.
        ASSERT_EQ(got.has_value(), c.points.has_value());
        if (got) {
            EXPECT_FLOAT_EQ(*got, *c.points);
        }
    }
}

TEST(ParseLength, OverflowingProductIsNone)
{
    // A float-sized number of inches does not fit a float once in points.
    EXPECT_EQ(parse_length("300000000000000000000000000000000000000 in", LengthUnit::Points), std::nullopt);
    // Read as points, the same digits are not multiplied by 72 and stay below the largest float,
    // about 3.4e38.
    EXPECT_TRUE(parse_length("300000000000000000000000000000000000000", LengthUnit::Points).has_value());
}

TEST(FormatLength, TwoDecimalsTrimmedWithTheSeparator)
{
    struct Case {
        float points;
        LengthUnit unit;
        // A full code point rather than a char, because the Arabic separator takes two bytes in
        // the UTF-8 result.
        char32_t separator;
        std::string number;
        std::string text;
    };
    // A negative value that rounds to zero loses its sign, so -0.001 gives "0" and not "-0".
    // Infinity has no digits to show and gives "0" as well.
    const Case cases[] = {
        {72, LengthUnit::Inches, U'.', "1", "1\""},
        {56.69F, LengthUnit::Centimeters, U',', "2", "2 cm"},
        {14.17F, LengthUnit::Millimeters, U'.', "5", "5 mm"},
        {13.5F, LengthUnit::Points, U'.', "13.5", "13.5 pt"},
        {1.25F, LengthUnit::Points, U',', "1,25", "1,25 pt"},
        {-0.001F, LengthUnit::Points, U'.', "0", "0 pt"},
        {7.2F, LengthUnit::Inches, U'.', "0.1", "0.1\""},
        {18, LengthUnit::Picas, U'.', "1.5", "1.5 pi"},
        {0.125F, LengthUnit::Points, U'.', "0.12", "0.12 pt"},  // an exact tie rounds to even
        {std::numeric_limits<float>::infinity(), LengthUnit::Points, U'.', "0", "0 pt"},
        {1.5F, LengthUnit::Points, U'\u066B', "1\xD9\xAB" "5", "1\xD9\xAB" "5 pt"},  // Arabic decimal separator
        {-36, LengthUnit::Inches, U'.', "-0.5", "-0.5\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_length_number(c.points, c.unit, c.separator), c.number);
        EXPECT_EQ(format_length(c.points, c.unit, c.separator), c.text);
    }
}

TEST(FormatLength, HugeLengthsInFullFixedNotation)
{
    // 1e30 has 31 digits. Only the leading ones are compared, because the nearest float departs
    // from the power of ten further along.
    const std::string text = format_length_number(1e30F, LengthUnit::Points, U'.');
    EXPECT_EQ(text.find('e'), std::string::npos);
    EXPECT_EQ(text.size(), 31u);
    EXPECT_EQ(text.substr(0, 4), "1000");
}

TEST(ParseLocale, ReadsLanguageAndRegion)
{
    struct Case {
        std::string_view text;
        std::string_view language;
        std::string_view region;
    };
    // Case is normalised, and a script such as Hant is passed over on the way to the region. Plain
    // "en" gets the region US, whereas "fr" keeps an empty one. Names without a usable language
    // fall back to en and US together, so the region of "12_US" is not evidence that it was read.
    const Case cases[] = {
        {"de_CH.UTF-8", "de", "CH"},
        {"sr_RS@latin", "sr", "RS"},
        {"zh-Hant-TW", "zh", "TW"},
        {"es-419", "es", "419"},
        {"en", "en", "US"},
        {"fr", "fr", ""},
        {"AR_eg", "ar", "EG"},
        {"C.UTF-8", "en", "US"},
        {"posix", "en", "US"},
        {"", "en", "US"},
        {"english", "en", "US"},
        {"12_US", "en", "US"},
        {"de-x-private-CH", "de", ""},  // a singleton ends the search
        {"  pt_BR  ", "pt", "BR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Locale locale = parse_locale(c.text);
        EXPECT_EQ(locale.language, c.language);
        EXPECT_EQ(locale.region, c.region);
        // Parsing alone leaves both flags unset; they are filled from the separate paper and
        // measurement categories.
        EXPECT_EQ(locale.letter_paper, kLocaleFlagUnset);
        EXPECT_EQ(locale.us_measurement, kLocaleFlagUnset);
    }
}

TEST(ParseLocale, ReadsOnlyTheFirst64Characters)
{
    // The region would be found at character 65.
    const std::string text = "fr" + std::string(62, '-') + "CA";
    ASSERT_EQ(text.size(), 66u);
    EXPECT_EQ(parse_locale(text).region, "");
    // Here 2 + 59 characters come first, so the region stands at characters 62 and 63, inside the
    // limit. The run of empty parts between the hyphens does not end the search.
    EXPECT_EQ(parse_locale(std::string("fr") + std::string(59, '-') + "CA").region, "CA");
}

TEST(LocaleNameIsUsable, RefusesTheNeutralLocales)
{
    EXPECT_FALSE(locale_name_is_usable(""));
    EXPECT_FALSE(locale_name_is_usable("  "));
    EXPECT_FALSE(locale_name_is_usable("c"));
    EXPECT_FALSE(locale_name_is_usable("POSIX"));
    EXPECT_FALSE(locale_name_is_usable("C.UTF-8"));
    EXPECT_TRUE(locale_name_is_usable("c.utf8"));  // only a capital C is the neutral prefix
    EXPECT_TRUE(locale_name_is_usable("de_DE.UTF-8"));
}

// The region decides: GB gives A4 and MX gives Letter. Without a region the answer is A4, but
// plain "en" has already become US and so gets the 612 pt width.
TEST(DefaultPaperSize, FollowsRegionUnlessOverridden)
{
    EXPECT_EQ(default_paper_size(parse_locale("en_GB")).name, "A4");
    EXPECT_EQ(default_paper_size(parse_locale("es_MX")).name, "Letter");
    EXPECT_EQ(default_paper_size(parse_locale("fr")).name, "A4");
    EXPECT_EQ(default_paper_size(parse_locale("en")).width, 612);
    EXPECT_FLOAT_EQ(default_paper_size(parse_locale("de")).width, 595.28F);

    // The paper override sets its own flag and leaves language and region alone. With no
    // measurement name given, that flag stays unset and the region still decides the unit.
    const Locale letter = apply_locale_category_overrides(parse_locale("de_DE"), "en_US.UTF-8", std::nullopt);
    EXPECT_EQ(letter.language, "de");
    EXPECT_EQ(letter.region, "DE");
    EXPECT_EQ(letter.letter_paper, 1);
    EXPECT_EQ(letter.us_measurement, kLocaleFlagUnset);
    EXPECT_EQ(default_paper_size(letter).name, "Letter");

    // The opposite direction: the overrides must also be able to switch US defaults off. A flag
    // therefore has to tell "no" from "unset", or the region US would bring Letter and inches
    // back.
    const Locale a4 = apply_locale_category_overrides(parse_locale("en_US"), "en_GB", "de_DE");
    EXPECT_EQ(default_paper_size(a4).name, "A4");
    EXPECT_EQ(default_length_unit(a4), LengthUnit::Centimeters);
    EXPECT_EQ(default_length_unit(parse_locale("my_MM")), LengthUnit::Inches);
}

TEST(DetectLocale, TakesTheCategoriesInOrder)
{
    using Env = std::map<std::string, std::string, std::less<>>;
    // Variables come from a map through the lookup callback, so the results do not depend on the
    // environment the tests run in. A name not in the map reads as an unset variable.
    const auto detect = [](const Env& env, std::optional<std::string_view> preferred = std::nullopt) {
        return detect_locale(
            [&](std::string_view name) -> std::optional<std::string> {
                const auto it = env.find(name);
                return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
            },
            preferred);
    };

    // LANG supplies the language while LC_PAPER replaces only the paper, so a German locale ends
    // up with Letter.
    const Locale lang_paper = detect({{"LANG", "de_DE.UTF-8"}, {"LC_PAPER", "en_US.UTF-8"}});
    EXPECT_EQ(lang_paper.language, "de");
    EXPECT_EQ(default_paper_size(lang_paper).name, "Letter");

    // LC_ALL is used alone: no overrides.
    const Locale all = detect({{"LC_ALL", "fr_FR"}, {"LC_PAPER", "en_US"}});
    EXPECT_EQ(all.language, "fr");
    EXPECT_EQ(all.letter_paper, kLocaleFlagUnset);

    // An unusable LC_ALL falls through; LC_NUMERIC wins over LANG.
    const Locale numeric = detect({{"LC_ALL", "C"}, {"LC_NUMERIC", "pl_PL"}, {"LANG", "it_IT"}});
    EXPECT_EQ(numeric.language, "pl");

    // The preferred name is used once LANG proves neutral. A neutral LC_MEASUREMENT is ignored as
    // well, rather than taken as a choice of units.
    const Locale preferred = detect({{"LANG", "POSIX"}, {"LC_MEASUREMENT", "C"}}, "ar_EG");
    EXPECT_EQ(preferred.language, "ar");
    EXPECT_EQ(preferred.us_measurement, kLocaleFlagUnset);

    const Locale nothing = detect({});
    EXPECT_EQ(nothing, Locale{});
}

TEST(DecimalSeparator, ByLanguageAndRegion)
{
    struct Case {
        std::string_view locale;
        char32_t separator;
    };
    // The region can overturn the language: German uses a comma except in CH and LI, English a
    // point except in ZA, and Spanish a comma in ES but a point in MX and 419. An unknown language
    // gets a point.
    const Case cases[] = {
        {"en_US", U'.'}, {"en_ZA", U','}, {"de_DE", U','}, {"de_CH", U'.'}, {"de_LI", U'.'},
        {"it_CH", U'.'}, {"it_IT", U','}, {"es_ES", U','}, {"es_MX", U'.'}, {"es-419", U'.'},
        {"ar_EG", U'.'}, {"pt_BR", U','}, {"fr", U','},    {"xx", U'.'},    {"en_GB", U'.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(decimal_separator_for_language(parse_locale(c.locale)), c.separator);
    }
}

}
}
