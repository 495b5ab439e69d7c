/*
 * Builds a table that pairs lists of math nodes with the exact MathML text expected for them. The
 * inputs range over operators with limits, function application, accents, bars, fractions,
 * radicals, scripts and limits, made either by the fixture builders or directly as MNode
 * alternatives. The expected strings hold just the markup of the nodes, with no math or semantics
 * element around it. The table is returned by value and shares no state with its caller.
 */
#include "mathml_writer_node_cases.h"

#include "mathml_writer_fixtures.h"

#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

// The first cases pin how the operator picks its wrapper: with two limits 0x2211 gives munderover
// and 0x222B gives msubsup, while without limits the operator stands bare. The trailing flags of
// nary hide limits that are present: one true leaves just the upper b in an mover, two leave
// neither.
std::vector<NodeCase> script_cases()
{
    // A function name made of two runs with different styles. It keeps an mrow around its three
    // letters, and just the plain s is marked normal, whereas the single plain run sin becomes one
    // mi.
    MNode::Func two_runs{{styled_run("s", doc::MathSty::Plain), run("in")}, {run("x")}};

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
