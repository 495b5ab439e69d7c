#pragma once

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::json {

struct Position {
    std::uint32_t line = 1;    // counted from 1
    std::uint32_t column = 0;  // bytes of that line read so far, the byte at fault included
    friend bool operator==(const Position&, const Position&) = default;
};

// A reading or writing error. Text readers attach where reading stood; value-tree readers and
// failures of an output stream carry none, so their text is the message alone.
class Error {
public:
    explicit Error(std::string text) : m_text(std::move(text)) {}
    Error(std::string text, Position position) : m_text(std::move(text)), m_position(position) {}

    // The message without the position.
    const std::string& text() const { return m_text; }
    const std::optional<Position>& position() const { return m_position; }
    // "{text} at line {line} column {column}", or the text alone when there is no position.
    std::string message() const;

    friend bool operator==(const Error&, const Error&) = default;

private:
    std::string m_text;
    std::optional<Position> m_position;
};

template <typename T>
using Result = tl::expected<T, Error>;

// What was found where something else was expected, as the "invalid type" and "invalid value"
// texts name it.
struct Unexpected {
    enum class Kind : std::uint8_t { Null, Bool, Unsigned, Signed, Float, String, Sequence, Map, UnitVariant };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::uint64_t unsigned_value = 0;
    std::int64_t signed_value = 0;
    double float_value = 0;
    std::string_view string;

    static Unexpected null() { return {}; }
    static Unexpected of_bool(bool v) { return {.kind = Kind::Bool, .boolean = v}; }
    static Unexpected of_unsigned(std::uint64_t v) { return {.kind = Kind::Unsigned, .unsigned_value = v}; }
    static Unexpected of_signed(std::int64_t v) { return {.kind = Kind::Signed, .signed_value = v}; }
    static Unexpected of_float(double v) { return {.kind = Kind::Float, .float_value = v}; }
    static Unexpected of_string(std::string_view v) { return {.kind = Kind::String, .string = v}; }
    static Unexpected sequence() { return {.kind = Kind::Sequence}; }
    static Unexpected map() { return {.kind = Kind::Map}; }
    static Unexpected unit_variant() { return {.kind = Kind::UnitVariant}; }
};

// "null", "boolean `true`", "integer `7`", "floating point `1.5`", "string \"a\"", "sequence", "map".
[[nodiscard]] std::string describe(const Unexpected& found);

// An expectation text held in up to three pieces, so that "struct " + a record's name costs
// nothing unless an error is made.
struct Expected {
    std::string_view a;
    std::string_view b = {};
    std::string_view c = {};
    [[nodiscard]] std::string str() const;
};

[[nodiscard]] std::string invalid_type(const Unexpected& found, const Expected& expected);
[[nodiscard]] std::string invalid_value(const Unexpected& found, const Expected& expected);
[[nodiscard]] std::string invalid_length(std::size_t length, const Expected& expected);
[[nodiscard]] std::string missing_field(std::string_view key);
[[nodiscard]] std::string duplicate_field(std::string_view key);
// "unknown variant `x`, expected `a` or `b`" / "... expected one of `a`, `b`, `c`" /
// "... there are no variants".
[[nodiscard]] std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
// "{n} elements in sequence", "1 element in sequence".
[[nodiscard]] std::string elements_in_sequence(std::size_t count);

// The messages of the JSON syntax.
namespace msg {
inline constexpr std::string_view kEofValue = "EOF while parsing a value";
inline constexpr std::string_view kEofList = "EOF while parsing a list";
inline constexpr std::string_view kEofObject = "EOF while parsing an object";
inline constexpr std::string_view kEofString = "EOF while parsing a string";
inline constexpr std::string_view kExpectedValue = "expected value";
inline constexpr std::string_view kExpectedIdent = "expected ident";
inline constexpr std::string_view kExpectedColon = "expected `:`";
inline constexpr std::string_view kExpectedListCommaOrEnd = "expected `,` or `]`";
inline constexpr std::string_view kExpectedObjectCommaOrEnd = "expected `,` or `}`";
inline constexpr std::string_view kKeyMustBeString = "key must be a string";
inline constexpr std::string_view kTrailingComma = "trailing comma";
inline constexpr std::string_view kTrailingCharacters = "trailing characters";
inline constexpr std::string_view kInvalidNumber = "invalid number";
inline constexpr std::string_view kNumberOutOfRange = "number out of range";
inline constexpr std::string_view kInvalidEscape = "invalid escape";
inline constexpr std::string_view kUnexpectedEndOfHexEscape = "unexpected end of hex escape";
inline constexpr std::string_view kLoneLeadingSurrogate = "lone leading surrogate in hex escape";
inline constexpr std::string_view kInvalidCodePoint = "invalid unicode code point";
inline constexpr std::string_view kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kExpectedNumericKey = "invalid value: expected key to be a number in quotes";
inline constexpr std::string_view kExpectedDoubleQuote = "expected `\"`";
}

}
