#include "json/value.h"

#include <gtest/gtest.h>

namespace calvera::json {
namespace {

TEST(Value, BuildersAndAccessors)
{
    Value v = Value::object({{"name", "x"}, {"count", 3}, {"list", Value::array({1, 2})}});
    v.set("neg", -4);
    v["nested"]["flag"] = true;
    EXPECT_TRUE(v.is_object());
    EXPECT_EQ(v.get("name")->as_string(), "x");
    EXPECT_EQ(v.get("count")->as_u64(), 3u);
    EXPECT_EQ(v.get("count")->as_f64(), 3.0);
    EXPECT_EQ(v.get("neg")->as_i64(), -4);
    EXPECT_EQ(v.get("neg")->as_u64(), std::nullopt);
    EXPECT_EQ(v.get("list")->at(1)->as_u64(), 2u);
    EXPECT_EQ(v.get("list")->at(2), nullptr);
    EXPECT_EQ(v.get("nested")->get("flag")->as_bool(), true);
    EXPECT_EQ(v.get("missing"), nullptr);
    EXPECT_EQ(v.get("name")->get("x"), nullptr);

    Value copy = v;
    EXPECT_EQ(copy, v);
    copy["count"] = 4;
    EXPECT_NE(copy, v);
}

TEST(Value, KeysInByteOrder)
{
    Value v = Value::object({{"b", 1}, {"a.png", 2}, {"B.png", 3}});
    EXPECT_EQ(v.to_compact(), R"({"B.png":3,"a.png":2,"b":1})");
}

TEST(Value, IntegersKeepSignAndKind)
{
    EXPECT_TRUE(Value(5).is_u64());
    EXPECT_TRUE(Value(-5).is_i64());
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

}
}
