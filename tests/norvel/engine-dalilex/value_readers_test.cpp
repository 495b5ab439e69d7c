/*
 * Checks the helpers that read loosely typed JSON values as text, truth or integers, and those
 * that map ending classes to codes, test prefixes and cut a vowelled word into pieces. The JSON
 * readers run over one table of values, so their answers for the same input can be compared side
 * by side.
 */
#include "engines/engine-dalilex/dataset/value_readers.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace calvera;
using namespace calvera::dalilex::dataset;

json::Value parse(std::string_view text)
{
    auto v = json::parse(text);
    // A failed parse is recorded here and the test goes on with a default value, so nothing
    // dereferences an empty result.
    EXPECT_TRUE(v) << text;
    return v ? *v : json::Value();
}

TEST(ValueReaders, TextTruthAndIntegers)
{
    struct Case {
        std::string_view json;
        std::string_view text;
        bool truthy;
        std::optional<std::int64_t> integer;
        std::string_view or_unknown;
    };
    // Being false and being unknown differ: false and 0 keep their text, while null, "" and []
    // become "unknown". Integers saturate, so 18446744073709551615 gives INT64_MAX; 3.0 gives 3
    // but 2.5 gives none.
    const Case cases[] = {
        {"null", "None", false, std::nullopt, "unknown"},
        {"true", "True", true, 1, "True"},
        {"false", "False", false, 0, "False"},
        {"0", "0", false, 0, "0"},
        {"-7", "-7", true, -7, "-7"},
        {"18446744073709551615", "18446744073709551615", true, INT64_MAX, "18446744073709551615"},
        {"2.5", "2.5", true, std::nullopt, "2.5"},
        {"3.0", "3.0", true, 3, "3.0"},
        {"\"\"", "", false, std::nullopt, "unknown"},
        {"\" +12 \"", " +12 ", true, 12, " +12 "},
        {"\"-\"", "-", true, std::nullopt, "-"},
        {"\"1a\"", "1a", true, std::nullopt, "1a"},
        {"[]", "[]", false, std::nullopt, "unknown"},
        {"[\"a\",1]", "[\"a\",1]", true, std::nullopt, "a|1"},
        {"{\"b\":1,\"a\":2}", "{\"a\":2,\"b\":1}", true, std::nullopt, "{\"a\":2,\"b\":1}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const json::Value v = parse(c.json);
        EXPECT_EQ(json_text(v), c.text);
        EXPECT_EQ(json_truthy(v), c.truthy);
        EXPECT_EQ(json_as_int(v), c.integer);
        EXPECT_EQ(json_text_or_unknown(v).str(), c.or_unknown);
        // A value that is not truthy gives empty text here, even 0 and false.
        EXPECT_EQ(json_text_if_truthy(v), c.truthy ? std::string(c.text) : std::string());
    }
    const json::Value row = parse(R"({"k":"v","n":1})");
    EXPECT_EQ(json_get_str(row, "k"), "v");
    // A member that is not a string reads as empty; the number 1 is not converted.
    EXPECT_EQ(json_get_str(row, "n"), "");
    EXPECT_TRUE(json_get(parse("[1]"), "k").is_null());
    EXPECT_EQ(normalize_json_marks(parse(R"({"w":["بَّ"]})")).get("w")->as_array()->front().str(), "بَّ");
}

TEST(ValueReaders, CodesAndLetterCounts)
{
    EXPECT_EQ(ending_class_code("منقوص"), "defective");
    EXPECT_EQ(ending_class_code("ممدود همزته للتأنيث"), "mamdud");
    // The match is exact, so one trailing space is enough to lose the code.
    EXPECT_EQ(ending_class_code("منقوص "), std::nullopt);
    const std::array<std::string_view, 2> prefixes = {"ال", "وال"};
    EXPECT_TRUE(starts_with_any(prefixes, "والكتاب"));
    EXPECT_FALSE(starts_with_any(prefixes, "كتاب"));
    // The counts are lengths of consecutive pieces, not positions: 1 + 3 + 2 covers six of the
    // seven letters, and the last one is dropped.
    const std::array<std::size_t, 3> counts = {1, 3, 2};
    // وَبِالْقَلَمِ cut as conjunction, preposition with the article, and two letters of the noun, each
    // piece with the marks of its letters.
    EXPECT_EQ(split_by_letter_counts("وَبِالْقَلَمِ", counts), (std::vector<std::string>{"وَ", "بِالْ", "قَلَ"}));
    // A count of zero still takes marks standing before the first letter. The 4 finds one letter
    // left and takes just that.
    const std::array<std::size_t, 3> zero = {0, 2, 4};
    EXPECT_EQ(split_by_letter_counts("\u064Eكتب", zero), (std::vector<std::string>{"\u064E", "كت", "ب"}));
    // The 5 uses up all three letters, and the 1 still yields an empty piece, so the result has
    // one piece per count.
    const std::array<std::size_t, 2> past = {5, 1};
    EXPECT_EQ(split_by_letter_counts("كتب", past), (std::vector<std::string>{"كتب", ""}));
    // A malformed byte counts as one letter and is written as U+FFFD, as everywhere letters are read.
    const std::array<std::size_t, 2> two = {1, 2};
    EXPECT_EQ(split_by_letter_counts("كَ\xFFتب", two), (std::vector<std::string>{"كَ", "\uFFFDت"}));
    // A lone lead byte is one malformed letter, which leaves nothing for the second piece.
    EXPECT_EQ(split_by_letter_counts("\xD9", two), (std::vector<std::string>{"\uFFFD", ""}));
    EXPECT_EQ(piece_object("الْ", "afx_al").to_compact(), "{\"affix_id\":\"afx_al\",\"text\":\"الْ\"}");
}

}
