/*
 * Tests the readers that take typed values out of JSON command parameters, first one key at a time
 * and then as a whole declared record. The optional readers give nothing for a missing or mistyped
 * value, while the required ones turn the same situation into a `BadParams` error. Record reading
 * follows the same conversions through the field table declared for `PlaceParams`, with the enum
 * texts taken from a name table. The number cases concentrate on the edges of the float and 64-bit
 * ranges.
 */
#include "engine/params.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace calvera;
using engine::CommandErrorKind;

namespace {

enum class Corner : std::uint8_t { Top, Bottom };

// Sample record with one field for each kind of reading: a required number, then an optional bool,
// enum, text and whole number. `name` is a view into the parsed parameters, so a record must not
// be used after them.
struct PlaceParams {
    float size = 0;
    std::optional<bool> extend;
    std::optional<Corner> corner;
    std::optional<std::string_view> name;
    std::optional<std::uint64_t> count;
};

}

// The names stand in the order of the enumerators, so "bottom" reads as `Corner::Bottom`.
// Reordering one list without the other would change what a text means.
template <>
struct calvera::json::Enum<Corner> {
    static constexpr std::array<std::string_view, 2> names = {"top", "bottom"};
};

template <>
struct calvera::json::Record<PlaceParams> {
    static constexpr std::string_view name = "PlaceParams";
    // Only `size` is marked required; a record without the other members still reads. The key
    // texts here are also the ones quoted in error messages.
    static constexpr auto fields = json::make_fields(
        json::field("size", &PlaceParams::size, json::Presence::Required), json::field("extend", &PlaceParams::extend),
        json::field("corner", &PlaceParams::corner), json::field("name", &PlaceParams::name),
        json::field("count", &PlaceParams::count));
};

namespace {

// Reports broken test input but still returns a value, null in that case. `EXPECT` is used because
// a fatal assertion cannot return from a function that gives back a value.
json::Value parse(std::string_view text)
{
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? std::move(*value) : json::Value();
}

}

TEST(Params, ParametersThatAreNoObjectHaveNoMembers)
{
    // The array holding an object with `key` shows that the lookup does not descend into elements;
    // the string "key" shows that a matching text is not taken for a member.
    for (std::string_view text : {"null", "[1, 2]", "[{\"key\": \"x\"}]", "12", "\"key\"", "true"}) {
        SCOPED_TRACE(text);
        const auto params = parse(text);
        EXPECT_EQ(engine::param_str(params, "key"), std::nullopt);
        EXPECT_EQ(engine::param_bool(params, "key"), std::nullopt);
        EXPECT_EQ(engine::param_f32(params, "key"), std::nullopt);
        EXPECT_EQ(engine::param_u64(params, "key"), std::nullopt);
        const auto text_required = engine::param_str_required(params, "key");
        // Fatal, since reading `error()` from a result that holds a value would not be valid.
        ASSERT_FALSE(text_required.has_value());
        EXPECT_EQ(text_required.error().message(), "bad parameters: `key` (string) is required");
        const auto number_required = engine::param_f32_required(params, "key");
        ASSERT_FALSE(number_required.has_value());
        EXPECT_EQ(number_required.error().message(), "bad parameters: `key` (number) is required");
    }
}

TEST(Params, ReadsStringsAndBoolsOfTheirOwnTypeOnly)
{
    const auto params = parse(R"({"name": "Ada", "flag": true, "off": false, "text": "true", "none": null,
                                  "Flag": false, "number": 1})");
    EXPECT_EQ(engine::param_str(params, "name"), "Ada");
    // There is no conversion between types: the number 1 is neither a text nor, below, a bool, and
    // the text "true" is not a bool either.
    EXPECT_EQ(engine::param_str(params, "number"), std::nullopt);
    EXPECT_EQ(engine::param_str(params, "none"), std::nullopt);
    EXPECT_EQ(engine::param_bool(params, "flag"), true);
    EXPECT_EQ(engine::param_bool(params, "off"), false);
    EXPECT_EQ(engine::param_bool(params, "text"), std::nullopt);
    EXPECT_EQ(engine::param_bool(params, "number"), std::nullopt);
    EXPECT_EQ(engine::param_bool(params, "FLAG"), std::nullopt);  // keys compare exactly
    EXPECT_EQ(engine::param_bool(params, "Flag"), false);

    const auto required = engine::param_str_required(params, "none");
    ASSERT_FALSE(required.has_value());
    EXPECT_EQ(required.error().kind(), CommandErrorKind::BadParams);
    // `text()` is the bare reason; `message()`, checked elsewhere, puts "bad parameters: " before
    // it.
    EXPECT_EQ(required.error().text(), "`none` (string) is required");
    EXPECT_EQ(engine::param_str_required(params, "name"), "Ada");
}

