/*
 * Builds a one-node equation from a single reused run: each node holds its own copy, so changing
 * the text to "2" leaves the base at "x".
 */
#include "flow_flatten_math_fixtures.h"

#include "doc/math.h"

namespace calvera::formats::flow {
namespace flow_flatten_fixtures {

IO x_squared_equation(bool display)
{
    IO::Equation equation;
    equation.display = display;
    doc::MRun run;
    run.text = "x";
    doc::MNode::Script script;
    script.kind = doc::ScriptKind::Sup;
    script.base = {doc::MNode{run}};
    run.text = "2";
    script.sup = {doc::MNode{run}};
    equation.math.nodes = {doc::MNode{script}};
    return IO{std::move(equation)};
}

}
}
