// Reading the values of members: containers, numbers, owned records, media and streams.

#include "record_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace calvera::json::test {
namespace {

TEST(RecordRead, ValueKinds)
{
    // One record covers every kind of member: lists, a fixed array, maps with text and with number
    // keys, a nested record, the ends of number ranges, a character and free-form JSON.
    auto props = read_json<Props>(R"({"font":"Amiri","tabs":[1,2],"margins":[1,2.5,3,4],
        "names":{"b":1,"a":2,"b":3},"parts":{"12":"x","3":"y"},"numbering":{"num":1,"level":2},
        "weight":0.1,"charSpace":-5,"gen":18446744073709551615,"chr":"\u00e9","extra":{"k":[1,"s"]}})")
                     .value();
    EXPECT_EQ(props.font, "Amiri");
    EXPECT_EQ(props.tabs, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(props.margins, (std::array<float, 4>{1, 2.5f, 3, 4}));
    // A repeated key in a map member is no error, unlike a repeated field of a record: the later
    // value, 3, replaces 1.
    EXPECT_EQ(*props.names.get("b"), 3);
    EXPECT_EQ(props.names.begin()->first, "a");
    // Number keys are ordered by value, so 3 comes before 12 although it is written later and
    // would sort after it as text.
    EXPECT_EQ(props.parts.begin()->first, 3u);
    EXPECT_EQ(*props.numbering, (NumRef{1, 2}));
    EXPECT_EQ(props.weight, 0.1);
    EXPECT_EQ(props.charSpace, -5);
    EXPECT_EQ(props.gen, UINT64_MAX);
    // The escape stands for one character that takes two bytes in UTF-8, so the length check has
    // to count characters, not bytes.
    EXPECT_EQ(props.chr, U'\u00e9');
    EXPECT_EQ(props.extra, Value::object({{"k", Value::array({1, "s"})}}));

    struct Case {
        std::string_view text;
        std::string_view message;
    };
    // A short fixed array fails at its closing bracket, a long one at the first surplus element.
    // Keys of parts are parsed as numbers inside the quotes: `07` fails at its second digit, and
    // `7x` fails at the x, where the closing quote is expected.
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
    // 16777217 lies midway between two floats and goes to the even one, 16777216. The long literal
    // lies just above 1 + 2^-24, so it must round up; going through a double would drop its last
    // digit and leave an exact tie, which rounds down to 1.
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
        // Zero and minus zero compare equal, so the sign needs its own check, as for -1e-46, which
        // is too small for a float and becomes -0.
        EXPECT_EQ(std::signbit(frame->x), std::signbit(c.value));
    }
    // Too large is an error, whereas too small rounds to zero as in the table.
    EXPECT_EQ(text_error<Frame>(R"({"x":1e39})"), "number out of range at line 1 column 9");
    EXPECT_EQ(text_error<Frame>(R"({"x":"1"})"), "invalid type: string \"1\", expected f32 at line 1 column 8");
}

TEST(RecordRead, OwnedRecordsAndSizes)
{
    auto change = read_json<Change>(R"({"rev":2,"old":{"x":1},"len":9})").value();
    EXPECT_EQ(change.old->x, 1.0f);
    EXPECT_EQ(change.len, 9u);
    // old is required, so null is refused and the message names the record expected in its place.
    EXPECT_EQ(text_error<Change>(R"({"rev":2,"old":null})"), "invalid type: null, expected struct Frame at line 1 column 19");
    EXPECT_EQ(text_error<Change>(R"({"rev":2})"), "missing field `old` at line 1 column 9");
    EXPECT_EQ(text_error<Change>(R"({"rev":2,"old":{},"len":-1})"), "invalid value: integer `-1`, expected usize at line 1 column 26");
    // What is written for a change, its owned record included, must read back as an equal value.
    EXPECT_EQ(read_json<Change>(to_compact_string(change)).value(), change);
}

TEST(RecordRead, WholeStreamThroughTheCallersBuffer)
{
    // A stream that hands out its text in pieces, reports an interruption before each piece, and
    // can be set to fail instead.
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
            // Interruptions and data alternate, starting with an interruption. An interrupted read
            // also delivers zero bytes, so the reader must look at the flag and try again rather
            // than take it for the end.
            if (interrupt_next) {
                interrupt_next = false;
                return StreamRead{0, true};
            }
            interrupt_next = true;
            // Once the text is used up n is 0, and a read of zero bytes without the interrupted
            // flag marks the end.
            const std::size_t n = std::min(buffer.size(), text.size() - at);
            std::copy_n(text.data() + at, n, buffer.data());
            at += n;
            return StreamRead{n, false};
        }
        void close() override { closed = true; }
    };
    // Three bytes are far fewer than the 19 of the text, so keys are split across reads and the
    // pieces must be joined.
    char buffer[3];
    Chunks ok;
    ok.text = R"({"num":3,"level":1})";
    EXPECT_EQ(read_json<NumRef>(ok, buffer, 1 << 20).value(), (NumRef{3, 1}));
    EXPECT_TRUE(ok.closed);

    Chunks broken;
    broken.fail = true;
    auto r = read_json<NumRef>(broken, buffer, 1 << 20);
    ASSERT_FALSE(r.has_value());
    // A failure of the stream keeps its own text as the message, with no line or column added.
    EXPECT_EQ(r.error().message(), "Input/output error");
    EXPECT_TRUE(broken.closed);

    Chunks bad;
    bad.text = R"({"num":3})";
    // Positions count from the start of the whole text, not of the current piece: column 9 is the
    // closing brace. The stream is closed after this failure too.
    EXPECT_EQ(read_json<NumRef>(bad, buffer, 1 << 20).error().message(), "missing field `level` at line 1 column 9");
    EXPECT_TRUE(bad.closed);
}

// Media take a quicker path through the text than a list of bytes does; both must read the same
// values and fail with the same message at the same place.
TEST(RecordRead, MediaBytesReadAsAListOfBytesWould)
{
    // The inputs cover the steps in digit count and range (9 and 10, 99 and 100, 255 and 256),
    // spaces between elements, leading zeros, fractions, exponents, signs, misplaced commas, wrong
    // kinds and text that breaks off.
    const std::string_view inputs[] = {
        "[]", "[0]", "[0,1,9,10,99,100,199,255]", " [ 7 ,\n 8\t, 9 ] ", "[1,256]", "[256]", "[1000]",
        "[01]", "[00]", "[1.0]", "[1e2]", "[2E1]", "[-1]", "[-0]", "[1,]", "[1 2]", "[1,,2]", "[\"a\"]",
        "[255,null]", "[1,[2]]", "[1", "[1,", "[12", "1", "null", "{}", "[18446744073709551616]",
    };
    for (std::string_view input : inputs) {
        SCOPED_TRACE(input);
        const auto media = read_json<base::Bytes>(input);
        const auto list = read_json<std::vector<std::uint8_t>>(input);
        // Both must succeed or fail together before either is opened: the branches below test only
        // list and then rely on media being in the same state.
        ASSERT_EQ(media.has_value(), list.has_value());
        if (list)
            EXPECT_EQ(**media, *list);
        else
            EXPECT_EQ(media.error().message(), list.error().message());
    }
}

}
}
