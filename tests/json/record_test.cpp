// Reading records: the keys and forms of a record, the errors of the text route, whole numbers,
// optional fields, the nesting budget and enumerations.

#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::json::test {
namespace {

TEST(RecordRead, KeysInAnyOrderAndBothForms)
{
    const NumRef want{3, 1};
    // The array form carries no names, so its elements go by position: num, then level. The last
    // spelling escapes a letter of the key, which must be decoded before it is matched.
    for (std::string_view text : {R"({"num":3,"level":1})", R"({"level":1,"num":3})", "[3, 1]",
                                  R"({"n\u0075m":3,"level":1})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_json<NumRef>(text).value(), want);
        EXPECT_EQ(read_tree<NumRef>(parse(text).value()).value(), want);
    }
}

// Pins both the wording and the position of each failure when a record is read straight from text,
// without a tree in between.
TEST(RecordRead, TextRouteErrors)
{
    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // The column tells how far reading had come. A duplicate is reported at the closing quote of
    // the second key (column 14 in the first row), a missing field at the closing brace, and a
    // refused scalar at its last character. A refused array is reported just before its bracket,
    // so `[1]` gives column 7, the colon. Floats are spelled from their value, so `1e2` appears as
    // `100.0`. Keys match by case: `Num` is skipped as unknown, and then `num` is missing.
    const Case cases[] = {
        {R"({"num":2,"num":3,"level":0})", "duplicate field `num` at line 1 column 14"},
        {R"({"num":3})", "missing field `level` at line 1 column 9"},
        {"{}", "missing field `num` at line 1 column 2"},
        {R"({"Num":3,"level":1})", "missing field `num` at line 1 column 19"},
        {"[3]", "invalid length 1, expected struct NumRef with 2 elements at line 1 column 3"},
        {"[3, 1, 0]", "trailing characters at line 1 column 8"},
        {"[3, 1,]", "trailing comma at line 1 column 7"},
        {"null", "invalid type: null, expected struct NumRef at line 1 column 4"},
        {"\"3\"", "invalid type: string \"3\", expected struct NumRef at line 1 column 3"},
        {R"({"num":"3","level":1})", "invalid type: string \"3\", expected u32 at line 1 column 10"},
        {R"({"num":-1,"level":1})", "invalid value: integer `-1`, expected u32 at line 1 column 9"},
        {R"({"num":4294967296,"level":1})", "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
        {R"({"num":3.0,"level":1})", "invalid type: floating point `3.0`, expected u32 at line 1 column 10"},
        {R"({"num":1e2,"level":1})", "invalid type: floating point `100.0`, expected u32 at line 1 column 10"},
        {R"({"num":-00,"level":1})", "invalid number at line 1 column 10"},
        {R"({"num":1,"level":256})", "invalid value: integer `256`, expected u8 at line 1 column 20"},
        {R"({"num":true,"level":1})", "invalid type: boolean `true`, expected u32 at line 1 column 11"},
        {R"({"num":null,"level":1})", "invalid type: null, expected u32 at line 1 column 11"},
        {R"({"num":[1],"level":1})", "invalid type: sequence, expected u32 at line 1 column 7"},
        {"{\"num\":1,\n\"level\":x}", "expected value at line 2 column 9"},
        // Keys either side of eight bytes, with escapes, beyond ASCII and near the end of the text.
        {R"({"abcdefg":1,"abcdefgh":2,"num":3,"level":1,"ab":0})", "(read)"},
        {R"({"a\"b":1,"\u00f1":2,"num":3,"level":1})", "(read)"},
        {"{\"\xC3\xB1\":1,\"num\":3,\"level\":1}", "(read)"},
        {R"({"n\u0075m":3,"num":3,"level":1})", "duplicate field `num` at line 1 column 19"},
        {"{\"\xFF\":1}", "invalid unicode code point at line 1 column 4"},
        {"{\"a\x01\":1}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
        {"{\"num\":3,\"level\":1,\"ab", "EOF while parsing a string at line 1 column 22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_error<NumRef>(c.text), c.message);
    }
}

TEST(RecordRead, WholeNumbersAreIntegerLiterals)
{
    // -0 is an integer literal whose value, 0, lies in every whole-number range.
    EXPECT_EQ(read_json<NumRef>(R"({"num":-0,"level":-0})").value(), (NumRef{0, 0}));
    // The signed charSpace must accept -0 as well as the unsigned gen, or the record would not
    // read at all.
    EXPECT_EQ(read_json<Props>(R"({"charSpace":-0,"gen":-0})").value().gen, 0U);
    // Digits beyond 64 bits are still an integer, out of range, however large.
    EXPECT_EQ(text_error<Props>(R"({"gen":18446744073709551616})"),
              "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 27");
    // A negative number too long for 64 bits keeps all its digits in the message, just as a
    // positive one does.
    EXPECT_EQ(text_error<Props>(R"({"gen":-99999999999999999999})"),
              "invalid value: integer `-99999999999999999999`, expected u64 at line 1 column 28");
    EXPECT_EQ(text_error<NumRef>(R"({"num":123456789012345678901234567890,"level":0})"),
              "invalid value: integer `123456789012345678901234567890`, expected u32 at line 1 column 37");
    // A fraction or an exponent still makes a float, even of a whole value.
    EXPECT_EQ(text_error<Props>(R"({"gen":-0.0})"), "invalid type: floating point `-0.0`, expected u64 at line 1 column 11");
    // The value is whole, but the exponent alone makes it a float, so the complaint is about its
    // type and not its range.
    EXPECT_EQ(text_error<Props>(R"({"gen":1e20})"),
              "invalid type: floating point `1e20`, expected u64 at line 1 column 11");
}

TEST(RecordRead, ArrayFormOfOptionalFields)
{
    // A record with a required field needs an element for its optional one too.
    EXPECT_EQ(text_error<Zoom>("[120]"), "invalid length 1, expected struct Zoom with 2 elements at line 1 column 5");
    // In the array form null holds the place of the absent fit; in the keyed form below the key
    // can simply be left out.
    EXPECT_EQ(read_json<Zoom>("[120, null]").value(), (Zoom{120, std::nullopt}));
    EXPECT_EQ(read_json<Zoom>(R"({"percent":120})").value(), (Zoom{120, std::nullopt}));
    EXPECT_EQ(text_error<Zoom>(R"({"fit":"undOvr"})"), "missing field `percent` at line 1 column 16");
    // Nothing required: a short array takes the defaults.
    EXPECT_EQ(read_json<Frame>("[]").value(), Frame{});
    // The first element goes to w, and the fields after it keep their defaults.
    EXPECT_EQ(read_json<Frame>("[2.5]").value().w, 2.5f);
    EXPECT_EQ(read_json<Frame>("{}").value(), Frame{});
    // Null in w gives the default, while x, which may also be left out, refuses null.
    EXPECT_EQ(read_json<Frame>(R"({"w":null})").value(), Frame{});
    EXPECT_EQ(text_error<Frame>(R"({"x":null})"), "invalid type: null, expected f32 at line 1 column 9");
}

TEST(RecordRead, UnknownKeysAreSkippedWithoutTheBudget)
{
    // Each round opens an array and an object, so the value nests 400 levels deep, far more than a
    // value that is read may have.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "[{\"a\":";
    deep += "null";
    for (int i = 0; i < 200; ++i)
        deep += "}]";
    // Unknown keys may repeat: `other` appears twice without a duplicate error. Placing `level`
    // last shows that skipping stops exactly at the end of the deep value.
    const std::string text = R"({"num":3,"other":)" + deep + R"(,"other":1,"level":1})";
    EXPECT_EQ(read_json<NumRef>(text).value(), (NumRef{3, 1}));

    // The same nesting where it is read fails.
    std::string arrays;
    // The brackets are never closed, so the limit must be reported on the way down, before the end
    // of the text is met.
    for (int i = 0; i < 200; ++i)
        arrays += "[";
    // The arrays start at column 19, so column 144 is the 126th bracket. With the outer record and
    // props above it, that is the 128th level, the first one refused.
    EXPECT_EQ(text_error<Shape>(R"({"props":{"extra":)" + arrays + "}}"),
              "recursion limit exceeded at line 1 column 144");
    // A skipped value is still checked for its syntax.
    EXPECT_EQ(text_error<NumRef>(R"({"other":[1,}],"num":1,"level":1})"), "expected value at line 1 column 13");
}

TEST(RecordRead, NestingBudget)
{
    // Builds a props record whose extra member holds the given number of nested arrays, properly
    // closed, so that depth is the only thing that can make it fail.
    auto nested = [](int depth) {
        std::string s = R"({"extra":)";
        s.append(static_cast<std::size_t>(depth), '[');
        s.append(static_cast<std::size_t>(depth), ']');
        return s + "}";
    };
    // The record takes one level: 126 more arrays fit, 127 do not.
    EXPECT_TRUE(read_json<Props>(nested(126)).has_value());
    // The text before the arrays is nine characters long, so column 136 is the 127th bracket,
    // which the record's own level turns into the 128th.
    EXPECT_EQ(text_error<Props>(nested(127)), "recursion limit exceeded at line 1 column 136");
}

TEST(RecordRead, EnumerationsAsStringOrOneKeyObject)
{
    EXPECT_EQ(read_json<Props>(R"({"align":"center"})").value().align, Align::Center);
    EXPECT_EQ(read_json<Props>(R"({"align":{"center":null}})").value().align, Align::Center);
    // Null in place of the whole value means that no alignment is given, unlike null inside the
    // one-key object, which is the empty payload of the named value.
    EXPECT_EQ(read_json<Props>(R"({"align":null})").value().align, std::nullopt);
    EXPECT_EQ(read_tree<Props>(parse(R"({"align":{"right":null}})").value()).value().align, Align::Right);

    // Each row holds two messages because the routes can differ in wording as well as in position.
    struct Case {
        std::string_view text;
        std::string_view on_text;
        std::string_view on_tree;
    };
    // Text is judged as it is met, so a number where a name should stand is just `expected value`,
    // while the tree knows the kind and can name it. A second key fails in the text right after
    // the first payload, at column 21, whereas the tree sees a map of the wrong size. In the last
    // row the frame reads fully in its array form, so the error comes from align.
    const Case cases[] = {
        {R"({"align":"Left"})", "unknown variant `Left`, expected one of `left`, `center`, `right` at line 1 column 15",
         "unknown variant `Left`, expected one of `left`, `center`, `right`"},
        {R"({"align":{"left":1}})", "invalid type: integer `1`, expected unit at line 1 column 18",
         "invalid type: integer `1`, expected unit"},
        {R"({"align":5})", "expected value at line 1 column 10", "invalid type: integer `5`, expected string or map"},
        {R"({"align":{"left":null,"right":null}})", "expected value at line 1 column 21",
         "invalid value: map, expected map with a single key"},
        {R"({"align":{}})", "expected value at line 1 column 11", "invalid value: map, expected map with a single key"},
        {R"({"align":{"left":{}}})", "invalid type: map, expected unit at line 1 column 17",
         "invalid type: map, expected unit"},
        {R"({"frame":[null,0,false,"x"],"align":"x"})", "unknown variant `x`, expected one of `left`, `center`, `right` at line 1 column 39",
         "unknown variant `x`, expected one of `left`, `center`, `right`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_error<Props>(c.text), c.on_text);
        // The same text is parsed to a tree first, so these rows must all be valid JSON; otherwise
        // tree_error would return its bad input message.
        EXPECT_EQ(tree_error<Props>(c.text), c.on_tree);
    }
    // A name that is not optional refuses null as any other kind.
    EXPECT_EQ(text_error<std::vector<Align>>("[null]"), "expected value at line 1 column 2");
    EXPECT_EQ(tree_error<std::vector<Align>>("[null]"), "invalid type: null, expected string or map");
    // With two names the message joins them with `or`; the three names of align are listed after
    // `one of`.
    EXPECT_EQ(text_error<Zoom>(R"({"percent":1,"fit":"over"})"),
              "unknown variant `over`, expected `undOvr` or `subSup` at line 1 column 25");
}

TEST(RecordRead, TreeRouteDifferences)
{
    // The tree knows the array's length, so the message gives the count. The text route stops at
    // the first surplus element and reports trailing characters.
    EXPECT_EQ(tree_error<NumRef>("[3, 1, 0]"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(tree_error<NumRef>("[3]"), "invalid length 1, expected struct NumRef with 2 elements");
    EXPECT_EQ(tree_error<NumRef>(R"({"num":3})"), "missing field `level`");
    EXPECT_EQ(tree_error<NumRef>(R"({"num":-1,"level":0})"), "invalid value: integer `-1`, expected u32");
    // Fixed-size arrays differ between the routes in the same way as the array form of a record.
    EXPECT_EQ(tree_error<Props>(R"({"margins":[1,2,3,4,5]})"), "invalid length 5, expected fewer elements in array");
    // The tree keeps the later of two equal keys, so nothing is duplicated there.
    EXPECT_EQ(read_tree<NumRef>(parse(R"({"num":2,"num":3,"level":0})").value()).value(), (NumRef{3, 0}));
}

}
}
