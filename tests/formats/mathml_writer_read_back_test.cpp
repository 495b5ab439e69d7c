#include "formats/mathml/mathml_writer.h"

#include "mathml_writer_fixtures.h"

#include "doc/math_linear.h"
#include "doc/math_parse.h"
#include "formats/mathml/mathml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace {

using namespace mathml_writer_fixtures;

TEST(MathmlWriter, DepthSixtyFourIsTheLastWritten)
{
    // Boxed adds one level per node: the list of the 64th box is at depth 64, of the 65th at 65.
    auto boxes = [](int count) {
        MList nodes{run("x")};
        for (int i = 0; i < count; ++i)
            nodes = MList{MNode{MNode::Boxed{std::move(nodes)}}};
        return nodes;
    };
    EXPECT_NE(body(boxes(64)).find("<mi>x</mi>"), std::string::npos);
    EXPECT_EQ(body(boxes(65)).find("<mi>x</mi>"), std::string::npos);
}

TEST(MathmlWriter, PresentationAloneReadsBackTheSameText)
{
    // Every node kind both directions know, each written from its linear text. Delimiters are not
    // among them: they are written as fenced rows of operators, which read back as plain runs.
    const std::vector<std::string> equations = {
        "a+b",      "a/b",          "a\u00A6b",       "x^2",         "x_i",          "x_1^2",
        "_a^b\u2592X", "\u221A(x+1)", "\u221A(3&x)",    "\u2211_(i=1)^n\u2592i", "\u222B_0^1\u2592x",
        "sin\u2061x",      "x\u0302",      "\u00AFx",     "\u2581x",
        "\u25ADx",  "\u27E1x",      "\u23DFx",        "\u2588(a@b)", "\u25A0(a&b@c&d)", "lim\u252Cn",
        "12.5x",    "\u2192x",
    };
    for (const auto& linear : equations) {
        auto math = parse(equation_to_mathml(linear, false));
        const auto exact = read_html_math(math);
        ASSERT_TRUE(exact) << linear;
        EXPECT_EQ(exact->linear, linear);
        remove_annotations(math);
        const auto structural = read_html_math(math);
        ASSERT_TRUE(structural) << linear;
        EXPECT_EQ(structural->linear, doc::math_to_linear_string(doc::parse_linear_math(linear))) << linear;
    }
}

}
}
