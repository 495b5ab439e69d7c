// Equations built or edited in the model are written from their math nodes as Office Math, which
// the reader brings back to the same nodes; markup read from a file goes back as it was.

#include "docx/read_math.h"
#include "docx/write_omml.h"

#include "drawing_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;

MRun run(std::string text)
{
    MRun r;
    r.text = std::move(text);
    return r;
}

MList runs(std::initializer_list<const char*> texts)
{
    MList out;
    for (const char* t : texts)
        out.push_back(MNode(run(t)));
    return out;
}

// One of every structure, with the properties that are written when they differ from the default.
MList every_structure()
{
    MList nodes;
    MRun styled = run("x");
    styled.sty = doc::MathSty::Bold;
    styled.scr = doc::MathScr::DoubleStruck;
    styled.size = 14;
    styled.color = doc::Rgb{0x12, 0x34, 0x56};
    styled.brk = 3;
    nodes.push_back(MNode(styled));
    MRun text = run("if");
    text.nor = true;
    text.font = "Carlito";
    nodes.push_back(MNode(text));
    nodes.push_back(MNode(MNode::Frac{doc::FracKind::Skewed, runs({"1"}), runs({"2"})}));
    nodes.push_back(MNode(MNode::Frac{doc::FracKind::Bar, {}, runs({"n"})}));
    nodes.push_back(MNode(MNode::Script{doc::ScriptKind::SubSup, runs({"a"}), runs({"i"}), runs({"2"})}));
    nodes.push_back(MNode(MNode::Script{doc::ScriptKind::Pre, runs({"b"}), runs({"k"}), runs({"j"})}));
    nodes.push_back(MNode(MNode::Rad{{}, true, runs({"y"})}));
    MNode::Nary sum;
    sum.chr = U'∑';
    sum.lim_loc = doc::LimLoc::UndOvr;
    sum.sub = runs({"i=1"});
    sum.sup = runs({"n"});
    sum.e = runs({"i"});
    nodes.push_back(MNode(sum));
    MNode::Nary integral;
    integral.e = runs({"f"});
    nodes.push_back(MNode(integral));
    MNode::Delim set;
    set.beg = U'{';
    set.end = std::nullopt;
    set.sep = U',';
    set.grow = false;
    set.shp_match = true;
    set.elems = {runs({"a"}), runs({"b"})};
    nodes.push_back(MNode(set));
    MNode::Delim parens;
    parens.beg = U'(';
    parens.end = U')';
    parens.sep = U'|';
    parens.elems = {runs({"c"})};
    nodes.push_back(MNode(parens));
    nodes.push_back(MNode(MNode::Func{runs({"sin"}), runs({"θ"})}));
    nodes.push_back(MNode(MNode::Lim{true, runs({"x"}), runs({"→"})}));
    nodes.push_back(MNode(MNode::Acc{U'̃', runs({"v"})}));
    nodes.push_back(MNode(MNode::Bar{true, runs({"z"})}));
    nodes.push_back(MNode(MNode::BorderBox{{true, false, true, false}, {false, true, false, true}, runs({"q"})}));
    nodes.push_back(MNode(MNode::Boxed{runs({"w"})}));
    nodes.push_back(MNode(MNode::GroupChr{U'⏞', true, runs({"abc"})}));
    nodes.push_back(MNode(MNode::EqArr{{runs({"x=1"}), runs({"y=2"})}}));
    nodes.push_back(MNode(MNode::Matrix{{{runs({"1"}), runs({"2"}), runs({"3"})}, {runs({"4"}), {}, {}}},
                                        {doc::ColJc::Left, doc::ColJc::Center, doc::ColJc::Right}}));
    nodes.push_back(MNode(MNode::Phant{false, true, false, true, runs({"p"})}));
    return nodes;
}

MList read_back(const std::string& xml)
{
    const XmlNode wrapper = test::drawing_element("<w:x>" + xml + "</w:x>");
    const XmlNode* omath = wrapper.find("m:oMath");
    EXPECT_NE(omath, nullptr) << xml;
    return omath ? read_math(*omath, std::nullopt).nodes : MList{};
}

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
    tiny.size = 0.4f;
    MRun huge = run("S");
    huge.size = 2000;
    MRun broken = run("b");
    broken.brk = 0;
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

}
}
