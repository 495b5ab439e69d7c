#include "docx/read_math.h"

#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using doc::MList;
using doc::MNode;
using doc::MRun;
using IO = doc::InlineObject;
using test::paragraph_at;
using test::parse_element;
using test::read_body;

MList nodes_of(std::string_view inner)
{
    return read_math(parse_element("<m:oMath>" + std::string(inner) + "</m:oMath>"), std::nullopt).nodes;
}

MNode one_node(std::string_view inner)
{
    MList nodes = nodes_of(inner);
    EXPECT_EQ(nodes.size(), 1u);
    return nodes.empty() ? MNode{} : nodes[0];
}

MRun run(std::string text)
{
    MRun r;
    r.text = std::move(text);
    return r;
}

MList runs(std::string text) { return MList{MNode{run(std::move(text))}}; }

std::string mr(std::string_view text) { return "<m:r><m:t>" + std::string(text) + "</m:t></m:r>"; }

TEST(ReadMath, Structures)
{
    struct Case {
        std::string name;
        std::string xml;
        MNode expected;
    };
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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(one_node(c.xml), c.expected);
    }
}

TEST(ReadMath, Runs)
{
    struct Case {
        std::string name;
        std::string xml;
        std::optional<MRun> expected;
    };
    MRun bold_normal = run("T");
    bold_normal.nor = true;
    bold_normal.sty = doc::MathSty::Bold;
    MRun styled = run("x");
    styled.sty = doc::MathSty::BoldItalic;
    styled.scr = doc::MathScr::DoubleStruck;
    styled.size = 12;
    styled.color = doc::Rgb{255, 0, 0};
    MRun clipped = run("y");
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

TEST(ReadMath, WrappersAreLookedThroughButDeletionsAreNot)
{
    EXPECT_EQ(nodes_of("<w:ins>" + mr("a") + "</w:ins><w:del>" + mr("b") + "</w:del><w:smartTag>" + mr("c") +
                       "</w:smartTag><w:sdt><w:sdtContent>" + mr("d") + "</w:sdtContent></w:sdt>"),
              runs("acd"));
}

TEST(ReadMath, MatricesAreBounded)
{
    std::string rows;
    for (int i = 0; i < 1200; ++i)
        rows += "<m:mr><m:e/></m:mr>";
    std::string wide = "<m:mr>";
    for (int i = 0; i < 70; ++i)
        wide += "<m:e/>";
    wide += "</m:mr>";
    MNode node = one_node("<m:m><m:mPr><m:mcs><m:mc><m:mcPr><m:count m:val=\"100\"/><m:mcJc m:val=\"left\"/></m:mcPr>"
                          "</m:mc><m:mc><m:mcPr><m:mcJc m:val=\"right\"/></m:mcPr></m:mc></m:mcs></m:mPr>" +
                          wide + rows + "</m:m>");
    const auto* m = std::get_if<MNode::Matrix>(&node.value);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->col_jc, std::vector<doc::ColJc>(64, doc::ColJc::Left));
    ASSERT_EQ(m->rows.size(), 1000u);
    EXPECT_EQ(m->rows[0].size(), 64u);
}

TEST(ReadMath, DeepArgumentsAreEmpty)
{
    // Each fraction puts its numerator two levels down; past the limit the arguments stay empty
    // while the structure itself is still read.
    std::string xml = mr("x");
    for (int i = 0; i < 40; ++i)
        xml = "<m:f><m:num>" + xml + "</m:num><m:den/></m:f>";
    MList nodes = nodes_of(xml);
    std::size_t levels = 0;
    const MList* list = &nodes;
    while (!list->empty()) {
        const auto* frac = std::get_if<MNode::Frac>(&(*list)[0].value);
        if (!frac)
            break;
        ++levels;
        list = &frac->num;
    }
    EXPECT_EQ(levels, 33u);
    EXPECT_TRUE(list->empty());
}

TEST(ReadMath, NeighbouringRunsOfOneFormatMerge)
{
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
        const auto& props = doc::char_props_at(p, 0);
        if (c.hoisted) {
            ASSERT_TRUE(props.color);
            EXPECT_EQ(props.color->explicit_rgb(), c.hoisted);
        } else {
            EXPECT_FALSE(props.color && props.color->explicit_rgb());
        }
        // A hoisted colour leaves none on the runs; otherwise the runs keep theirs.
        MList nodes = eq->math.nodes;
        if (c.hoisted) {
            EXPECT_FALSE(hoist_math_color(nodes));
        }
    }
}

TEST(ReadMath, DisplayEquationsAreOneObjectEach)
{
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

}
}
