#pragma once

// The three reading routes behind one interface, so that a record's reader is written (and
// instantiated) once: TextReader (JSON text, positions in errors), TreeReader (a json::Value,
// errors without position) and ContentReader (the buffered content of a tagged value).
// The routes share every rule; where they differ the method says so.

#include "json/error.h"
#include "json/value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::json {

// Containers that one read may hold open: the 128th fails with "recursion limit exceeded".
inline constexpr int kNestingBudget = 128;

enum class Route : std::uint8_t { Text, Tree, Content };
enum class Container : std::uint8_t { Object, Array };

// A JSON number as the readers hold it: non-negative integers as u64, negative ones as i64,
// everything else (fraction, exponent, -0, beyond 64 bits) as f64.
struct Number {
    enum class Kind : std::uint8_t { U64, I64, F64 };
    Kind kind = Kind::U64;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
    [[nodiscard]] Unexpected unexpected() const;
};

struct EnumHead {
    std::string_view name;  // valid until the next read
    bool has_payload = false;
};

// Buffered content: a captured value as a flat run of tokens. A container token is followed by
// its members (a key token, then the value's tokens) or elements; `span` counts those tokens.
struct Token {
    Value::Type type = Value::Type::Null;
    bool boolean = false;
    bool in_arena = false;
    std::uint32_t count = 0;   // members or elements
    std::uint32_t span = 0;    // tokens after this one that belong to it
    std::uint32_t length = 0;  // of a string
    union {
        std::uint64_t u;
        std::int64_t i;
        double f;
        const char* ptr;
        std::size_t offset;
    };
    Token() : u(0) {}
};

struct Tape {
    std::vector<Token> tokens;
    std::string arena;  // strings that held escapes; the others point into the input
    [[nodiscard]] std::string_view str(const Token& t) const
    {
        return t.in_arena ? std::string_view(arena.data() + t.offset, t.length) : std::string_view(t.ptr, t.length);
    }
    void clear()
    {
        tokens.clear();
        arena.clear();
    }
};

struct ContentFrame {
    std::uint32_t end = 0;       // token index past the container
    std::uint32_t total = 0;     // members or elements, the skipped one not counted
    std::uint32_t consumed = 0;
    std::uint32_t skip = 0;      // token index of a member or element to pass over (the tag), or ~0
};

struct TaggedHead;

class Reader {
public:
    virtual ~Reader() = default;
    [[nodiscard]] virtual Route route() const = 0;

    // A message made by a record, map, enumeration or codec reader, placed where reading stands
    // (text: after the bytes read so far; content read from text: the end of the captured value).
    [[nodiscard]] virtual Error error(std::string text) = 0;
    // The same for a message made inside an open container that the reader then abandons: the
    // text route first looks for the container's close, as reporting there needs.
    [[nodiscard]] virtual Error error_in(Container open, std::string text) = 0;

    // The optional rule: true when the value is null (consumed), false otherwise (nothing consumed
    // but white space).
    [[nodiscard]] virtual Result<bool> read_null() = 0;
    [[nodiscard]] virtual Result<bool> read_bool(const Expected& expected) = 0;
    // For whole-number kinds: the number as read; other JSON kinds fail with invalid type.
    [[nodiscard]] virtual Result<Number> read_number(const Expected& expected) = 0;
    // Text: the literal rounded once to 32 bits; beyond the range "number out of range".
    [[nodiscard]] virtual Result<float> read_f32(const Expected& expected) = 0;
    [[nodiscard]] virtual Result<double> read_f64(const Expected& expected) = 0;
    // The text, valid until the next read.
    [[nodiscard]] virtual Result<std::string_view> read_string(const Expected& expected) = 0;

