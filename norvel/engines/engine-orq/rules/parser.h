#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

// The rule-action language: one call per condition, calls separated by semicolons for actions.
// Positions are byte offsets into the rule text.
namespace calvera::orq::rules {

struct CellSel {
    enum class Kind : std::uint8_t { Current, Offset, First, Last, Differing };
    Kind kind = Kind::Current;
    std::int32_t offset = 0;  // for Offset only
    bool operator==(const CellSel&) const = default;
};

struct Selector {
    std::optional<std::int32_t> word;
    std::optional<CellSel> cell;
    bool operator==(const Selector&) const = default;
};

struct RuleCall;

struct RuleArg {
    struct Set {
        std::string text;
        bool operator==(const Set&) const = default;
    };
    struct Enum {
        std::string text;
        bool operator==(const Enum&) const = default;
    };
    struct Str {
        std::string text;
        bool operator==(const Str&) const = default;
    };
    struct Integer {
        std::string text;
        bool operator==(const Integer&) const = default;
    };
    // Owned nested call; copied deeply.
    struct Call {
        std::shared_ptr<const RuleCall> call;
        bool operator==(const Call& other) const;
    };
    std::variant<Selector, Set, Enum, Str, Integer, Call> value;
    bool operator==(const RuleArg&) const = default;
};

// The word offset of a selector argument; none for any other argument or a selector of a cell only.
[[nodiscard]] std::optional<std::int32_t> word_offset(const RuleArg& arg);
// The written text of a set, enumeration, string or integer argument; none for a selector or a call.
[[nodiscard]] std::optional<std::string> arg_text(const RuleArg& arg);
// The same text, viewed in the argument; valid while the argument is.
[[nodiscard]] std::optional<std::string_view> arg_view(const RuleArg& arg);

struct RuleCall {
    std::string name;
    std::vector<RuleArg> args;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const RuleCall&) const = default;
};

struct RuleParseError {
    std::string message;
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t line = 1;
    std::size_t column = 1;
    // "{line}:{column} bytes {start}..{end}: {message}"
    [[nodiscard]] std::string display() const;
    bool operator==(const RuleParseError&) const = default;
};

inline constexpr std::size_t kMaxCallDepth = 256;

struct ParsedCall {
    RuleCall call;
    std::size_t next = 0;
};

[[nodiscard]] tl::expected<ParsedCall, RuleParseError> parse_call(std::string_view text, std::size_t position, std::size_t depth);
[[nodiscard]] tl::expected<CellSel, std::string> parse_cell_selector(std::string_view atom);
[[nodiscard]] tl::expected<Selector, std::string> parse_word_selector(std::string_view atom);
[[nodiscard]] tl::expected<std::int32_t, std::string> parse_selector_offset(std::string_view digits);

// A condition: exactly one call and nothing after it.
[[nodiscard]] tl::expected<RuleCall, RuleParseError> parse_rule_expression(std::string_view text);
// Actions: one or more calls separated by ";" (white space allowed after each ";").
[[nodiscard]] tl::expected<std::vector<RuleCall>, RuleParseError> parse_rule_actions(std::string_view text);

[[nodiscard]] std::string print_call(const RuleCall& call);
[[nodiscard]] std::string print_arg(const RuleArg& arg);

}
