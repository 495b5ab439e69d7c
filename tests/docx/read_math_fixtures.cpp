/*
 * Wraps fragments of Office Math markup in an equation, runs the reader on them, and builds the
 * runs that tests compare with.
 */
#include "read_math_fixtures.h"

#include "docx/math/read_math.h"

#include "read_fixture.h"

#include <gtest/gtest.h>

namespace calvera::docx {
namespace read_math_fixtures {

using test::parse_element;

MList nodes_of(std::string_view inner)
{
    return read_math(parse_element("<m:oMath>" + std::string(inner) + "</m:oMath>"), std::nullopt).nodes;
}

MNode one_node(std::string_view inner)
{
    MList nodes = nodes_of(inner);
    EXPECT_EQ(nodes.size(), 1u);
    // EXPECT_EQ does not stop the test, so an empty list must not be indexed here.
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

}
}
