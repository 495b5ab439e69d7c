/*
 * Checks how single runs inside an equation are read: which properties survive, which are dropped
 * and how text pieces join. A table pairs the markup of each case with the run it must give, or
 * with none, and one loop reads and compares them all.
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

TEST(ReadMath, Runs)
{
    struct Case {
        std::string name;
        std::string xml;
        std::optional<MRun> expected;
    };
    // A word run inside an equation takes its bold as the math style and is marked as normal text;
    // the same w:b on an m:r is dropped.
    MRun bold_normal = run("T");
    bold_normal.nor = true;
    bold_normal.sty = doc::MathSty::Bold;
    MRun styled = run("x");
    styled.sty = doc::MathSty::BoldItalic;
    styled.scr = doc::MathScr::DoubleStruck;
    // w:sz counts half-points, so 24 in the markup is 12 here.
    styled.size = 12;
    styled.color = doc::Rgb{255, 0, 0};
    MRun clipped = run("y");
    // brk holds the alignment of a break: 300 is capped to 255, while -1 and a missing m:alnAt
    // both give 0.
    clipped.brk = 255;
    MRun unaligned = run("y");
    unaligned.brk = 0;
    const Case cases[] = {
        {"break alone gives no run", "<m:r><m:rPr><m:brk/></m:rPr></m:r>", std::nullopt},
        {"word run is normal text", "<w:r><w:rPr><w:b/></w:rPr><w:t>T</w:t></w:r>", bold_normal},
        {"bold of a math run needs nor", "<m:r><w:rPr><w:b/></w:rPr><m:t>x</m:t></m:r>", run("x")},
        {"upper-case style is unknown", "<m:r><m:rPr><m:sty m:val=\"B\"/></m:rPr><m:t>x</m:t></m:r>", run("x")},
        {"style, alphabet, size and colour",
         "<m:r><m:rPr><m:scr m:val=\"double-struck\"/><m:sty m:val=\"bi\"/></m:rPr><w:rPr><w:sz w:val=\"24\"/>"
         "<w:color w:val=\"FF0000\"/></w:rPr><m:t>x</m:t></m:r>",
         styled},
        {"alignment is capped", "<m:r><m:rPr><m:brk m:alnAt=\"300\"/></m:rPr><m:t>y</m:t></m:r>", clipped},
        {"negative alignment", "<m:r><m:rPr><m:brk m:alnAt=\"-1\"/></m:rPr><m:t>y</m:t></m:r>", unaligned},
        {"break without alignment", "<m:r><m:rPr><m:brk/></m:rPr><m:t>y</m:t></m:r>", unaligned},
        {"text pieces and tabs join", "<m:r><m:t>a</m:t><w:tab/><m:t>b</m:t></m:r>", run("a\tb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MList nodes = nodes_of(c.xml);
        if (!c.expected) {
            EXPECT_TRUE(nodes.empty());
            continue;
        }
        ASSERT_EQ(nodes.size(), 1u);
        EXPECT_EQ(nodes[0], MNode{*c.expected});
    }
}

}  // namespace
}