TEST(Params, ReadsAnyFiniteNumberAsFloat)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    struct Case {
        std::string_view number;
        std::optional<float> expected;
    };
    // A number is accepted when it rounds to a finite float. The largest unsigned 64-bit integer
    // therefore passes, rounded to 2^64, whereas 3.4028236e38 lies beyond the halfway point above
    // the largest float and is refused instead of becoming infinity or being clamped.
    const Case cases[] = {
        {"12", 12.0f},
        {"12.0", 12.0f},
        {"-2.5", -2.5f},
        {"-7", -7.0f},
        {"0", 0.0f},
        {"18446744073709551615", 18446744073709551615.0f},
        {"3.4028234663852886e38", kMax},
        {"3.40282356e38", kMax},  // within half a unit of the largest float: rounds to it
        {"3.4028236e38", std::nullopt},
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"1e300", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto params = parse("{\"size\": " + std::string(c.number) + "}");
        EXPECT_EQ(engine::param_f32(params, "size"), c.expected);
        const auto required = engine::param_f32_required(params, "size");
        if (c.expected) {
            EXPECT_EQ(required, *c.expected);
        } else {
            ASSERT_FALSE(required.has_value());
            EXPECT_EQ(required.error().message(), "bad parameters: `size` (number) is required");
        }
    }
}

TEST(Params, ReadsWholeNumbersFromUnsignedAndNonNegativeFloats)
{
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string_view number;
        std::optional<std::uint64_t> expected;
    };
    // Fractions are cut off, so 2.7 gives 2, and values too large saturate. Doubles just below
    // 2^64 are 2048 apart, so 1.8446744073709550e19 is held as 2^64 - 2048 = 18446744073709549568
    // and still converts exactly. The sign is judged before the cut: -0.5 is refused although it
    // would truncate to 0, while -0.0 counts as 0.
    const Case cases[] = {
        {"12", 12},
        {"12.0", 12},
        {"2.7", 2},
        {"0.999", 0},
        {"-0.0", 0},
        {"18446744073709551615", kMax},
        {"1.8446744073709552e19", kMax},  // 2^64: the first value that saturates
        {"1.8446744073709550e19", 18446744073709549568u},
        {"1e30", kMax},
        {"-1", std::nullopt},
        {"-0.5", std::nullopt},
        {"\"3\"", std::nullopt},
        {"false", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        const auto params = parse("{\"count\": " + std::string(c.number) + "}");
        EXPECT_EQ(engine::param_u64(params, "count"), c.expected);
    }
}

TEST(Params, ReadsValuesTheParserCannotGive)
{
    // Values built in code may hold what JSON text cannot: not-finite floats.
    json::Value params = json::Value::object({{"nan", std::numeric_limits<double>::quiet_NaN()},
                                              {"inf", std::numeric_limits<double>::infinity()}});
    EXPECT_EQ(engine::param_f32(params, "nan"), std::nullopt);
    EXPECT_EQ(engine::param_f32(params, "inf"), std::nullopt);
    EXPECT_EQ(engine::param_u64(params, "nan"), std::nullopt);
    // Infinity reads as absent and does not saturate as the finite 1e30 does.
    EXPECT_EQ(engine::param_u64(params, "inf"), std::nullopt);
}

TEST(Params, DeclaredRecordsReadEachFieldByItsRule)
{
    // Texts are borrowed from the parameters, which therefore outlive the record.
    const auto params =
        parse(R"({"size": 12, "extend": "yes", "corner": "bottom", "name": "n", "count": 2.5, "other": 1})");
    // The unknown member `other` does not make the read fail, and `count` is cut from 2.5 to 2
    // just as `param_u64` does it.
    const auto read = engine::read_params<PlaceParams>(params);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->size, 12.0F);
    EXPECT_EQ(read->extend, std::nullopt);  // another type reads as absent
    EXPECT_EQ(read->corner, Corner::Bottom);
    EXPECT_EQ(read->name, "n");
    EXPECT_EQ(read->count, 2U);

    const auto bare_params = parse(R"({"size": 1, "corner": null, "name": 3})");
    const auto bare = engine::read_params<PlaceParams>(bare_params);
    ASSERT_TRUE(bare.has_value());
    // A null enum counts as absent. A text that names no enumerator is different: it refuses the
    // whole record, as the next test shows.
    EXPECT_EQ(bare->corner, std::nullopt);
    EXPECT_EQ(bare->name, std::nullopt);
}

TEST(Params, DeclaredRecordsRefuseWithTheBadParametersTexts)
{
    struct Case {
        std::string_view params;
        std::string message;
    };
    // A `size` that is mistyped or too large for a float gives the same text as a missing one, and
    // parameters that are not an object fail on the first required field. Enum names compare
    // exactly, so "Top" is refused.
    const Case cases[] = {
        {"null", "bad parameters: `size` (number) is required"},
        {R"({"size": "12"})", "bad parameters: `size` (number) is required"},
        {R"({"size": 1e39})", "bad parameters: `size` (number) is required"},
        {R"({"size": 1, "corner": "bogus"})", "bad parameters: `corner` is one of top, bottom"},
        {R"({"size": 1, "corner": "Top"})", "bad parameters: `corner` is one of top, bottom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        // The parsed value is a temporary, which is enough here because every case is refused and
        // no record with borrowed texts is used afterwards.
        const auto read = engine::read_params<PlaceParams>(parse(c.params));
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind(), CommandErrorKind::BadParams);
        EXPECT_EQ(read.error().message(), c.message);
    }
}
