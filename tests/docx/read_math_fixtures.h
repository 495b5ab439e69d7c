#pragma once

// The equations the tests of the Office Math reader read, and the nodes they expect.

#include "doc/math.h"

#include <string>
#include <string_view>

namespace calvera::docx {
namespace read_math_fixtures {

using doc::MList;
using doc::MNode;
using doc::MRun;

// The nodes of an equation holding `inner`.
MList nodes_of(std::string_view inner);
// The one node of an equation holding `inner`; a failure of the test when there are others.
MNode one_node(std::string_view inner);

MRun run(std::string text);
MList runs(std::string text);
// The markup of a math run of `text`.
std::string mr(std::string_view text);

}
}
