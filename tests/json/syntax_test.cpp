/*
 * Feeds JSON texts to parse and checks both outcomes: the complete error message for a malformed
 * text and the resulting Value for a well-formed one. Positions are part of the contract, so a
 * change in when the parser notices a fault shows up here even if the wording stays the same.
 * Lines count from 1; the column counts bytes read on the current line and returns to 0 after a
 * newline. A separate test pins the nesting depth at which parsing gives up.
 */
#include "json/record_io.h"
#include "json/value.h"
#include "test_records.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::json {
namespace {

// A fault at a visible byte is reported at that byte's column, while a text that ends too early
// reports the number of bytes read on its last line: "nulx" fails at column 4, "nul" at column 3.
TEST(Syntax, EveryMessageWithItsPosition)
{
    struct Case {
        // A string_view made from a literal ends at the first NUL, so a case containing a NUL byte
        // would need an explicit length.
        std::string_view text;
        std::string_view message;
    };
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n ", "EOF while parsing a value at line 2 column 1"},
        {"[1, 2", "EOF while parsing a list at line 1 column 5"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        {"{", "EOF while parsing an object at line 1 column 1"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"\"a\\", "EOF while parsing a string at line 1 column 3"},
        {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        {"x", "expected value at line 1 column 1"},
        {"[1, }", "expected value at line 1 column 5"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"nul", "EOF while parsing a value at line 1 column 3"},
        {"nulx", "expected ident at line 1 column 4"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"{} {}", "trailing characters at line 1 column 4"},
        {"1 x", "trailing characters at line 1 column 3"},
        {"01", "invalid number at line 1 column 2"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e+x", "invalid number at line 1 column 4"},
        {"1e400", "number out of range at line 1 column 5"},
        {"-1e400", "number out of range at line 1 column 6"},
        {"1e+", "EOF while parsing a value at line 1 column 3"},
        {"100e777777777777777777777777777", "number out of range at line 1 column 14"},
        {"-100e777777777777777777777777777", "number out of range at line 1 column 15"},
        {"[]a", "trailing characters at line 1 column 3"},
        {"{\"a\" ", "EOF while parsing an object at line 1 column 5"},
        {"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        {"\"\n\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
        {"\"\\uD83C\\uFFFF\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12x4\"", "invalid escape at line 1 column 6"},
        {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
        {"\"\\ud800\\n\"", "unexpected end of hex escape at line 1 column 9"},
        {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
        {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"\"\xD8\xB9\" x", "trailing characters at line 1 column 6"},
        {"[1,\n\n  x]", "expected value at line 3 column 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse(c.text);
        // An ASSERT leaves the whole test, so the cases after a text that wrongly parses are not
        // run; going on would ask for an error that does not exist.
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST(Syntax, RecursionLimit)
{
    // Builds nested empty arrays: arrays(2) is "[[]]".
    auto arrays = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']');
    };
    EXPECT_TRUE(parse(arrays(127)).has_value());
    auto r = parse(arrays(128));
    ASSERT_FALSE(r.has_value());
    // Column 128 is the 128th opening bracket, so the refusal comes as the container opens, before
    // any closing bracket is read.
    EXPECT_EQ(r.error().message(), "recursion limit exceeded at line 1 column 128");
}

TEST(Syntax, ReadsWhatIsWellFormed)
{
    struct Case {
        std::string_view text;
        Value value;
    };
    const Case cases[] = {
        {"{}\n  ", Value::object()},
        {" [1, -2, 3.5, true, false, null] ", Value::array({1, -2, 3.5, true, false, nullptr})},
        {"\"\\ud83d\\ude00\\u00e9\\/\\b\"", Value("\xF0\x9F\x98\x80\xC3\xA9/\b")},
        {"18446744073709551615", Value(UINT64_MAX)},
        {"-9223372036854775808", Value(INT64_MIN)},
        {"18446744073709551616", Value(18446744073709551616.0)},
        {"-0", Value(-0.0)},
        {"1e-400", Value(0.0)},
        {"0e777777777777777777777777777", Value(0.0)},
        {"1e-777777777777777777777777777", Value(0.0)},
        {"{\"b\":1,\"a\":2,\"b\":3}", Value::object({{"a", 2}, {"b", 3}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = parse(c.text);
        // The streamed part is evaluated only when the assertion fails, so error() is not called
        // on a result that holds a value.
        ASSERT_TRUE(r.has_value()) << r.error().message();
        EXPECT_EQ(*r, c.value);
    }
}

TEST(Syntax, ColumnsCountBytes)
{
    // Two two-byte characters before the fault: five characters, seven bytes, then the fault.
    auto r = parse("[\"\xD8\xB9\xD8\xB1\", x]");
    ASSERT_FALSE(r.has_value());
    // Bracket 1, quote 2, letters 3 to 6, quote 7, comma 8, space 9, x 10. Counted in characters,
    // x would be at 8.
    EXPECT_EQ(r.error().message(), "expected value at line 1 column 10");
    // message() joins the two parts checked here: the bare text and the position.
    EXPECT_EQ(r.error().text(), "expected value");
    EXPECT_EQ(r.error().position(), (Position{1, 10}));
}

}
}
