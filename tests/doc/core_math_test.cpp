/*
 * Checks how a node's child lists are found by slot number, both for reading and for changing.
 * Fixed structures have a fixed number of slots, while delimiters, equation arrays and matrices
 * have as many as their contents. A slot that doesn't exist gives a null pointer, which callers
 * have to tell from an existing but empty list.
 */
#include "doc/math.h"
#include "doc/model_fields.h"

#include "core_math_fixtures.h"

#include "base/overloaded.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::doc;
using namespace calvera::doc::core_math_fixtures;

TEST(MathChildList, FollowsTheSlotTable)
{
    MNode::Matrix matrix;
    // The rows differ in length on purpose: two cells, then three. Slots run on row by row, so row
    // 0 has slots 0 and 1, row 1 has 2 to 4, and 5 is past the end. A fixed column count would
    // miss the last cell.
    matrix.rows = {{list("a"), list("b")}, {list("c"), list("d"), list("e")}};
    MNode::Delim delim;
    delim.elems = {list("x"), list("y")};

    struct Case {
        const char* name;
        MNode node;
        std::size_t slot;
        const char* first_text;  // text of the first run of the list found; nullptr: no slot
    };
    // A superscript-only script still keeps slot 1 for its empty sub, so slot numbers don't depend
    // on the kind. An empty delimiter has no slot 0.
    const Case cases[] = {
        {"run", run("x"), 0, nullptr},
        {"frac num", MNode::Frac{.num = list("n"), .den = list("d")}, 0, "n"},
        {"frac den", MNode::Frac{.num = list("n"), .den = list("d")}, 1, "d"},
        {"frac 2", MNode::Frac{.num = list("n"), .den = list("d")}, 2, nullptr},
        {"script sup kind keeps sub", MNode::Script{.kind = ScriptKind::Sup, .base = list("b"), .sup = list("p")}, 1, ""},
        {"script sup", MNode::Script{.kind = ScriptKind::Sup, .base = list("b"), .sup = list("p")}, 2, "p"},
        {"rad e", MNode::Rad{.deg = list("3"), .e = list("x")}, 1, "x"},
        {"nary e", MNode::Nary{.sub = list("0"), .sup = list("n"), .e = list("i")}, 2, "i"},
        {"nary 3", MNode::Nary{.e = list("i")}, 3, nullptr},
        {"delim 1", delim, 1, "y"},
        {"delim 2", delim, 2, nullptr},
        {"empty delim", MNode::Delim{}, 0, nullptr},
        {"func e", MNode::Func{.name = list("sin"), .e = list("x")}, 1, "x"},
        {"lim lim", MNode::Lim{.e = list("lim"), .lim = list("n")}, 1, "n"},
        {"acc", MNode::Acc{.e = list("a")}, 0, "a"},
        {"acc 1", MNode::Acc{.e = list("a")}, 1, nullptr},
        {"bar", MNode::Bar{.e = list("a")}, 0, "a"},
        {"borderBox", MNode::BorderBox{.e = list("a")}, 0, "a"},
        {"boxed", MNode::Boxed{.e = list("a")}, 0, "a"},
        {"groupChr", MNode::GroupChr{.e = list("a")}, 0, "a"},
        {"phant", MNode::Phant{.e = list("a")}, 0, "a"},
        {"eqArr 1", MNode::EqArr{.rows = {list("r0"), list("r1")}}, 1, "r1"},
        {"matrix 1", matrix, 1, "b"},
        {"matrix 2 is the second row's first cell", matrix, 2, "c"},
        {"matrix 4", matrix, 4, "e"},
        {"matrix 5", matrix, 5, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MList* found = math_child_list(c.node, c.slot);
        // Has to come before the string_view below, which can't be built from a null pointer.
        if (!c.first_text) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        // An empty expected text means the slot exists but its list has no nodes, so front() must
        // not be called.
        if (std::string_view(c.first_text).empty()) {
            EXPECT_TRUE(found->empty());
        } else {
            ASSERT_FALSE(found->empty());
            EXPECT_EQ(std::get<MRun>(found->front().value).text, c.first_text);
        }
    }
}

TEST(MathChildList, MutableLookupChangesTheNode)
{
    MNode node = MNode::Frac{.num = list("1"), .den = list("2")};
    MList* den = math_child_list_mut(node, 1);
    ASSERT_NE(den, nullptr);
    // The pointer leads into the node itself, so the push shows up there: den grows from one run
    // to two.
    den->push_back(run("3"));
    EXPECT_EQ(std::get<MNode::Frac>(node.value).den.size(), 2u);
    EXPECT_EQ(math_child_list_mut(node, 2), nullptr);
}
