// Reading tagged choices: internal and external tags, buffered content and the tag read first.

#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::json::test {
namespace {

TEST(RecordRead, TaggedChoices)
{
    const Fill solid{Fill::Solid{16711680, 0.5f}};
    for (std::string_view text : {R"({"type":"solid","color":16711680,"transparency":0.5})",
                                  R"({"color":16711680,"transparency":0.5,"type":"solid"})",
                                  R"(["solid",16711680,0.5])"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_json<Fill>(text).value(), solid);
        EXPECT_EQ(read_tree<Fill>(parse(text).value()).value(), solid);
    }
    EXPECT_EQ(read_json<Fill>(R"({"type":"none","color":5,"x":[1,2]})").value(), Fill{});

    struct Case {
        std::string_view text;
        std::string_view message;
    };
    const Case cases[] = {
        {R"({"color":1})", "missing field `type` at line 1 column 11"},
        {R"({"type":"solid"})", "missing field `color` at line 1 column 16"},
        {R"({"type":"solid","color":1,"type":"solid"})", "duplicate field `type` at line 1 column 32"},
        {R"({"type":"Solid","color":1})", "unknown variant `Solid`, expected one of `none`, `solid`, `gradient` at line 1 column 15"},
        {R"({"type":1,"color":1})", "invalid type: integer `1`, expected variant identifier at line 1 column 9"},
        {"\"solid\"", "invalid type: string \"solid\", expected internally tagged enum Fill at line 1 column 7"},
        {"[]", "missing field `type` at line 1 column 2"},
        {R"(["solid"])", "invalid length 0, expected struct variant Fill::Solid with 2 elements at line 1 column 9"},
        {R"(["solid",1,0,2])", "invalid length 3, expected 2 elements in sequence at line 1 column 15"},
        {R"({"type":"solid","color":1,"color":2})", "duplicate field `color` at line 1 column 36"},
        {R"({"type":"solid","color":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 27"},
        {R"(["none",1])", "invalid length 1, expected 0 elements in sequence at line 1 column 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_error<Fill>(c.text), c.message);
    }
    // A parsed tree: the same rules without positions.
    EXPECT_EQ(tree_error<Fill>("\"solid\""), "invalid type: string \"solid\", expected internally tagged enum Fill");
    EXPECT_EQ(tree_error<Fill>(R"({"color":1})"), "missing field `type`");
    EXPECT_EQ(tree_error<Fill>(R"({"type":"solid"})"), "missing field `color`");
    EXPECT_EQ(tree_error<Fill>("[]"), "missing field `type`");
}

TEST(RecordRead, BufferedContentRules)
{
    // Inside buffered content tags may be variant indexes, a unit payload may be {}, duplicates
    // still fail and surplus elements name the count.
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    const Case cases[] = {
        {R"({"kind":"shape","fill":{"type":1,"color":7}})", "(read)"},
        {R"({"kind":"shape","fill":{"type":3,"color":7}})",
         "invalid value: integer `3`, expected variant index 0 <= i < 3 at line 1 column 44"},
        {R"({"kind":"shape","fill":{"type":true}})",
         "invalid type: boolean `true`, expected variant identifier at line 1 column 37"},
        {R"({"kind":"shape","props":{"align":{"left":{}}}})", "(read)"},
        {R"({"kind":"shape","props":{"align":5}})",
         "invalid type: integer `5`, expected string or map at line 1 column 36"},
        {R"({"kind":"shape","name":"a","name":"b"})", "duplicate field `name` at line 1 column 38"},
        {R"({"kind":"num","num":1,"level":2})", "(read)"},
        {R"(["num",1,2,3])", "invalid length 3, expected 2 elements in sequence at line 1 column 13"},
        {R"(["num",1])", "invalid length 1, expected struct NumRef with 2 elements at line 1 column 9"},
        {R"({"kind":"shape","props":{"margins":[1,2,3]}})",
         "invalid length 3, expected an array of length 4 at line 1 column 44"},
        {R"({"kind":"shape","props":{"margins":[1,2,3,4,5]}})",
         "invalid length 5, expected 4 elements in sequence at line 1 column 48"},
        {R"({"kind":"shape","props":{"parts":{"7":"a","7":"b"}}})", "(read)"},
        {R"({"kind":"shape","frame":{"x":1e39}})", "number out of range at line 1 column 35"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_error<Wrap>(c.text), c.message);
    }
    auto w = read_json<Wrap>(R"({"kind":"shape","props":{"parts":{"7":"a","7":"b"}}})").value();
    EXPECT_EQ(*std::get<Shape>(w.value).props.parts.get(7u), "b");
    // From a tree the tag must be a string; what follows is buffered content all the same.
    EXPECT_EQ(tree_error<Wrap>(R"({"kind":1})"), "invalid type: integer `1`, expected variant identifier");
    EXPECT_EQ(tree_error<Wrap>(R"({"kind":"shape","fill":{"type":1,"color":7}})"), "(read)");
    EXPECT_EQ(tree_error<Wrap>(R"(["num",1,2,3])"), "invalid length 3, expected 2 elements in sequence");
}

TEST(RecordRead, ExternalTupleVariants)
{
    auto shape = read_json<Shape>(R"({"segs":[{"move":[1,2]},"close",{"close":null}]})").value();
    ASSERT_EQ(shape.segs.size(), 3u);
    EXPECT_EQ(shape.segs[0], (Seg{Seg::Move{1, 2}}));
    EXPECT_EQ(shape.segs[2], (Seg{Seg::Close{}}));
    EXPECT_EQ(text_error<Shape>(R"({"segs":["move"]})"),
              "invalid type: unit variant, expected tuple variant at line 1 column 15");
    EXPECT_EQ(text_error<Shape>(R"({"segs":[{"move":{}}]})"),
              "invalid type: map, expected tuple variant Seg::Move at line 1 column 17");
    EXPECT_EQ(text_error<Wrap>(R"({"kind":"shape","segs":[{"move":{}}]})"),
              "invalid type: map, expected tuple variant at line 1 column 37");
    EXPECT_EQ(text_error<Wrap>(R"({"kind":"shape","segs":[{"move":[1,2,3]}]})"),
              "invalid length 3, expected 2 elements in sequence at line 1 column 42");
    EXPECT_EQ(text_error<Shape>(R"({"segs":[{"move":[1]}]})"),
              "invalid length 1, expected tuple variant Seg::Move with 2 elements at line 1 column 20");
}

// A tagged value, read in place or captured first, passes over a member it does not know without
// counting its nesting, and counts every level of what it reads, exactly as a plain record does.
TEST(RecordRead, TaggedValuesSkipUnknownMembersWithoutTheBudget)
{
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    };
    std::string deep_objects;
    for (int i = 0; i < 200; ++i)
        deep_objects += "[{\"a\":";
    deep_objects += "null";
    for (int i = 0; i < 200; ++i)
        deep_objects += "}]";
    struct Case {
        std::string body;
        bool reads;
    };
    const Case cases[] = {
        {R"("other":)" + nested(200), true},
        {R"("other":)" + deep_objects + R"(,"other":1)", true},
        {R"("props":{"other":)" + nested(200) + "}", true},
        // The tagged object and the props record take two levels: 125 arrays fit, 126 do not.
        {R"("props":{"extra":)" + nested(125) + "}", true},
        {R"("props":{"extra":)" + nested(126) + "}", false},
    };
    for (const Case& c : cases) {
        for (const std::string& text : {R"({"kind":"shape",)" + c.body + "}", "{" + c.body + R"(,"kind":"shape"})"}) {
            SCOPED_TRACE(text.substr(0, 60));
            const auto read = read_json<Wrap>(text);
            if (c.reads) {
                EXPECT_TRUE(read.has_value()) << read.error().message();
            } else {
                ASSERT_FALSE(read.has_value());
                EXPECT_EQ(read.error().text(), "recursion limit exceeded");
            }
        }
    }
    // Passed over, a value is still checked for its syntax.
    EXPECT_EQ(text_error<Wrap>(R"({"kind":"shape","other":[[1,]]})"), "trailing comma at line 1 column 29");
    EXPECT_EQ(text_error<Wrap>(R"({"other":[[1,]],"kind":"shape"})"), "trailing comma at line 1 column 14");
}

// A tagged value whose tag comes first is read straight from the text; one whose tag comes later
// is captured first. Both must read under the rules of buffered content: the same value, or the
// same message (the texts differ in where a syntax fault stands, so positions are left aside).
TEST(RecordRead, TagFirstReadsAsTheCaptureDoes)
{
    std::string deep;
    for (int i = 0; i < 130; ++i)
        deep += '[';
    for (int i = 0; i < 130; ++i)
        deep += ']';
    const std::string bodies[] = {
        R"("name":"a","note":"b\n")",
        R"("props":{"charSpace":-0})",
        R"("props":{"gen":18446744073709551616})",
        // Nearer to the 32-bit float above 1 than to 1 itself, but a tie once rounded to 64 bits.
        R"("frame":{"x":1.0000000596046448})",
        R"("frame":{"x":1e39})",
        R"("frame":{"w":16777217,"x":-0})",
        R"("fill":{"type":1,"color":7})",
        R"("fill":{"type":"solid","color":7,"transparency":0.5})",
        R"("fill":{"type":"solid","color":-1})",
        R"("fill":{"color":7,"type":"solid"})",
        R"("fill":{"type":"solid","type":"none"})",
        R"("fill":{"type":"n\u006fne"})",
        R"("props":{"align":{"left":{}}})",
        R"("props":{"align":{"left":null}})",
        R"("name":"a","name":"b")",
        R"("kind":"num")",
        R"("props":{"parts":{"7":"a","7":"b"}})",
        R"("props":{"parts":{"07":"a"}})",
        R"("props":{"parts":{"4294967296":"a"}})",
        R"("props":{"extra":{"b":1,"a":[1,2.5,-0,"x"]}})",
        R"("props":{"numbering":{"num":1,"level":2}})",
        R"("other":{"a":[1,{"b":null}]})",
        R"("other":)" + deep,
        R"("segs":[{"move":[1,2]},"close"])",
        R"("name":)",
    };
    for (const std::string& body : bodies) {
        const std::string first = R"({"kind":"shape",)" + body + "}";
        const std::string last = "{" + body + R"(,"kind":"shape"})";
        SCOPED_TRACE(first);
        const auto a = read_json<Wrap>(first);
        const auto b = read_json<Wrap>(last);
        ASSERT_EQ(a.has_value(), b.has_value()) << (a ? b.error().message() : a.error().message());
        if (a)
            EXPECT_EQ(*a, *b);
        else
            EXPECT_EQ(a.error().text(), b.error().text());
    }
}

}
}
