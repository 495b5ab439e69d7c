// Equations built or edited in the model are written from their math nodes as Office Math, which
// the reader brings back to the same nodes; markup read from a file goes back as it was.

#include "omml_writer_fixtures.h"

#include "docx/math/read_math.h"
#include "docx/math/write_omml.h"

#include "drawing_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using namespace omml_writer_fixtures;

TEST(OmmlWriter, KeptMarkupAndColours)
{
    doc::Math kept;
    kept.omml = "<m:oMath><m:r><m:t>x</m:t></m:r></m:oMath>";
    kept.nodes = runs({"x"});
    std::string out;
    write_equation(out, "x", false, kept, std::nullopt);
    EXPECT_EQ(out, kept.omml);

    // A new colour on the holding run makes the equation be written afresh, every run coloured.
    out.clear();
    write_equation(out, "x", false, kept, doc::Rgb{0xFF, 0, 0});
    EXPECT_NE(out.find("<w:color w:val=\"FF0000\"/>"), std::string::npos) << out;

    // Nothing but the linear text: the equation is built from it.
    out.clear();
    write_equation(out, "", true, doc::Math{}, std::nullopt);
    EXPECT_EQ(out, "<m:oMathPara><m:oMath></m:oMath></m:oMathPara>");
    out.clear();
    doc::Math left;
    left.jc = doc::MathJc::Left;
    write_equation(out, "a", true, left, std::nullopt);
    EXPECT_NE(out.find("<m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr>"), std::string::npos);
    EXPECT_NE(out.find(">a</m:t>"), std::string::npos);
}

TEST(OmmlWriter, DeepNestingIsCut)
{
    MList nodes = runs({"x"});
    for (int i = 0; i < 66; ++i)
        nodes = MList{MNode(MNode::Frac{doc::FracKind::Bar, std::move(nodes), {}})};
    std::string out;
    write_math_nodes(out, nodes, 0);
    std::size_t fractions = 0;
    for (std::size_t at = out.find("<m:f>"); at != std::string::npos; at = out.find("<m:f>", at + 1))
        ++fractions;
    EXPECT_EQ(fractions, 65u);
    EXPECT_NE(out.find("<m:num></m:num>"), std::string::npos);
}

TEST(OmmlWriter, EquationRowsAreNumbered)
{
    const auto array = [](std::vector<MList> rows) {
        doc::Math math;
        math.nodes = MList{MNode(MNode::EqArr{std::move(rows)})};
        return math;
    };
    std::uint32_t counter = 0;
    const auto first = number_equation_rows(array({runs({"a=1#"}), runs({"b=2#"})}), true, counter);
    ASSERT_TRUE(first);
    const auto& rows = std::get<MNode::EqArr>(first->nodes.front().value).rows;
    ASSERT_EQ(rows[1].size(), 2u);
    const auto& number = std::get<MNode::Delim>(rows[1][1].value);
    EXPECT_EQ(number.elems, std::vector<MList>{runs({"2"})});
    EXPECT_EQ(number.sep, std::nullopt);

    const auto second = number_equation_rows(array({runs({"c=3#(9)"}), runs({"d=4#"})}), true, counter);
    ASSERT_TRUE(second);
    const auto& more = std::get<MNode::EqArr>(second->nodes.front().value).rows;
    EXPECT_EQ(more[0].size(), 1u) << "a row with its own number gets none";
    EXPECT_EQ(std::get<MNode::Delim>(more[1][1].value).elems, std::vector<MList>{runs({"4"})});
    EXPECT_FALSE(number_equation_rows(array({runs({"e"})}), true, counter));
    EXPECT_FALSE(number_equation_rows(array({runs({"e#"})}), false, counter));

    std::string out;
    write_equation(out, "", true, *first, std::nullopt);
    EXPECT_NE(out.find("<m:maxDist m:val=\"1\"/>"), std::string::npos);
    EXPECT_NE(out.find("<m:dPr><m:sepChr m:val=\"\"/><m:ctrlPr>"), std::string::npos) << out;
}

}  // namespace
}