    // An object or an array (a record in either form).
    [[nodiscard]] virtual Result<Container> begin_record(const Expected& expected) = 0;
    [[nodiscard]] virtual Result<void> begin_array(const Expected& expected) = 0;
    // True when another element follows; it is then the next value to read.
    [[nodiscard]] virtual Result<bool> next_element() = 0;
    // Closes an array of which `consumed` elements were read. Further elements fail: text with
    // "trailing characters" (or "trailing comma"), tree with "invalid length {n}, expected fewer
    // elements in array", content with "invalid length {n}, expected {consumed} elements in sequence".
    [[nodiscard]] virtual Result<void> end_array(std::size_t consumed) = 0;
    [[nodiscard]] virtual Result<void> begin_object(const Expected& expected) = 0;
    // The next key (valid until the next read), or none at the end of the object. begin_value()
    // (or skip_value() after it) must follow.
    [[nodiscard]] virtual Result<std::optional<std::string_view>> next_key() = 0;
    // A map key holding a decimal whole number in quotes, at most `max` (named `word` in errors).
    [[nodiscard]] virtual Result<std::optional<std::uint64_t>> next_numeric_key(std::string_view word,
                                                                                std::uint64_t max) = 0;
    [[nodiscard]] virtual Result<void> begin_value() = 0;
    [[nodiscard]] virtual Result<void> end_object() = 0;
    // Passes over one value, whatever it holds. Text checks its syntax without recursion and without
    // drawing on the nesting budget.
    [[nodiscard]] virtual Result<void> skip_value() = 0;

    // A name from a fixed set: a string, or an object whose one member is named by it. Text fails
    // other kinds with "expected value"; tree and content with invalid type "string or map" (and an
    // object without exactly one member with invalid value "map with a single key").
    [[nodiscard]] virtual Result<EnumHead> begin_enum() = 0;
    // After begin_enum() with a payload and begin_value(): null ({} too in content), else invalid
    // type "unit".
    [[nodiscard]] virtual Result<void> unit_payload() = 0;
    // After the payload: the object must close (text: "expected value").
    [[nodiscard]] virtual Result<void> end_enum() = 0;

    // An internally tagged value: finds the tag (anywhere in an object, first in an array), and
    // returns its variant index with a reader over the rest. Content also takes the variant's
    // index as the tag.
    [[nodiscard]] virtual Result<TaggedHead> begin_tagged(std::string_view tag, const Expected& expected,
                                                          std::span<const std::string_view> names) = 0;

    // A free JSON value.
    [[nodiscard]] virtual Result<Value> read_value() = 0;

    // Inside an array: reads the elements that follow while each is a plain decimal from 0 to 255,
    // appending them to `out`, and stops before the first that is not (or the close), so that the
    // generic element loop goes on from there with its own errors. Media are megabytes of such
    // elements; a route that has no quicker way reads none here.
    [[nodiscard]] virtual Result<void> read_plain_bytes(std::vector<std::uint8_t>& out)
    {
        (void)out;
        return {};
    }
};

class ContentReader final : public Reader {
public:
    // `origin` and `origin_end`: the text the content was captured from and the index just past it,
    // for the position of errors; empty for content taken from a tree. `budget`: the units of the
    // nesting budget left where the content begins. Capturing counts no nesting, so the containers
    // read from the content draw on it here, and those passed over (members no record knows) do not;
    // a tree was built within the budget already.
    ContentReader(const Tape& tape, std::size_t root, std::vector<ContentFrame>& frames, std::string_view origin = {},
                  std::size_t origin_end = 0, bool has_origin = false, std::size_t budget = kNoBudget)
        : m_tape(&tape), m_cursor(root), m_frames(&frames), m_origin(origin), m_origin_end(origin_end),
          m_has_origin(has_origin), m_budget(budget)
    {
    }

    Route route() const override { return Route::Content; }
    Error error(std::string text) override;
    Error error_in(Container, std::string text) override { return error(std::move(text)); }
    [[nodiscard]] Result<bool> read_null() override;
    [[nodiscard]] Result<bool> read_bool(const Expected& expected) override;
    [[nodiscard]] Result<Number> read_number(const Expected& expected) override;
    [[nodiscard]] Result<float> read_f32(const Expected& expected) override;
    [[nodiscard]] Result<double> read_f64(const Expected& expected) override;
    [[nodiscard]] Result<std::string_view> read_string(const Expected& expected) override;
    [[nodiscard]] Result<Container> begin_record(const Expected& expected) override;
    [[nodiscard]] Result<void> begin_array(const Expected& expected) override;
    [[nodiscard]] Result<bool> next_element() override;
    [[nodiscard]] Result<void> end_array(std::size_t consumed) override;
    [[nodiscard]] Result<void> begin_object(const Expected& expected) override;
    [[nodiscard]] Result<std::optional<std::string_view>> next_key() override;
    [[nodiscard]] Result<std::optional<std::uint64_t>> next_numeric_key(std::string_view word, std::uint64_t max) override;
    Result<void> begin_value() override { return {}; }
    [[nodiscard]] Result<void> end_object() override;
    [[nodiscard]] Result<void> skip_value() override;
    [[nodiscard]] Result<EnumHead> begin_enum() override;
    [[nodiscard]] Result<void> unit_payload() override;
    [[nodiscard]] Result<void> end_enum() override;
    [[nodiscard]] Result<TaggedHead> begin_tagged(std::string_view tag, const Expected& expected,
                                    std::span<const std::string_view> names) override;
    [[nodiscard]] Result<Value> read_value() override;

