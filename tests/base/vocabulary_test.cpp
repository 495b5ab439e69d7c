/*
 * Exercises small value types and the error macros, each in a test of its own. The container tests
 * look at copying, equality, order and what a moved-from or empty object reports. The last test
 * sends results through local helper functions to show how TRY hands an error to the caller and
 * MUST ends the program.
 */
#include "base/box.h"
#include "base/cow.h"
#include "base/flat_map.h"
#include "base/opt_str.h"
#include "base/try.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace calvera::base;

TEST(Cow, CopiesOnlyWhenShared)
{
    Cow<std::vector<int>> a(std::vector<int>{1, 2, 3});
    Cow<std::vector<int>> b = a;
    EXPECT_TRUE(a.shares_with(b));

    // Both hold the same vector here, so asking to change b first gives it a copy of its own and a
    // keeps three elements.
    b.make_mut().push_back(4);
    EXPECT_FALSE(a.shares_with(b));
    EXPECT_EQ(a->size(), 3u);
    EXPECT_EQ(b->size(), 4u);

    const void* before = b.identity();
    b.make_mut().push_back(5);  // sole holder: changed in place
    EXPECT_EQ(b.identity(), before);
}

TEST(Cow, EqualityIsByValueWithIdentityShortCut)
{
    Cow<std::string> a(std::string("x"));
    // Built separately, so equality here has to come from comparing the text, not from shared
    // storage.
    Cow<std::string> b(std::string("x"));
    EXPECT_EQ(a, b);
    b.make_mut() = "y";
    EXPECT_NE(a, b);
}

TEST(Box, DeepCopyAndEquality)
{
    Box<std::string> empty;
    Box<std::string> a(std::string("kept"));
    Box<std::string> b = a;
    EXPECT_FALSE(empty.has_value());
    EXPECT_EQ(a, b);
    *b = "changed";
    EXPECT_EQ(*a, "kept");
    EXPECT_NE(a, b);
    EXPECT_NE(a, empty);
    EXPECT_EQ(empty, Box<std::string>());
    // ensure() gives an empty box a value that can be assigned to.
    empty.ensure() = "now";
    EXPECT_EQ(*empty, "now");
}

TEST(OptStr, UnsetIsNotEmpty)
{
    OptStr unset;
    OptStr empty("");
    OptStr name("Arial");
    EXPECT_FALSE(unset.has_value());
    EXPECT_TRUE(empty.has_value());
    EXPECT_NE(unset, empty);
    EXPECT_EQ(name, "Arial");
    // Unset sorts before the empty string, so the order agrees with the two being unequal.
    EXPECT_LT(unset, empty);
    EXPECT_LT(OptStr("a"), OptStr("b"));

    OptStr copy = name;
    OptStr moved = std::move(copy);
    // A moved-from OptStr is reliably unset, unlike a moved-from std::string, whose content is
    // unspecified.
    EXPECT_FALSE(copy.has_value());
    EXPECT_EQ(moved.view(), "Arial");
    moved = unset;
    EXPECT_FALSE(moved.has_value());
}

TEST(FlatMap, KeepsKeysSortedAndReplaces)
{
    FlatMap<std::string, int> m;
    m.insert_or_assign("b", 2);
    m.insert_or_assign("a", 1);
    // The second part tells whether the key was new. "b" exists already, so 3 replaces 2 and it is
    // false.
    auto [it, fresh] = m.insert_or_assign("b", 3);
    EXPECT_FALSE(fresh);
    EXPECT_EQ(it->second, 3);
    std::vector<std::string> keys;
    for (auto& [k, v] : m)
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(*m.get(std::string_view("a")), 1);
    // get() returns a pointer to the value, null for an absent key, so check it before
    // dereferencing.
    EXPECT_EQ(m.get(std::string_view("z")), nullptr);
    EXPECT_TRUE(m.erase(std::string_view("a")));
    EXPECT_EQ(m.size(), 1u);
}

namespace {

struct TestError {
    std::string text;
    std::string message() const { return text; }
};
template <typename T>
using TestResult = tl::expected<T, TestError>;

TestResult<int> parse_digit(char c)
{
    if (c < '0' || c > '9')
        return tl::make_unexpected(TestError{"not a digit"});
    return c - '0';
}

TestResult<void> check(bool ok)
{
    if (!ok)
        return tl::make_unexpected(TestError{"failed"});
    return {};
}

// TRY yields the value or returns the error from this function at once. With 'x' and '3' the
// second digit is never parsed; with '9' and '9' both parse, and the sum 18 fails the check.
TestResult<int> sum_two(char a, char b)
{
    int x = TRY(parse_digit(a));
    int y = TRY(parse_digit(b));
    TRY(check(x + y < 10));
    return x + y;
}

}

TEST(Try, PropagatesFirstErrorAndHandlesVoid)
{
    EXPECT_EQ(sum_two('2', '3').value(), 5);
    EXPECT_EQ(sum_two('x', '3').error().text, "not a digit");
    EXPECT_EQ(sum_two('9', '9').error().text, "failed");
    EXPECT_EQ(MUST(parse_digit('7')), 7);
    // The statement runs in a child process, which must die with this text on its standard error.
    EXPECT_DEATH((void)MUST(parse_digit('q')), "not a digit");
}
