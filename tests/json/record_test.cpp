#include "json/record_io.h"
#include "test_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace calvera::json::test {
namespace {

// A tagged wrapper whose one alternative is a whole record, so that the record is read from
// buffered content.
struct Wrap {
    std::variant<Shape, NumRef, Zoom> value;
    friend bool operator==(const Wrap&, const Wrap&) = default;
};

}
}

namespace calvera::json {
template <>
struct Variant<test::Wrap> {
    static constexpr std::string_view name = "Wrap";
    static constexpr auto member = &test::Wrap::value;
    static constexpr auto tagging = Tagging::Internal;
    static constexpr std::string_view tag = "kind";
    static constexpr std::array<std::string_view, 3> names = {"shape", "num", "zoom"};
};
}

namespace calvera::json {

Result<void> BlankCodec::read(Reader& r, std::string& out) { return read_into(r, out); }
Result<void> BlankCodec::write(Writer& w, const std::string& v) { return write_any(w, v); }

}

namespace calvera::json::test {
namespace {

template <typename T>
std::string text_error(std::string_view text)
{
    auto r = read_json<T>(text);
    return r ? std::string("(read)") : r.error().message();
}

template <typename T>
std::string tree_error(std::string_view text)
{
    auto v = parse(text);
    if (!v)
        return "(bad test input) " + v.error().message();
    auto r = read_tree<T>(*v);
    return r ? std::string("(read)") : r.error().message();
}

TEST(RecordRead, KeysInAnyOrderAndBothForms)
{
    const NumRef want{3, 1};
    for (std::string_view text : {R"({"num":3,"level":1})", R"({"level":1,"num":3})", "[3, 1]",
                                  R"({"n\u0075m":3,"level":1})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(read_json<NumRef>(text).value(), want);
        EXPECT_EQ(read_tree<NumRef>(parse(text).value()).value(), want);
    }
}

TEST(RecordRead, TextRouteErrors)
{
    struct Case {
        std::string_view text;
        std::string_view message;
    };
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
    EXPECT_EQ(read_json<Props>(R"({"charSpace":-0,"gen":-0})").value().gen, 0U);
    // Digits beyond 64 bits are still an integer, out of range, however large.
    EXPECT_EQ(text_error<Props>(R"({"gen":18446744073709551616})"),
              "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 27");
    EXPECT_EQ(text_error<Props>(R"({"gen":-99999999999999999999})"),
              "invalid value: integer `-99999999999999999999`, expected u64 at line 1 column 28");
    EXPECT_EQ(text_error<NumRef>(R"({"num":123456789012345678901234567890,"level":0})"),
              "invalid value: integer `123456789012345678901234567890`, expected u32 at line 1 column 37");
    // A fraction or an exponent still makes a float, even of a whole value.
    EXPECT_EQ(text_error<Props>(R"({"gen":-0.0})"), "invalid type: floating point `-0.0`, expected u64 at line 1 column 11");
    EXPECT_EQ(text_error<Props>(R"({"gen":1e20})"),
              "invalid type: floating point `1e20`, expected u64 at line 1 column 11");
}

TEST(RecordRead, ArrayFormOfOptionalFields)
{
    // A record with a required field needs an element for its optional one too.
    EXPECT_EQ(text_error<Zoom>("[120]"), "invalid length 1, expected struct Zoom with 2 elements at line 1 column 5");
    EXPECT_EQ(read_json<Zoom>("[120, null]").value(), (Zoom{120, std::nullopt}));
    EXPECT_EQ(read_json<Zoom>(R"({"percent":120})").value(), (Zoom{120, std::nullopt}));
    EXPECT_EQ(text_error<Zoom>(R"({"fit":"undOvr"})"), "missing field `percent` at line 1 column 16");
    // Nothing required: a short array takes the defaults.
    EXPECT_EQ(read_json<Frame>("[]").value(), Frame{});
    EXPECT_EQ(read_json<Frame>("[2.5]").value().w, 2.5f);
    EXPECT_EQ(read_json<Frame>("{}").value(), Frame{});
    EXPECT_EQ(read_json<Frame>(R"({"w":null})").value(), Frame{});
    EXPECT_EQ(text_error<Frame>(R"({"x":null})"), "invalid type: null, expected f32 at line 1 column 9");
}

TEST(RecordRead, UnknownKeysAreSkippedWithoutTheBudget)
{
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "[{\"a\":";
    deep += "null";
    for (int i = 0; i < 200; ++i)
        deep += "}]";
    const std::string text = R"({"num":3,"other":)" + deep + R"(,"other":1,"level":1})";
    EXPECT_EQ(read_json<NumRef>(text).value(), (NumRef{3, 1}));

    // The same nesting where it is read fails.
    std::string arrays;
    for (int i = 0; i < 200; ++i)
        arrays += "[";
    EXPECT_EQ(text_error<Shape>(R"({"props":{"extra":)" + arrays + "}}"),
              "recursion limit exceeded at line 1 column 144");
    // A skipped value is still checked for its syntax.
    EXPECT_EQ(text_error<NumRef>(R"({"other":[1,}],"num":1,"level":1})"), "expected value at line 1 column 13");
}

TEST(RecordRead, NestingBudget)
{
    auto nested = [](int depth) {
        std::string s = R"({"extra":)";
        s.append(static_cast<std::size_t>(depth), '[');
        s.append(static_cast<std::size_t>(depth), ']');
        return s + "}";
    };
    // The record takes one level: 126 more arrays fit, 127 do not.
    EXPECT_TRUE(read_json<Props>(nested(126)).has_value());
    EXPECT_EQ(text_error<Props>(nested(127)), "recursion limit exceeded at line 1 column 136");
}

TEST(RecordRead, EnumerationsAsStringOrOneKeyObject)
{
    EXPECT_EQ(read_json<Props>(R"({"align":"center"})").value().align, Align::Center);
    EXPECT_EQ(read_json<Props>(R"({"align":{"center":null}})").value().align, Align::Center);
    EXPECT_EQ(read_json<Props>(R"({"align":null})").value().align, std::nullopt);
    EXPECT_EQ(read_tree<Props>(parse(R"({"align":{"right":null}})").value()).value().align, Align::Right);

    struct Case {
        std::string_view text;
        std::string_view on_text;
        std::string_view on_tree;
    };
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
        EXPECT_EQ(tree_error<Props>(c.text), c.on_tree);
    }
    // A name that is not optional refuses null as any other kind.
    EXPECT_EQ(text_error<std::vector<Align>>("[null]"), "expected value at line 1 column 2");
    EXPECT_EQ(tree_error<std::vector<Align>>("[null]"), "invalid type: null, expected string or map");
    EXPECT_EQ(text_error<Zoom>(R"({"percent":1,"fit":"over"})"),
              "unknown variant `over`, expected `undOvr` or `subSup` at line 1 column 25");
}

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

TEST(RecordRead, TreeRouteDifferences)
{
    EXPECT_EQ(tree_error<NumRef>("[3, 1, 0]"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(tree_error<NumRef>("[3]"), "invalid length 1, expected struct NumRef with 2 elements");
    EXPECT_EQ(tree_error<NumRef>(R"({"num":3})"), "missing field `level`");
    EXPECT_EQ(tree_error<NumRef>(R"({"num":-1,"level":0})"), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(tree_error<Props>(R"({"margins":[1,2,3,4,5]})"), "invalid length 5, expected fewer elements in array");
    // The tree keeps the later of two equal keys, so nothing is duplicated there.
    EXPECT_EQ(read_tree<NumRef>(parse(R"({"num":2,"num":3,"level":0})").value()).value(), (NumRef{3, 0}));
}

TEST(RecordRead, ValueKinds)
{
    auto props = read_json<Props>(R"({"font":"Amiri","tabs":[1,2],"margins":[1,2.5,3,4],
        "names":{"b":1,"a":2,"b":3},"parts":{"12":"x","3":"y"},"numbering":{"num":1,"level":2},
        "weight":0.1,"charSpace":-5,"gen":18446744073709551615,"chr":"\u00e9","extra":{"k":[1,"s"]}})")
                     .value();
    EXPECT_EQ(props.font, "Amiri");
    EXPECT_EQ(props.tabs, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(props.margins, (std::array<float, 4>{1, 2.5f, 3, 4}));
    EXPECT_EQ(*props.names.get("b"), 3);
    EXPECT_EQ(props.names.begin()->first, "a");
    EXPECT_EQ(props.parts.begin()->first, 3u);
    EXPECT_EQ(*props.numbering, (NumRef{1, 2}));
    EXPECT_EQ(props.weight, 0.1);
    EXPECT_EQ(props.charSpace, -5);
    EXPECT_EQ(props.gen, UINT64_MAX);
    EXPECT_EQ(props.chr, U'\u00e9');
    EXPECT_EQ(props.extra, Value::object({{"k", Value::array({1, "s"})}}));

    struct Case {
        std::string_view text;
        std::string_view message;
    };
    const Case cases[] = {
        {R"({"margins":[1,2,3]})", "invalid length 3, expected an array of length 4 at line 1 column 18"},
        {R"({"margins":[1,2,3,4,5]})", "trailing characters at line 1 column 21"},
        {R"({"margins":{}})", "invalid type: map, expected an array of length 4 at line 1 column 11"},
        {R"({"tabs":{}})", "invalid type: map, expected a sequence at line 1 column 8"},
        {R"({"names":[]})", "invalid type: sequence, expected a map at line 1 column 9"},
        {R"({"parts":{"07":"a"}})", "invalid number at line 1 column 13"},
        {R"({"parts":{"x":"a"}})", "invalid value: expected key to be a number in quotes at line 1 column 11"},
        {R"({"parts":{"7x":"a"}})", "expected `\"` at line 1 column 13"},
        {R"({"parts":{"4294967296":"a"}})", "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
        // A key is an integer literal alone: a fraction or an exponent is text after its digits.
        {R"({"parts":{"1e2":"a"}})", "expected `\"` at line 1 column 13"},
        {R"({"parts":{"1.5":"a"}})", "expected `\"` at line 1 column 13"},
        {R"({"parts":{"-1":"a"}})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
        {R"({"parts":{"18446744073709551616":"a"}})",
         "invalid value: integer `18446744073709551616`, expected u32 at line 1 column 31"},
        {R"({"charSpace":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 23"},
        {R"({"chr":"ab"})", "invalid value: string \"ab\", expected a character at line 1 column 11"},
        {R"({"font":1})", "invalid type: integer `1`, expected a string at line 1 column 9"},
        {R"({"weight":1e400})", "number out of range at line 1 column 15"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(text_error<Props>(c.text), c.message);
    }
}

TEST(RecordRead, Float32FromTheLiteral)
{
    struct Case {
        std::string_view literal;
        float value;
    };
    const Case cases[] = {
        {"3", 3.0f},
        {"0.1", 0.1f},
        {"16777217", 16777216.0f},
        {"1e-46", 0.0f},
        {"-1e-46", -0.0f},
        // Halfway between two floats in the literal, though its nearest double is not.
        {"1.00000005960464477539062500001", 1.00000011920928955078125f},
        {"3.4028235e38", 3.4028235e38f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        const std::string text = R"({"x":)" + std::string(c.literal) + "}";
        auto frame = read_json<Frame>(text);
        ASSERT_TRUE(frame.has_value()) << frame.error().message();
        EXPECT_EQ(frame->x, c.value);
        EXPECT_EQ(std::signbit(frame->x), std::signbit(c.value));
    }
    EXPECT_EQ(text_error<Frame>(R"({"x":1e39})"), "number out of range at line 1 column 9");
    EXPECT_EQ(text_error<Frame>(R"({"x":"1"})"), "invalid type: string \"1\", expected f32 at line 1 column 8");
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

TEST(RecordRead, OwnedRecordsAndSizes)
{
    auto change = read_json<Change>(R"({"rev":2,"old":{"x":1},"len":9})").value();
    EXPECT_EQ(change.old->x, 1.0f);
    EXPECT_EQ(change.len, 9u);
    EXPECT_EQ(text_error<Change>(R"({"rev":2,"old":null})"), "invalid type: null, expected struct Frame at line 1 column 19");
    EXPECT_EQ(text_error<Change>(R"({"rev":2})"), "missing field `old` at line 1 column 9");
    EXPECT_EQ(text_error<Change>(R"({"rev":2,"old":{},"len":-1})"), "invalid value: integer `-1`, expected usize at line 1 column 26");
    EXPECT_EQ(read_json<Change>(to_compact_string(change)).value(), change);
}

TEST(RecordRead, WholeStreamThroughTheCallersBuffer)
{
    struct Chunks final : ByteStream {
        std::string text;
        std::size_t at = 0;
        bool interrupt_next = true;
        bool fail = false;
        bool closed = false;
        tl::expected<StreamRead, std::string> read(std::span<char> buffer) override
        {
            if (fail)
                return tl::make_unexpected(std::string("Input/output error"));
            if (interrupt_next) {
                interrupt_next = false;
                return StreamRead{0, true};
            }
            interrupt_next = true;
            const std::size_t n = std::min(buffer.size(), text.size() - at);
            std::copy_n(text.data() + at, n, buffer.data());
            at += n;
            return StreamRead{n, false};
        }
        void close() override { closed = true; }
    };
    char buffer[3];
    Chunks ok;
    ok.text = R"({"num":3,"level":1})";
    EXPECT_EQ(read_json<NumRef>(ok, buffer, 1 << 20).value(), (NumRef{3, 1}));
    EXPECT_TRUE(ok.closed);

    Chunks broken;
    broken.fail = true;
    auto r = read_json<NumRef>(broken, buffer, 1 << 20);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "Input/output error");
    EXPECT_TRUE(broken.closed);

    Chunks bad;
    bad.text = R"({"num":3})";
    EXPECT_EQ(read_json<NumRef>(bad, buffer, 1 << 20).error().message(), "missing field `level` at line 1 column 9");
    EXPECT_TRUE(bad.closed);
}

TEST(RecordRoundTrip, PrettyCompactAndTreeReadBack)
{
    Shape shape;
    shape.name = "tab\t\"q\" \u2612";
    shape.note = " x ";
    shape.fill = Fill{Fill::Gradient{{1, 2}, 45}};
    shape.fills = {Fill{}, Fill{Fill::Solid{7, 0.1f}}};
    shape.segs = {Seg{Seg::Move{1.5f, -2}}, Seg{Seg::Close{}}};
    shape.props.font = "Noto Naskh";
    shape.props.align = Align::Right;
    shape.props.tabs = {3, 12};
    shape.props.margins = {0.1f, 1e13f, 1e-7f, -0.0f};
    shape.props.names.insert_or_assign("b", 2);
    shape.props.names.insert_or_assign("B", 1);
    shape.props.parts.insert_or_assign(12, "twelve");
    shape.props.parts.insert_or_assign(3, "three");
    shape.props.numbering = NumRef{4, 1};
    shape.props.weight = 0.25;
    shape.props.charSpace = -2147483647 - 1;
    shape.props.gen = 42;
    shape.props.chr = U'\u0644';
    shape.props.extra = Value::object({{"z", 1}, {"a", Value::array({true, nullptr, -3, 1.5})}});
    shape.frame.w = 3;

    auto pretty = to_pretty(shape);
    EXPECT_EQ(read_json<Shape>(pretty).value(), shape) << pretty;
    auto compact = to_compact_string(shape);
    EXPECT_EQ(read_json<Shape>(compact).value(), shape) << compact;
    EXPECT_EQ(read_tree<Shape>(to_tree(shape)).value(), shape);
    EXPECT_TRUE(equal(shape, read_json<Shape>(pretty).value()));
    // Inside a tagged wrapper everything is read back from buffered content.
    Wrap wrap{shape};
    EXPECT_EQ(read_json<Wrap>(to_compact_string(wrap)).value(), wrap);
}

TEST(RecordWrite, OmissionRulesAndForms)
{
    Zoom zoom{120, std::nullopt};
    EXPECT_EQ(to_compact_string(zoom), R"({"percent":120,"fit":null})");
    EXPECT_EQ(to_pretty(zoom), "{\n  \"percent\": 120,\n  \"fit\": null\n}");
    EXPECT_EQ(to_compact_string(Props{}), R"({"margins":[0.0,0.0,0.0,0.0],"chr":"x"})");
    EXPECT_EQ(to_compact_string(Fill{Fill::Solid{1, 0}}), R"({"type":"solid","color":1,"transparency":0.0})");
    EXPECT_EQ(to_compact_string(Fill{}), R"({"type":"none"})");
    EXPECT_EQ(to_compact_string(Seg{Seg::Close{}}), R"("close")");
    EXPECT_EQ(to_compact_string(Seg{Seg::Move{1, 2}}), R"({"move":[1.0,2.0]})");
    // A tree sorts keys and widens floats.
    Frame frame;
    frame.x = 0.1f;
    EXPECT_EQ(to_tree(frame).to_compact(), R"({"hExact":false,"w":null,"wrap":"around","x":0.10000000149011612})");
    Shape shape;
    shape.note = "   ";
    EXPECT_EQ(to_pretty(shape), "{\n  \"name\": \"\",\n  \"fills\": [],\n  \"frame\": {\n    \"w\": null,\n"
                                "    \"x\": 0.0,\n    \"hExact\": false,\n    \"wrap\": \"around\"\n  }\n}");
}

TEST(RecordWrite, CompactStopsAtTheFirstFailedWrite)
{
    struct FailingSink final : Sink {
        int writes = 0;
        Result<void> write(std::string_view) override
        {
            if (++writes == 3)
                return tl::make_unexpected(Error("recovery snapshot or folder size limit exceeded"));
            return {};
        }
    };
    FailingSink sink;
    auto r = to_compact(NumRef{1, 2}, sink);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "recovery snapshot or folder size limit exceeded");
    EXPECT_EQ(sink.writes, 3);
}

TEST(RecordDump, OneLinePerLeaf)
{
    Zoom zoom{120, Loc::SubSup};
    EXPECT_EQ(debug_dump(zoom), "percent = 120\nfit = \"subSup\"\n");
}

}
}

namespace calvera::json::test {
namespace {

// Media take a quicker path through the text than a list of bytes does; both must read the same
// values and fail with the same message at the same place.
TEST(RecordRead, MediaBytesReadAsAListOfBytesWould)
{
    const std::string_view inputs[] = {
        "[]", "[0]", "[0,1,9,10,99,100,199,255]", " [ 7 ,\n 8\t, 9 ] ", "[1,256]", "[256]", "[1000]",
        "[01]", "[00]", "[1.0]", "[1e2]", "[2E1]", "[-1]", "[-0]", "[1,]", "[1 2]", "[1,,2]", "[\"a\"]",
        "[255,null]", "[1,[2]]", "[1", "[1,", "[12", "1", "null", "{}", "[18446744073709551616]",
    };
    for (std::string_view input : inputs) {
        SCOPED_TRACE(input);
        const auto media = read_json<base::Bytes>(input);
        const auto list = read_json<std::vector<std::uint8_t>>(input);
        ASSERT_EQ(media.has_value(), list.has_value());
        if (list)
            EXPECT_EQ(**media, *list);
        else
            EXPECT_EQ(media.error().message(), list.error().message());
    }
}

}
}

namespace calvera::json::test {
namespace {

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