    // The content reader of a tagged value found inside this content: the same tokens, the tag
    // passed over.
    ContentReader sub(std::size_t root, std::uint32_t skip) const;

private:
    static constexpr std::size_t kNoBudget = ~std::size_t{0};

    const Token& cur() const { return m_tape->tokens[m_cursor]; }
    Error type_error(const Expected& expected);
    // Fails with "recursion limit exceeded" when `levels` more containers would not fit in the
    // budget beside those open.
    [[nodiscard]] Result<void> fits(std::size_t levels);
    [[nodiscard]] Result<void> open(Container kind);
    Value to_value(std::size_t& index) const;

    const Tape* m_tape;
    std::size_t m_cursor;
    std::vector<ContentFrame>* m_frames;
    std::string_view m_origin;
    std::size_t m_origin_end;
    bool m_has_origin;
    std::size_t m_budget;
    std::uint32_t m_skip = ~0u;  // applies to the next container opened
};

struct TaggedHead {
    std::size_t index = 0;
    ContentReader content;
};

class TreeReader final : public Reader {
public:
    explicit TreeReader(const Value& root) : m_cur(&root) {}

    Route route() const override { return Route::Tree; }
    Error error(std::string text) override { return Error(std::move(text)); }
    Error error_in(Container, std::string text) override { return Error(std::move(text)); }
    [[nodiscard]] Result<bool> read_null() override;
    [[nodiscard]] Result<bool> read_bool(const Expected& expected) override;
    [[nodiscard]] Result<Number> read_number(const Expected& expected) override;
    [[nodiscard]] Result<float> read_f32(const Expected& expected) override;
    [[nodiscard]] Result<double> read_f64(const Expected& expected) override;
    [[nodiscard]] Result<std::string_view> read_string(const Expected& expected) override;
    [[nodiscard]] Result<Container> begin_record(const Expected& expected) override;
    [[nodiscard]] Result<void> begin_array(const Expected& expected) override;
    [[nodiscard]] Result<bool> next_element() override;
    [[nodiscard]] Result<void> end_array(std::size_t consumed) override;
    [[nodiscard]] Result<void> begin_object(const Expected& expected) override;
    [[nodiscard]] Result<std::optional<std::string_view>> next_key() override;
    [[nodiscard]] Result<std::optional<std::uint64_t>> next_numeric_key(std::string_view word, std::uint64_t max) override;
    [[nodiscard]] Result<void> begin_value() override;
    [[nodiscard]] Result<void> end_object() override;
    Result<void> skip_value() override { return {}; }
    [[nodiscard]] Result<EnumHead> begin_enum() override;
    [[nodiscard]] Result<void> unit_payload() override;
    Result<void> end_enum() override { return {}; }
    [[nodiscard]] Result<TaggedHead> begin_tagged(std::string_view tag, const Expected& expected,
                                    std::span<const std::string_view> names) override;
    [[nodiscard]] Result<Value> read_value() override { return *m_cur; }

private:
    struct Frame {
        const Value* container;
        std::size_t index;
    };
    Error type_error(const Value& v, const Expected& expected);

    const Value* m_cur;
    const Value* m_pending = nullptr;
    std::vector<Frame> m_frames;
    Tape m_tape;
    std::vector<ContentFrame> m_content_frames;
};

// Shared by the routes.
[[nodiscard]] Unexpected unexpected_of(const Value& v);
[[nodiscard]] std::optional<std::size_t> find_name(std::span<const std::string_view> names, std::string_view name);
// A map key of a tree or content read as a decimal whole number (no position in the errors).
[[nodiscard]] Result<std::uint64_t> parse_numeric_key(std::string_view key, std::string_view word, std::uint64_t max);
// The line and column of a byte index, as errors give them.
[[nodiscard]] Position position_of(std::string_view text, std::size_t index);

}
