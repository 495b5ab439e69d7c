/*
 * Builds pairs of node lists and the exact presentation markup expected for them, from n-ary
 * operators, functions, accents, fractions and scripts to delimiters, boxes, phantoms and
 * matrices. The nodes that need several fields set are prepared first as locals and then wrapped
 * in the returned list; the others are written in place.
 */
#include "mathml_writer_node_cases.h"

#include "mathml_writer_fixtures.h"

#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

std::vector<NodeCase> layout_cases()
{
    // With grow off, the opening and closing fences and each separator carry stretchy="false". The
    // three elements give two separators, written as bars because none is set here.
    MNode::Delim fixed;
    fixed.beg = U'(';
    fixed.end = U')';
    fixed.grow = false;
    fixed.elems = std::vector<MList>{{run("a")}, {run("b")}, {run("c")}};
    MNode::BorderBox all_sides;
    all_sides.e = MList{run("x")};
    // Index 0 is the top side in hide and the horizontal line in strike, so this box must list
    // bottom, left and right and then horizontalstrike. It is copied before any flag changes,
    // which keeps all_sides as the plain "box" case.
    MNode::BorderBox top_hidden = all_sides;
    top_hidden.hide[0] = true;
    top_hidden.strike[0] = true;
    MNode::BorderBox none = all_sides;
    none.hide = {true, true, true, true};
    // Both phantoms hide their content. The three flags set in the second one also take away its
    // width, height and depth, which wraps the mphantom in an mpadded with zero sizes.
    MNode::Phant hidden{false, false, false, false, {run("x")}};
    MNode::Phant zero{false, true, true, true, {run("x")}};
    // One row of three cells with alignments for two columns, so the last mtd has no columnalign.
    MNode::Matrix matrix{{{{run("a")}, {run("b")}, {run("c")}}}, {doc::ColJc::Right, doc::ColJc::Left}};
    // The name is split over two runs on purpose: it cannot become one mi and is written as an
    // mrow. The single upright s needs mathvariant="normal", because a one-letter mi is italic by
    // default; the multi-letter sin below needs no such attribute.
    MNode::Func two_runs{{styled_run("s", doc::MathSty::Plain), run("in")}, {run("x")}};

    // The sum puts its limits under and over the operator, the integral beside it. A hidden limit
    // is left out even though its list is filled: hiding the lower one turns munderover into
    // mover, and hiding both leaves the bare operator, as empty lists do. Combining accents are
    // written as spacing characters, U+0302 as ^ and U+20D7 as U+2192. In a radical the degree
    // follows the base, and prescripts come after the mprescripts marker. In the equation array
    // the & is an alignment mark, so it leaves neither text nor a second cell.
    return {
        {{nary(0x2211, {run("a")}, {run("b")})},
         "<mrow><munderover><mo largeop=\"true\" movablelimits=\"false\">\u2211</mo><mrow><mi>a</mi></mrow>"
         "<mrow><mi>b</mi></mrow></munderover><mrow><mi>x</mi></mrow></mrow>"},
        {{nary(0x222B, {run("a")}, {run("b")})},
         "<mrow><msubsup><mo largeop=\"true\" movablelimits=\"false\">\u222B</mo><mrow><mi>a</mi></mrow>"
         "<mrow><mi>b</mi></mrow></msubsup><mrow><mi>x</mi></mrow></mrow>"},
        {{nary(0x2211, {}, {})},
         "<mrow><mo largeop=\"true\" movablelimits=\"false\">\u2211</mo><mrow><mi>x</mi></mrow></mrow>"},
        {{nary(0x2211, {run("a")}, {run("b")}, true)},
         "<mrow><mover><mo largeop=\"true\" movablelimits=\"false\">\u2211</mo><mrow><mi>b</mi></mrow></mover>"
         "<mrow><mi>x</mi></mrow></mrow>"},
        {{nary(0x2211, {run("a")}, {run("b")}, true, true)},
         "<mrow><mo largeop=\"true\" movablelimits=\"false\">\u2211</mo><mrow><mi>x</mi></mrow></mrow>"},
        {{MNode{fixed}},
         "<mrow><mo fence=\"true\" form=\"prefix\" stretchy=\"false\">(</mo><mrow><mi>a</mi></mrow>"
         "<mo separator=\"true\" stretchy=\"false\">|</mo><mrow><mi>b</mi></mrow>"
         "<mo separator=\"true\" stretchy=\"false\">|</mo><mrow><mi>c</mi></mrow>"
         "<mo fence=\"true\" form=\"postfix\" stretchy=\"false\">)</mo></mrow>"},
        {{MNode{all_sides}}, "<menclose notation=\"box\"><mi>x</mi></menclose>"},
        {{MNode{top_hidden}}, "<menclose notation=\"bottom left right horizontalstrike\"><mi>x</mi></menclose>"},
        {{MNode{none}}, "<menclose notation=\"\"><mi>x</mi></menclose>"},
        {{MNode{MNode::EqArr{{{run("x&=1")}}}}},
         "<mtable displaystyle=\"true\"><mtr><mtd><mi>x</mi><mo>=</mo><mn>1</mn></mtd></mtr></mtable>"},
        {{MNode{MNode::Func{{styled_run("sin", doc::MathSty::Plain)}, {run("x")}}}},
         "<mrow><mi>sin</mi><mo>\u2061</mo><mrow><mi>x</mi></mrow></mrow>"},
        {{MNode{two_runs}},
         "<mrow><mrow><mi mathvariant=\"normal\">s</mi><mi>i</mi><mi>n</mi></mrow><mo>\u2061</mo>"
         "<mrow><mi>x</mi></mrow></mrow>"},
        {{MNode{MNode::Func{{run("f2")}, {run("x")}}}},
         "<mrow><mrow><mi>f</mi><mn>2</mn></mrow><mo>\u2061</mo><mrow><mi>x</mi></mrow></mrow>"},
        {{MNode{MNode::Acc{0x0302, {run("x")}}}}, "<mover accent=\"true\"><mrow><mi>x</mi></mrow><mo>^</mo></mover>"},
        {{MNode{MNode::Acc{0x20D7, {run("x")}}}},
         "<mover accent=\"true\"><mrow><mi>x</mi></mrow><mo>\u2192</mo></mover>"},
        {{MNode{MNode::Bar{false, {run("x")}}}},
         "<munder accentunder=\"true\"><mrow><mi>x</mi></mrow><mo>_</mo></munder>"},
        {{MNode{hidden}}, "<mphantom><mi>x</mi></mphantom>"},
        {{MNode{zero}}, "<mpadded width=\"0\" height=\"0\" depth=\"0\"><mphantom><mi>x</mi></mphantom></mpadded>"},
        {{MNode{matrix}},
         "<mtable><mtr><mtd columnalign=\"right\"><mi>a</mi></mtd><mtd columnalign=\"left\"><mi>b</mi></mtd>"
         "<mtd><mi>c</mi></mtd></mtr></mtable>"},
        {{MNode{MNode::Frac{doc::FracKind::NoBar, {run("a")}, {run("b")}}}},
         "<mfrac linethickness=\"0\"><mrow><mi>a</mi></mrow><mrow><mi>b</mi></mrow></mfrac>"},
        {{MNode{MNode::Frac{doc::FracKind::Skewed, {run("a")}, {run("b")}}}},
         "<mrow><mrow><mi>a</mi></mrow><mo>\u2044</mo><mrow><mi>b</mi></mrow></mrow>"},
        {{MNode{MNode::Rad{{run("3")}, false, {run("x")}}}},
         "<mroot><mrow><mi>x</mi></mrow><mrow><mn>3</mn></mrow></mroot>"},
        {{MNode{MNode::Script{doc::ScriptKind::Pre, {run("X")}, {run("a")}, {run("b")}}}},
         "<mmultiscripts><mrow><mi>X</mi></mrow><mprescripts/><mrow><mi>a</mi></mrow><mrow><mi>b</mi></mrow>"
         "</mmultiscripts>"},
        {{MNode{MNode::GroupChr{0x23DF, false, {run("x")}}}},
         "<munder><mrow><mi>x</mi></mrow><mo stretchy=\"true\">\u23DF</mo></munder>"},
        {{MNode{MNode::Lim{false, {styled_run("lim", doc::MathSty::Plain)}, {run("n")}}}},
         "<munder><mi>lim</mi><mrow><mi>n</mi></mrow></munder>"},
    };
}

}
}
