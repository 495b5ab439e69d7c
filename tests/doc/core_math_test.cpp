#include "doc/math.h"

#include "base/overloaded.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::doc;

namespace {

MNode run(std::string text) { return MNode(MRun{.text = std::move(text)}); }

MList list(std::string text) { return MList{run(std::move(text))}; }

}

TEST(MathChildList, FollowsTheSlotTable)
{
    MNode::Matrix matrix;
    matrix.rows = {{list("a"), list("b")}, {list("c"), list("d"), list("e")}};
    MNode::Delim delim;
    delim.elems = {list("x"), list("y")};

    struct Case {
        const char* name;
        MNode node;
        std::size_t slot;
        const char* first_text;  // text of the first run of the list found; nullptr: no slot
    };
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
        if (!c.first_text) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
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
    den->push_back(run("3"));
    EXPECT_EQ(std::get<MNode::Frac>(node.value).den.size(), 2u);
    EXPECT_EQ(math_child_list_mut(node, 2), nullptr);
}

TEST(MathListSize, CountsCharactersOfRunsAndOneForEachStructure)
{
    struct Case {
        const char* name;
        MList list;
        std::size_t size;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"a beta c", list("a\u03B2c"), 3},
        {"empty run", list(""), 0},
        {"fraction", {MNode::Frac{.num = list("12345"), .den = list("6")}}, 1},
        {"fraction then xy", {MNode::Frac{}, run("xy")}, 3},
        {"astral", list("\U0001D465y"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(math_list_size(c.list), c.size);
    }
}

TEST(CharToByteOffset, ConvertsCharacterIndices)
{
    const std::string text = "a\u03B2c";
    EXPECT_EQ(char_to_byte_offset(text, 0), 0u);
    EXPECT_EQ(char_to_byte_offset(text, 1), 1u);
    EXPECT_EQ(char_to_byte_offset(text, 2), 3u);
    EXPECT_EQ(char_to_byte_offset(text, 3), 4u);
    EXPECT_EQ(char_to_byte_offset(text, 99), 4u);
    EXPECT_EQ(char_to_byte_offset("", 1), 0u);
}

TEST(MNode, CopiesAndComparesWholeTrees)
{
    MNode original = MNode::Frac{.num = {MNode::Frac{.num = list("x"), .den = list("y")}}, .den = list("2")};
    MNode copy = original;
    EXPECT_EQ(copy, original);

    auto& inner = std::get<MNode::Frac>(std::get<MNode::Frac>(copy.value).num.front().value);
    std::get<MRun>(inner.num.front().value).text = "z";
    EXPECT_NE(copy, original);
    const auto& untouched = std::get<MNode::Frac>(std::get<MNode::Frac>(original.value).num.front().value);
    EXPECT_EQ(std::get<MRun>(untouched.num.front().value).text, "x");

    // Absent and present optional characters are different values.
    EXPECT_NE(MNode(MNode::Delim{.beg = U'('}), MNode(MNode::Delim{}));
    EXPECT_NE(MNode(MRun{.text = "x", .brk = 0}), MNode(MRun{.text = "x"}));
}

TEST(MNode, VisitsWithOverloadedHelper)
{
    const MList nodes = {run("ab"), MNode::Rad{.e = list("x")}, MNode::Nary{.chr = 0x2211}};
    std::string seen;
    for (const auto& node : nodes) {
        std::visit(calvera::base::overloaded{
                       [&](const MRun& r) { seen += "run:" + r.text + " "; },
                       [&](const MNode::Nary& n) { seen += n.chr == 0x2211 ? "sum " : "nary "; },
                       [&](const auto&) { seen += std::string(kMNodeNames[node.value.index()]) + " "; },
                   },
                   node.value);
    }
    EXPECT_EQ(seen, "run:ab rad sum ");
}
