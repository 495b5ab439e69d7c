/*
 * Builds the node table's cases for delimiters, border boxes, equation arrays, phantoms and
 * matrices, each paired with the exact markup expected from body().
 */
#include "mathml_writer_node_cases.h"

#include "mathml_writer_fixtures.h"

#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

std::vector<NodeCase> enclosure_cases()
{
    // No separator is set, yet the expected markup has a bar between the elements. Turning grow
    // off puts stretchy="false" on the fences and on the separators alike.
    MNode::Delim fixed;
    fixed.beg = U'(';
    fixed.end = U')';
    fixed.grow = false;
    fixed.elems = std::vector<MList>{{run("a")}, {run("b")}, {run("c")}};
    MNode::BorderBox all_sides;
    all_sides.e = MList{run("x")};
    // The variants copy all_sides, so each differs just in the flags set on it. With every side
    // drawn the notation is "box"; with index 0 hidden the remaining sides are listed by name,
    // followed by the strike; with all hidden it is empty.
    MNode::BorderBox top_hidden = all_sides;
    top_hidden.hide[0] = true;
    top_hidden.strike[0] = true;
    MNode::BorderBox none = all_sides;
    none.hide = {true, true, true, true};
    MNode::Phant hidden{false, false, false, false, {run("x")}};
    MNode::Phant zero{false, true, true, true, {run("x")}};
    // Three columns but two alignments: the third cell is written without a columnalign attribute.
    MNode::Matrix matrix{{{{run("a")}, {run("b")}, {run("c")}}}, {doc::ColJc::Right, doc::ColJc::Left}};

    return {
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
        {{MNode{hidden}}, "<mphantom><mi>x</mi></mphantom>"},
        {{MNode{zero}}, "<mpadded width=\"0\" height=\"0\" depth=\"0\"><mphantom><mi>x</mi></mphantom></mpadded>"},
        {{MNode{matrix}},
         "<mtable><mtr><mtd columnalign=\"right\"><mi>a</mi></mtd><mtd columnalign=\"left\"><mi>b</mi></mtd>"
         "<mtd><mi>c</mi></mtd></mtr></mtable>"},
    };
}

}
}
