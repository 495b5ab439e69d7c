/*
 * Builds a table of runs paired with the mi, mn, mo and mtext tokens they must split into,
 * covering numbers, styles, escaping, color and plain text.
 */
#include "mathml_writer_node_cases.h"

#include "mathml_writer_fixtures.h"

#include <optional>
#include <string>
#include <vector>

namespace calvera::formats::mathml {
namespace mathml_writer_fixtures {

std::vector<NodeCase> token_cases()
{
    // The color is written as two hex digits per channel: 21, 96, 130 become 15, 60, 82.
    MRun color{"x"};
    color.color = doc::Rgb{21, 96, 130};
    MRun text{"if "};
    text.nor = true;

    // A comma joins a number just when a digit follows: 1,5 is one mn, 1,a gives three tokens.
    return {
        {{run("x&y")}, "<mi>x</mi><mo>&amp;</mo><mi>y</mi>"},
        {{run("3.14")}, "<mn>3.14</mn>"},
        {{run("1,5")}, "<mn>1,5</mn>"},
        {{run("1,a")}, "<mn>1</mn><mo>,</mo><mi>a</mi>"},
        {{run(".5")}, "<mn>.5</mn>"},
        {{run("5.")}, "<mn>5.</mn>"},
        {{run("x2+y")}, "<mi>x</mi><mn>2</mn><mo>+</mo><mi>y</mi>"},
        {{styled_run("x2", doc::MathSty::Plain)}, "<mi mathvariant=\"normal\">x</mi><mn>2</mn>"},
        {{styled_run("xy2", doc::MathSty::Bold)}, "<mi>\U0001D431</mi><mi>\U0001D432</mi><mn>\U0001D7D0</mn>"},
        {{styled_run("R", std::nullopt, doc::MathScr::DoubleStruck)}, "<mi>\u211D</mi>"},
        {{styled_run("\u03B1", doc::MathSty::Plain, doc::MathScr::Script)}, "<mi mathvariant=\"normal\">\u03B1</mi>"},
        {{run("a \u2003\u2200")}, "<mi>a</mi><mi>\u2200</mi>"},
        {{MNode{text}}, "<mtext>if </mtext>"},
        {{MNode{color}}, "<mi mathcolor=\"#156082\">x</mi>"},
        {{run("a<\"b\"")}, "<mi>a</mi><mo>&lt;</mo><mo>&quot;</mo><mi>b</mi><mo>&quot;</mo>"},
    };
}

}
}
