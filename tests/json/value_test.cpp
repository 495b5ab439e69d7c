/*
 * Builds JSON values in memory and checks lookup, number kinds, key order and the text forms.
 * Lookups that find nothing return a null pointer and conversions that do not fit return an empty
 * optional, so chained calls have to test each step that can fail. Objects keep their members
 * sorted by key bytes, and the text output and the comparison with parsed text both depend on that
 * order. The last test covers the function that brings a loose member list into this order.
 */
#include "json/value.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace calvera::json {
namespace {

TEST(Value, BuildersAndAccessors)
{
    Value v = Value::object({{"name", "x"}, {"count", 3}, {"list", Value::array({1, 2})}});
    v.set("neg", -4);
    // Indexing with a missing key adds it, and indexing the new value in turn makes it an object,
    // so the whole path appears in one statement.
    v["nested"]["flag"] = true;
    EXPECT_TRUE(v.is_object());
    EXPECT_EQ(v.get("name")->as_string(), "x");
    EXPECT_EQ(v.get("count")->as_u64(), 3u);
    EXPECT_EQ(v.get("count")->as_f64(), 3.0);
    EXPECT_EQ(v.get("neg")->as_i64(), -4);
    // A negative number has no unsigned reading; the result is empty instead of a wrapped value.
    EXPECT_EQ(v.get("neg")->as_u64(), std::nullopt);
    EXPECT_EQ(v.get("list")->at(1)->as_u64(), 2u);
    // The list has two items, so index 2 is just past its end.
    EXPECT_EQ(v.get("list")->at(2), nullptr);
    EXPECT_EQ(v.get("nested")->get("flag")->as_bool(), true);
    EXPECT_EQ(v.get("missing"), nullptr);
    // "name" holds a string, and asking a non-object for a key gives null, not a failure.
    EXPECT_EQ(v.get("name")->get("x"), nullptr);

    Value copy = v;
    EXPECT_EQ(copy, v);
    // Changes the copy only; the comparison below would find them equal if the two shared storage.
    copy["count"] = 4;
    EXPECT_NE(copy, v);
}

TEST(Value, KeysInByteOrder)
{
    Value v = Value::object({{"b", 1}, {"a.png", 2}, {"B.png", 3}});
    // Capital letters have lower byte values than small ones, so B comes before a.
    EXPECT_EQ(v.to_compact(), R"({"B.png":3,"a.png":2,"b":1})");
}

TEST(Value, IntegersKeepSignAndKind)
{
    EXPECT_TRUE(Value(5).is_u64());
    EXPECT_TRUE(Value(-5).is_i64());
    // The kind is part of equality, so a number that changes from integer to floating on its way
    // through text is noticed.
    EXPECT_NE(Value(5), Value(5.0));
    EXPECT_EQ(Value(INT64_MIN).to_compact(), "-9223372036854775808");
}

TEST(Value, TextFormsReadBack)
{
    Value v = Value::object({{"a", Value::array({})}, {"o", Value::object()}, {"s", "q\"\\\n\x01\x7f/\u00e9"}});
    EXPECT_EQ(v.to_compact(), "{\"a\":[],\"o\":{},\"s\":\"q\\\"\\\\\\n\\u0001\x7f/\u00e9\"}");
    EXPECT_EQ(v.to_pretty(), "{\n  \"a\": [],\n  \"o\": {},\n  \"s\": \"q\\\"\\\\\\n\\u0001\x7f/\u00e9\"\n}");
    EXPECT_EQ(parse(v.to_pretty()).value(), v);
    EXPECT_EQ(parse(v.to_compact()).value(), v);
}

// Members in any order come out sorted with one value per key, the later of two equal keys kept;
// lists already in order (the fast path) and lists that only look so at first must agree with that.
TEST(Object, FromUnsortedSortsAndKeepsTheLastOfEqualKeys)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> in;
        std::vector<std::pair<std::string, int>> out;
    };
    std::vector<std::pair<std::string, int>> many_sorted;
    std::vector<std::pair<std::string, int>> many_reversed;
    for (int i = 0; i < 20; ++i) {
        // Starting at 10 gives all the numbers two digits, k10 to k29, so byte order equals
        // counting order; k9 would sort after k10.
        const std::string key = "k" + std::to_string(10 + i);
        many_sorted.push_back({key, i});
        // Inserting at the front leaves the keys in descending order, k29 first.
        many_reversed.insert(many_reversed.begin(), {key, i});
    }
    std::vector<std::pair<std::string, int>> many_repeat = many_sorted;
    // The list stays in order up to its last member, which repeats the first key; the later value
    // 99 must then replace 0 at the front.
    many_repeat.push_back({"k10", 99});
    std::vector<std::pair<std::string, int>> many_repeat_out = many_sorted;
    many_repeat_out.front().second = 99;
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {{"a", 1}}, {{"a", 1}}},
        {"sorted", {{"a", 1}, {"b", 2}, {"c", 3}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"unsorted", {{"c", 3}, {"a", 1}, {"b", 2}}, {{"a", 1}, {"b", 2}, {"c", 3}}},
        {"byte order, not length", {{"ab", 1}, {"b", 2}, {"a", 3}}, {{"a", 3}, {"ab", 1}, {"b", 2}}},
        {"adjacent repeat", {{"a", 1}, {"b", 2}, {"b", 3}}, {{"a", 1}, {"b", 3}}},
        {"repeat apart", {{"b", 1}, {"a", 2}, {"b", 3}}, {{"a", 2}, {"b", 3}}},
        {"sorted until a repeat at the end", {{"a", 1}, {"b", 2}, {"c", 3}, {"a", 4}}, {{"a", 4}, {"b", 2}, {"c", 3}}},
        {"many sorted", many_sorted, many_sorted},
        {"many reversed", many_reversed, many_sorted},
        {"many with a repeat", many_repeat, many_repeat_out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because from_unsorted takes the list over.
        std::vector<Member> members;
        for (const auto& [key, value] : c.in)
            members.push_back({key, Value(value)});
        const Object object = Object::from_unsorted(std::move(members));
        // Stops the test on a wrong size, since the loop below indexes by the expected length.
        ASSERT_EQ(object.size(), c.out.size());
        for (std::size_t i = 0; i < c.out.size(); ++i) {
            EXPECT_EQ(object.members()[i].key, c.out[i].first);
            EXPECT_EQ(object.members()[i].value, Value(c.out[i].second));
        }
    }
}

}
}
