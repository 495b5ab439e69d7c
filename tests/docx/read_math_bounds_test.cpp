/*
 * Checks the limits of the math reader: which wrappers it looks through, how large a matrix may
 * grow and how deep arguments may nest. The tests feed oversized or wrapped markup to the fixture
 * helpers and inspect the node lists, where excess is cut off without failing the read.
 */
#include "read_math_fixtures.h"

#include "docx/math/read_math.h"

#include "read_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::docx {
namespace {

using namespace read_math_fixtures;

using IO = doc::InlineObject;
using test::paragraph_at;
using test::parse_element;
using test::read_body;

TEST(ReadMath, WrappersAreLookedThroughButDeletionsAreNot)
{
    EXPECT_EQ(nodes_of("<w:ins>" + mr("a") + "</w:ins><w:del>" + mr("b") + "</w:del><w:smartTag>" + mr("c") +
                       "</w:smartTag><w:sdt><w:sdtContent>" + mr("d") + "</w:sdtContent></w:sdt>"),
              runs("acd"));
}

TEST(ReadMath, MatricesAreBounded)
{
    // Together with the wide row in front this makes 1201 rows, of which 1000 are kept.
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
    // The first column group claims 100 columns and fills all 64 places with left, so the second
    // group's right never appears.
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
    // Follows numerators only, counting one fraction per step, and stops early at anything that is
    // not a fraction.
    while (!list->empty()) {
        const auto* frac = std::get_if<MNode::Frac>(&(*list)[0].value);
        if (!frac)
            break;
        ++levels;
        list = &frac->num;
    }
    EXPECT_EQ(levels, 33u);
    // An empty list here means the innermost "x" was cut off with the deepest 7 of the 40
    // fractions; had the walk reached it, the list would hold a run.
    EXPECT_TRUE(list->empty());
}

}  // namespace
}
