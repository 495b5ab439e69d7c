#pragma once

// The equations of the flow flatten tests, built in a unit of their own: a unit that builds math
// nodes compiles the copy, move and destruction of every kind of node.

#include "flow_flatten_fixtures.h"

namespace calvera::formats::flow {
namespace flow_flatten_fixtures {

// x with the superscript 2, as nodes only: the linear text is left for the flattener to write.
IO x_squared_equation(bool display);

}
}
