/*
 * Checks how math content is measured, converted, copied and visited. Sizes and offsets count
 * Unicode characters, while the strings are UTF-8, so the cases mix letters of one, two and four
 * bytes. The tree tests show that nodes own their children by value and that a visitor can treat a
 * few kinds specially and name the rest by their index.
 */
#include "doc/math.h"
#include "doc/model_fields.h"

#include "core_math_fixtures.h"

#include "base/overloaded.h"

#include <gtest/gtest.h>

#include <string>

using namespace calvera::doc;
using namespace calvera::doc::core_math_fixtures;

TEST(MathListSize, CountsCharactersOfRunsAndOneForEachStructure)
{
    struct Case {
        const char* name;
        MList list;
        std::size_t size;
    };
    // A fraction counts 1 even with six digits inside, so a fraction followed by "xy" gives 3. An
    // empty run adds nothing.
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
    // The middle letter takes two bytes, so characters 0 to 3 start at bytes 0, 1, 3 and 4. An
    // index past the end, such as 99, stops at the length, 4.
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

    // Walks from the outer fraction's numerator to the inner fraction. Changing its run two levels
    // down shows whether the copy is deep.
    auto& inner = std::get<MNode::Frac>(std::get<MNode::Frac>(copy.value).num.front().value);
    std::get<MRun>(inner.num.front().value).text = "z";
    EXPECT_NE(copy, original);
    const auto& untouched = std::get<MNode::Frac>(std::get<MNode::Frac>(original.value).num.front().value);
    EXPECT_EQ(std::get<MRun>(untouched.num.front().value).text, "x");

    // Absent and present optional characters are different values.
    EXPECT_NE(MNode(MNode::Delim{.beg = U'('}), MNode(MNode::Delim{}));
    // A brk of 0 is a set value, not a missing one.
    EXPECT_NE(MNode(MRun{.text = "x", .brk = 0}), MNode(MRun{.text = "x"}));
}

TEST(MNode, VisitsWithOverloadedHelper)
{
    const MList nodes = {run("ab"), MNode::Rad{.e = list("x")}, MNode::Nary{.chr = 0x2211}};
    std::string seen;
    for (const auto& node : nodes) {
        // Runs and Nary have their own handlers; the generic one looks up the name by variant
        // index, so kMNodeNames must keep the variant's order.
        std::visit(calvera::base::overloaded{
                       [&](const MRun& r) { seen += "run:" + r.text + " "; },
                       [&](const MNode::Nary& n) { seen += n.chr == 0x2211 ? "sum " : "nary "; },
                       [&](const auto&) { seen += std::string(kMNodeNames[node.value.index()]) + " "; },
                   },
                   node.value);
    }
    EXPECT_EQ(seen, "run:ab rad sum ");
}
