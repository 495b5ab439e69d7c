/*
 * Holds the text-to-number parsers to strict reading: the whole text must be one number, and a
 * refusal comes back as std::nullopt instead of a partly read value. Tables of texts run through
 * the floating-point, unsigned and signed parsers, with the leading plus and the permitted range
 * as the main variables. The parsers are called as plain functions and the rows share no state, so
 * rows can be added or reordered freely.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace calvera::base {
namespace {

// Each text is read under both plus settings, so a row with two equal results shows that the
// setting makes no difference to it. Spaces, units, hexadecimal and the words for infinity and
// not-a-number are refused under both.
TEST(NumberText, FiniteNumbersTakeThePlusOnlyWhenAllowed)
{
    struct Case {
        std::string_view text;
        std::optional<double> refused;  // with PlusSign::Refused
        std::optional<double> allowed;  // with PlusSign::Allowed
    };
    const Case cases[] = {
        {"12", 12, 12},
        {"-0.5", -0.5, -0.5},
        {"1e3", 1000, 1000},
        {".5", 0.5, 0.5},
        {"+2.5", std::nullopt, 2.5},
        {"++2", std::nullopt, std::nullopt},
        // The "+" is taken off before the number is read, so a sign may still follow it.
        {"+-2", std::nullopt, -2},
        {"+", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"1pt", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},  // past double's range: no infinity sneaks through
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Exact comparison is sound here, as the expected values are whole numbers or binary
        // fractions that a double holds without rounding.
        EXPECT_EQ(parse_finite_number(c.text, PlusSign::Refused), c.refused);
        EXPECT_EQ(parse_finite_number(c.text, PlusSign::Allowed), c.allowed);
    }
}

// The range check has to be made against float and not just double: 1e39 is an ordinary double but
// lies above float's largest value, about 3.4e38, where a plain narrowing would not give a finite
// result.
TEST(NumberText, FloatsPastFloatRangeAreRefused)
{
    EXPECT_EQ(parse_finite_float("1.5", PlusSign::Allowed), 1.5f);
    EXPECT_EQ(parse_finite_float("+1.5", PlusSign::Allowed), 1.5f);
    EXPECT_EQ(parse_finite_float("1e39", PlusSign::Allowed), std::nullopt);  // a double, not a float
    EXPECT_EQ(parse_finite_number("1e39"), 1e39);
}

// The maximum is inclusive, so 255 passes with a maximum of 255 and 256 does not. What happens
// past it is the caller's choice: refused, or clamped to the maximum. Clamping forgives size only,
// never bad characters, a sign that is not allowed or an empty text.
TEST(NumberText, UnsignedNumbersStopAtTheirMaximum)
{
    // The largest maximum a caller can give. One more, 18446744073709551616, no longer fits the
    // type, so the overflow must be noticed before the arithmetic wraps to 0 and looks like a
    // small valid number.
    constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string_view text;
        std::uint64_t max;
        PlusSign plus;
        // Matters only once the value exceeds max; rows that stay within it give the same number
        // either way.
        PastMax past;
        std::optional<std::uint64_t> want;
    };
    const Case cases[] = {
        {"0", 255, PlusSign::Refused, PastMax::Refused, 0},
        {"255", 255, PlusSign::Refused, PastMax::Refused, 255},
        {"256", 255, PlusSign::Refused, PastMax::Refused, std::nullopt},
        {"256", 255, PlusSign::Refused, PastMax::Clamped, 255},
        {"99999999999999999999", 255, PlusSign::Refused, PastMax::Clamped, 255},
        // Clamping still reads every character: a bad one after the cap is still no number.
        {"2560x", 255, PlusSign::Refused, PastMax::Clamped, std::nullopt},
        {"0007", 255, PlusSign::Refused, PastMax::Refused, 7},
        {"+7", 255, PlusSign::Refused, PastMax::Refused, std::nullopt},
        {"+7", 255, PlusSign::Allowed, PastMax::Refused, 7},
        {"++7", 255, PlusSign::Allowed, PastMax::Refused, std::nullopt},
        {"+", 255, PlusSign::Allowed, PastMax::Refused, std::nullopt},
        {"", 255, PlusSign::Allowed, PastMax::Refused, std::nullopt},
        {"-1", 255, PlusSign::Allowed, PastMax::Refused, std::nullopt},
        {"1.0", 255, PlusSign::Allowed, PastMax::Refused, std::nullopt},
        {" 1", 255, PlusSign::Allowed, PastMax::Refused, std::nullopt},
        {"18446744073709551615", kMax64, PlusSign::Refused, PastMax::Refused, kMax64},
        {"18446744073709551616", kMax64, PlusSign::Refused, PastMax::Refused, std::nullopt},  // wraps if unchecked
        {"18446744073709551616", kMax64, PlusSign::Refused, PastMax::Clamped, kMax64},
        {"5", 3, PlusSign::Refused, PastMax::Refused, std::nullopt},  // a first digit alone past a small max
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_unsigned_number(c.text, c.max, c.plus, c.past), c.want);
    }
}

// Both ends of the range are inclusive, and there is no clamping here: a value outside is refused.
// Unlike parse_finite_number, which reads "+-2" as -2, this parser takes one sign at most, so
// "+-1" and "-+1" are both refused.
TEST(NumberText, SignedNumbersKeepToTheirRange)
{
    // The 32-bit limits are widened to 64 bits, so 2147483648 can be read and then refused for its
    // range instead of overflowing.
    constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
    // This limit has no positive counterpart: its magnitude is one more than kMax64, so a parser
    // that reads the digits as a positive int64 and then negates would fail on it.
    constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::string_view text;
        std::int64_t min;
        std::int64_t max;
        PlusSign plus;
        std::optional<std::int64_t> want;
    };
    // The last rows use ranges that leave out zero. With 1 to 10, both "-3" and "0" are
    // well-formed but too small; with -10 to -1 the maximum itself is negative, so "5" is too
    // large.
    const Case cases[] = {
        {"-12", kMin32, kMax32, PlusSign::Allowed, -12},
        {"+7", kMin32, kMax32, PlusSign::Allowed, 7},
        {"+7", kMin32, kMax32, PlusSign::Refused, std::nullopt},
        {"-0", kMin32, kMax32, PlusSign::Allowed, 0},
        {"2147483647", kMin32, kMax32, PlusSign::Allowed, kMax32},
        {"2147483648", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"-2147483648", kMin32, kMax32, PlusSign::Allowed, kMin32},
        {"-2147483649", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"-9223372036854775808", kMin64, kMax64, PlusSign::Allowed, kMin64},
        {"9223372036854775808", kMin64, kMax64, PlusSign::Allowed, std::nullopt},
        {"-", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"--1", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"-+1", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"+-1", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"- 1", kMin32, kMax32, PlusSign::Allowed, std::nullopt},
        {"-3", 1, 10, PlusSign::Allowed, std::nullopt},
        {"0", 1, 10, PlusSign::Allowed, std::nullopt},
        {"-5", -10, -1, PlusSign::Allowed, -5},
        {"5", -10, -1, PlusSign::Allowed, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_signed_number(c.text, c.min, c.max, c.plus), c.want);
    }
}

}
}
