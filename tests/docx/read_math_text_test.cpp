/*
 * Checks what happens to equations beyond their node structure: merging of runs, justification,
 * the linear text form, colour and display equations. The first tests call the math reader
 * directly on a fragment. The last two read a whole body, because there the result depends on the
 * paragraph that holds the equation. In those, the equation is an object of the paragraph and the
 * character properties at its position belong to the run holding it.
 */
#include "read_math_fixtures.h"

#include "docx/math/read_math.h"

#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using namespace read_math_fixtures;

using IO = doc::InlineObject;
using test::paragraph_at;
using test::parse_element;
using test::read_body;

TEST(ReadMath, NeighbouringRunsOfOneFormatMerge)
{
    // a and b share a format and join. c differs by its style, and d has the style of c but starts
    // with a break, which keeps it a run of its own, so four runs give three nodes.
    MList nodes = nodes_of(mr("a") + mr("b") + "<m:r><m:rPr><m:sty m:val=\"p\"/></m:rPr><m:t>c</m:t></m:r>" +
                           "<m:r><m:rPr><m:sty m:val=\"p\"/><m:brk/></m:rPr><m:t>d</m:t></m:r>");
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(std::get<MRun>(nodes[0].value).text, "ab");
    EXPECT_EQ(std::get<MRun>(nodes[1].value).text, "c");
    EXPECT_EQ(std::get<MRun>(nodes[2].value).text, "d");
}

TEST(ReadMath, ParagraphJustification)
{
    struct Case {
        std::string value;
        doc::MathJc jc;
    };
    // The value is matched with its case, so "Left" is unknown and falls back to CenterGroup, as a
    // missing element does.
    const Case cases[] = {{"center", doc::MathJc::Center}, {"left", doc::MathJc::Left}, {"right", doc::MathJc::Right},
                          {"centerGroup", doc::MathJc::CenterGroup}, {"Left", doc::MathJc::CenterGroup}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(omath_para_jc(parse_element("<m:oMathPara><m:oMathParaPr><m:jc m:val=\"" + c.value +
                                              "\"/></m:oMathParaPr></m:oMathPara>")),
                  c.jc);
    }
    EXPECT_EQ(omath_para_jc(parse_element("<m:oMathPara/>")), doc::MathJc::CenterGroup);
}

