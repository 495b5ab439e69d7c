/*
 * Runs each node case through body() and compares the markup exactly, then checks the mapping of
 * plain text to bold mathematical characters.
 */
#include "formats/mathml/mathml_writer.h"

#include "mathml_writer_fixtures.h"
#include "mathml_writer_node_cases.h"

#include <gtest/gtest.h>

#include <vector>

namespace calvera::formats::mathml {
namespace {

using namespace mathml_writer_fixtures;

TEST(MathmlWriter, NodeTable)
{
    const auto check = [](const std::vector<NodeCase>& cases) {
        for (const auto& [nodes, expected] : cases)
            EXPECT_EQ(body(nodes), expected) << expected;
    };
    check(script_cases());
    check(enclosure_cases());
    check(token_cases());
    // Letters and digits move to their bold code points, while the full stop and comma stay as
    // they are.
    EXPECT_EQ(math_bold_text("Aa0.,"), "\U0001D400\U0001D41A\U0001D7CE.,");
}

}
}
