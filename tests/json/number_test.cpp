/*
 * Checks how floats and doubles are spelled, both as JSON text and in messages. Two helpers run
 * the formatters on a local buffer and return the text as a string. The table tests compare that
 * text exactly, so a lost sign on zero or a missing `.0` fails, and they trace the expected
 * spelling to identify the failing row.
 */
#include "json/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace calvera::json {
namespace {

std::string f32(float v)
{
    char buf[kNumberBufferSize];
    // The formatter runs before the string is built from buf, and its result marks where the text
    // ends, so buf needs no terminating null.
    return std::string(buf, format_f32(v, buf));
}

std::string f64(double v)
{
    char buf[kNumberBufferSize];
    return std::string(buf, format_f64(v, buf));
}

TEST(NumberSpelling, SinglePrecision)
{
    struct Case {
        float value;
        std::string_view text;
    };
    // Rows sit on both sides of each switch to an exponent: 0.000001 stays plain but 1e-7 does
    // not, and 1.5e12 stays plain but 1e13 becomes `1e+13`, with a plus sign.
    const Case cases[] = {
        {12.0f, "12.0"},
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.1f, "0.1"},
        {36.0f, "36.0"},
        {-5.5f, "-5.5"},
        {0.000001f, "0.000001"},
        {1e-7f, "1e-7"},
        {0.00000015f, "1.5e-7"},
        {1e12f, "1000000000000.0"},
        {1.5e12f, "1500000000000.0"},
        {1e13f, "1e+13"},
        {1.25e13f, "1.25e+13"},
        {16777216.0f, "16777216.0"},
        {0.25f, "0.25"},
        {-1.75f, "-1.75"},
        {1234.5f, "1234.5"},
        {-65535.0f, "-65535.0"},
        {65535.75f, "65535.75"},
        {65536.25f, "65536.25"},
        {1.15f, "1.15"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::nanf(""), "null"},
        {std::numeric_limits<float>::infinity(), "null"},
        {-std::numeric_limits<float>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f32(c.value), c.text);
    }
}

TEST(NumberSpelling, DoublePrecision)
{
    struct Case {
        double value;
        std::string_view text;
    };
    // Doubles switch at other points than floats: 0.00001 is plain but 0.000001 becomes `1e-6`,
    // 1e15 is plain but 1e16 is not, and a positive exponent has no plus sign.
    const Case cases[] = {
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {0.1, "0.1"},
        {1.0, "1.0"},
        {1e15, "1000000000000000.0"},
        {1e16, "1e16"},
        {-1.5e16, "-1.5e16"},
        {1.7976931348623157e308, "1.7976931348623157e308"},
        {123456789012345.6, "123456789012345.6"},
        {0.000012345, "0.000012345"},
        {5e-324, "5e-324"},
        {-0.0, "-0.0"},
        {std::numeric_limits<double>::infinity(), "null"},
        {0.00001, "0.00001"},
        {0.000001, "1e-6"},
        {-2.5e-300, "-2.5e-300"},
        {std::nan(""), "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f64(c.value), c.text);
    }
}

TEST(NumberSpelling, InMessages)
{
    EXPECT_EQ(display_float(3.0), "3.0");
    EXPECT_EQ(display_float(-0.0), "-0.0");
    EXPECT_EQ(display_float(1e40), "1e40");
    EXPECT_EQ(display_float(1.5e-7), "1.5e-7");
    EXPECT_EQ(display_float(0.0001), "0.0001");
    EXPECT_EQ(display_float(1e15), "1000000000000000.0");
    EXPECT_EQ(display_float(1e16), "1e16");
    EXPECT_EQ(display_float(0.1), "0.1");
    // Messages name infinity and NaN, where the JSON formatters write null for both.
    EXPECT_EQ(display_float(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(display_float(std::nan("")), "NaN");
}

}
}