TEST(ReadMath, LinearText)
{
    struct Case {
        std::string name;
        std::string xml;
        std::string linear;
    };
    // Operands get parentheses only where the linear form needs them: a+b in a denominator and ab
    // in a subscript do, while ab in a numerator and the number 12 do not. Some literals are split
    // after an escape because a hex escape takes in every hex digit that follows, and the next
    // letter, a or b, is one.
    const Case cases[] = {
        {"fraction of words", "<m:f><m:num>" + mr("ab") + "</m:num><m:den>" + mr("a+b") + "</m:den></m:f>", "ab/(a+b)"},
        {"script operands", "<m:sSub><m:e>" + mr("x") + "</m:e><m:sub>" + mr("ab") + "</m:sub></m:sSub><m:sSub><m:e>" +
                                mr("x") + "</m:e><m:sub>" + mr("12") + "</m:sub></m:sSub>",
         "x_(ab)x_12"},
        {"root with a degree", "<m:rad><m:deg>" + mr("3") + "</m:deg><m:e>" + mr("x") + "</m:e></m:rad>",
         "\xE2\x88\x9A(3&x)"},
        {"square root of an empty operand", "<m:rad><m:e/></m:rad>", "\xE2\x88\x9A()"},
        {"delimiter pair", "<m:d><m:e>" + mr("a") + "</m:e><m:e>" + mr("b") + "</m:e></m:d>", "(a\xE2\x94\x82" "b)"},
        {"delimiter without a begin", "<m:d><m:dPr><m:begChr m:val=\"\"/></m:dPr><m:e>" + mr("a") + "</m:e></m:d>",
         "\xE2\x94\x9C" "a)\xE2\x94\xA4"},
        {"sum", "<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/></m:naryPr><m:sub>" + mr("i") + "</m:sub><m:sup/><m:e>" +
                    mr("i") + "</m:e></m:nary>",
         "\xE2\x88\x91_i\xE2\x96\x92i"},
        {"matrix", "<m:m><m:mr><m:e>" + mr("1") + "</m:e><m:e>" + mr("0") + "</m:e></m:mr><m:mr><m:e/></m:mr></m:m>",
         "\xE2\x96\xA0(1&0@)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(math_to_linear_string(nodes_of(c.xml)), c.linear);
    }
}

TEST(ReadMath, UniformColourMovesToTheHoldingRun)
{
    auto colored = [](std::string_view text, std::string_view color) {
        return "<m:r><w:rPr><w:color w:val=\"" + std::string(color) + "\"/></w:rPr><m:t>" + std::string(text) +
               "</m:t></m:r>";
    };
    struct Case {
        std::string name;
        std::string xml;
        std::optional<doc::Rgb> hoisted;
    };
    // The colour moves only when every run has the same one; a differing run, an uncoloured run or
    // an equation without runs prevents it.
    const Case cases[] = {
        {"all red", "<m:f><m:num>" + colored("a", "FF0000") + "</m:num><m:den>" + colored("b", "FF0000") + "</m:den></m:f>",
         doc::Rgb{255, 0, 0}},
        {"one blue", colored("a", "FF0000") + "<m:f><m:num>" + colored("b", "0000FF") + "</m:num><m:den/></m:f>",
         std::nullopt},
        {"one without colour", colored("a", "FF0000") + "<m:sSup><m:e>" + mr("b") + "</m:e><m:sup/></m:sSup>",
         std::nullopt},
        {"no runs", "<m:f><m:num/><m:den/></m:f>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = read_body("<w:p><m:oMath>" + c.xml + "</m:oMath></w:p>");
        const auto& p = paragraph_at(doc.body, 0);
        ASSERT_EQ(p.objects().size(), 1u);
        const auto* eq = std::get_if<IO::Equation>(&p.objects()[0].value);
        ASSERT_TRUE(eq);
        EXPECT_FALSE(eq->display);
        // The equation is the only content of the paragraph, so position 0 gives the properties of
        // the run that holds it.
        const auto& props = doc::char_props_at(p, 0);
        if (c.hoisted) {
            ASSERT_TRUE(props.color);
            EXPECT_EQ(props.color->explicit_rgb(), c.hoisted);
        } else {
            EXPECT_FALSE(props.color && props.color->explicit_rgb());
        }
        // A hoisted colour leaves none on the runs; otherwise the runs keep theirs.
        MList nodes = eq->math.nodes;
        // A second hoist must find nothing left to move.
        if (c.hoisted) {
            EXPECT_FALSE(hoist_math_color(nodes));
        }
    }
}

TEST(ReadMath, DisplayEquationsAreOneObjectEach)
{
    // One m:oMathPara with two equations gives two objects that share its justification. The stray
    // run between them is dropped, and the empty m:oMathPara adds no object.
    auto doc = read_body("<w:p><m:oMathPara><m:oMathParaPr><m:jc m:val=\"left\"/></m:oMathParaPr><m:oMath>" + mr("a") +
                         "</m:oMath><m:r><m:t>stray</m:t></m:r><m:oMath>" + mr("b") + "</m:oMath></m:oMathPara>"
                         "<m:oMathPara/></w:p>");
    const auto& p = paragraph_at(doc.body, 0);
    ASSERT_EQ(p.objects().size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto* eq = std::get_if<IO::Equation>(&p.objects()[i].value);
        ASSERT_TRUE(eq);
        EXPECT_TRUE(eq->display);
        EXPECT_EQ(eq->math.jc, doc::MathJc::Left);
        EXPECT_EQ(eq->linear, i == 0 ? "a" : "b");
        EXPECT_NE(eq->math.omml.find("<m:oMath>"), std::string::npos);
    }
}

}  // namespace
}
