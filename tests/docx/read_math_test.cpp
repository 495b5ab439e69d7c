/*
 * Checks that the structures of Office Math, such as fractions, scripts, radicals and delimiters,
 * become the right kind of node with the right defaults. Each case is a single element, and its
 * expected node is written out in full. The comparison covers the whole node, so a changed default
 * or a swapped operand fails the case that uses it.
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

TEST(ReadMath, Structures)
{
    // On/off properties count as true when the element stands without a value, as m:degHide,
    // m:hideTop and m:zeroWid do here, and as false for "0" or "off".
    struct Case {
        std::string name;
        std::string xml;
        MNode expected;
    };
    // An empty character does not mean the same everywhere. For a delimiter, an empty m:begChr
    // means no opening character, while a missing one gives '('. For an accent, an empty m:chr
    // falls back to 0x0302. A delimiter that names only '[' keeps ')' as its end and '|' as its
    // separator, and one without m:e still gets one empty element.
    const Case cases[] = {
        {"fraction", "<m:f><m:num>" + mr("a") + "</m:num><m:den>" + mr("b") + "</m:den></m:f>",
         MNode::Frac{doc::FracKind::Bar, runs("a"), runs("b")}},
        {"skewed fraction", "<m:f><m:fPr><m:type m:val=\"skw\"/></m:fPr><m:num/><m:den/></m:f>",
         MNode::Frac{doc::FracKind::Skewed, {}, {}}},
        {"superscript", "<m:sSup><m:e>" + mr("x") + "</m:e><m:sup>" + mr("2") + "</m:sup></m:sSup>",
         MNode::Script{doc::ScriptKind::Sup, runs("x"), {}, runs("2")}},
        {"sub and superscript ignore nothing",
         "<m:sSubSup><m:e>" + mr("x") + "</m:e><m:sub>" + mr("i") + "</m:sub><m:sup>" + mr("2") + "</m:sup></m:sSubSup>",
         MNode::Script{doc::ScriptKind::SubSup, runs("x"), runs("i"), runs("2")}},
        {"radical with hidden degree", "<m:rad><m:radPr><m:degHide/></m:radPr><m:deg/><m:e>" + mr("2") + "</m:e></m:rad>",
         MNode::Rad{{}, true, runs("2")}},
        {"n-ary without a character is an integral",
         "<m:nary><m:naryPr><m:chr/><m:limLoc m:val=\"undOvr\"/></m:naryPr><m:sub/><m:sup/><m:e/></m:nary>",
         MNode::Nary{0x222B, doc::LimLoc::UndOvr, false, false, false, {}, {}, {}}},
        {"delimiter with an empty begin character",
         "<m:d><m:dPr><m:begChr m:val=\"\"/></m:dPr><m:e/></m:d>",
         MNode::Delim{std::nullopt, U')', U'|', true, false, {MList{}}}},
        {"delimiter without elements has one", "<m:d/>", MNode::Delim{U'(', U')', U'|', true, false, {MList{}}}},
        {"delimiter with two elements and a shape match",
         "<m:d><m:dPr><m:begChr m:val=\"[\"/><m:grow m:val=\"0\"/><m:shp m:val=\"match\"/></m:dPr><m:e>" + mr("a") +
             "</m:e><m:e>" + mr("b") + "</m:e></m:d>",
         MNode::Delim{U'[', U')', U'|', false, true, {runs("a"), runs("b")}}},
        {"accent with an empty character", "<m:acc><m:accPr><m:chr m:val=\"\"/></m:accPr><m:e/></m:acc>",
         MNode::Acc{0x0302, {}}},
        {"bar on top", "<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr><m:e/></m:bar>", MNode::Bar{true, {}}},
        {"upper limit", "<m:limUpp><m:e>" + mr("x") + "</m:e><m:lim>" + mr("n") + "</m:lim></m:limUpp>",
         MNode::Lim{true, runs("x"), runs("n")}},
        {"function", "<m:func><m:fName>" + mr("sin") + "</m:fName><m:e>" + mr("x") + "</m:e></m:func>",
         MNode::Func{runs("sin"), runs("x")}},
        {"group character", "<m:groupChr><m:groupChrPr><m:pos m:val=\"top\"/></m:groupChrPr><m:e/></m:groupChr>",
         MNode::GroupChr{0x23DF, true, {}}},
        {"border box", "<m:borderBox><m:borderBoxPr><m:hideTop/><m:strikeTLBR/></m:borderBoxPr><m:e/></m:borderBox>",
         MNode::BorderBox{{true, false, false, false}, {false, false, false, true}, {}}},
        {"phantom", "<m:phant><m:phantPr><m:show m:val=\"off\"/><m:zeroWid/></m:phantPr><m:e/></m:phant>",
         MNode::Phant{false, true, false, false, {}}},
        {"equation array", "<m:eqArr><m:e>" + mr("a") + "</m:e><m:e/></m:eqArr>",
         MNode::EqArr{{runs("a"), MList{}}}},
    };
    for (const auto& c : cases) {
        // Names the failing case in the output, since all cases share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(one_node(c.xml), c.expected);
    }
}

}  // namespace
}
