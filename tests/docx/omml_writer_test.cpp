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

// No kept markup is set on the equation, so the writer has to work from the nodes. The comparison
// covers the whole list at once; the markup is printed on failure to show which structure changed.
TEST(OmmlWriter, EquationsFromNodesReadBackEqual)
{
    doc::Math math;
    math.nodes = every_structure();
    std::string out;
    write_equation(out, "", false, math, std::nullopt);
    EXPECT_EQ(out.find("m:oMathPara"), std::string::npos);
    EXPECT_EQ(read_back(out), math.nodes) << out;
}

TEST(OmmlWriter, WrittenPieces)
{
    struct Case {
        const char* what;
        MList nodes;
        const char* expected;
    };
    MNode::Nary integral;
    integral.e = runs({"f"});
    MNode::Delim plain;
    plain.beg = U'(';
    plain.end = U')';
    plain.sep = U'|';
    MNode::Delim open;
    open.beg = std::nullopt;
    open.end = U')';
    open.sep = U'|';
    MRun tiny = run("s");
    // Sizes are written in half points and kept within limits. 0.4 points would be 0.8 half points
    // and is raised to 2; 2000 points would be 4000 and is lowered to 3276.
    tiny.size = 0.4f;
    MRun huge = run("S");
    huge.size = 2000;
    MRun broken = run("b");
    // An index of 0 is still a break: it is written as an m:brk without a value, and must not be
    // taken for a run that has no break.
    broken.brk = 0;
    // Each expected text is a fragment, searched for in the output. In the padded matrix the
    // second row has one cell against three in the first, so two empty m:e elements follow the 4.
    const Case cases[] = {
        {"integral with defaults", MList{MNode(integral)},
         "<m:naryPr><m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr>"
         "</m:ctrlPr></m:naryPr><m:sub/><m:sup/>"},
        {"default delimiter without elements", MList{MNode(plain)},
         "<m:dPr><m:ctrlPr><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/><w:i/></w:rPr>"
         "</m:ctrlPr></m:dPr></m:d>"},
        {"no opening character", MList{MNode(open)}, "<m:begChr m:val=\"\"/>"},
        {"empty numerator", MList{MNode(MNode::Frac{doc::FracKind::Bar, {}, runs({"2"})})}, "<m:num/>"},
        {"small size", MList{MNode(tiny)}, "<w:sz w:val=\"2\"/><w:szCs w:val=\"2\"/>"},
        {"large size", MList{MNode(huge)}, "<w:sz w:val=\"3276\"/>"},
        {"break at index 0", MList{MNode(broken)}, "<m:rPr><m:brk/></m:rPr>"},
        {"padded matrix", MList{MNode(MNode::Matrix{{{runs({"1"}), runs({"2"}), runs({"3"})}, {runs({"4"})}}, {}})},
         "<m:mr><m:e><m:r><w:rPr><w:rFonts w:ascii=\"Cambria Math\" w:hAnsi=\"Cambria Math\"/></w:rPr>"
         "<m:t xml:space=\"preserve\">4</m:t></m:r></m:e><m:e/><m:e/></m:mr>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        write_math_nodes(out, c.nodes, 0);
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    }
}

}  // namespace
}
