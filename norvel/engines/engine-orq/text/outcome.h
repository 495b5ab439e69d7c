#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The three-valued answer every predicate of the rule engine gives: a doubt is Unknown with a
// reason, never a guess in either direction.
namespace calvera::orq::text {

enum class Truth : std::uint8_t { Holds = 0, Fails = 1, Unknown = 2 };

[[nodiscard]] constexpr Truth negate(Truth t) { return t == Truth::Holds ? Truth::Fails : t == Truth::Fails ? Truth::Holds : Truth::Unknown; }
[[nodiscard]] constexpr Truth truth_of(bool b) { return b ? Truth::Holds : Truth::Fails; }
[[nodiscard]] std::string_view truth_name(Truth t);

struct PredicateOutcome {
    Truth truth = Truth::Unknown;
    std::string reason;

    [[nodiscard]] static PredicateOutcome holds(std::string r) { return {Truth::Holds, std::move(r)}; }
    [[nodiscard]] static PredicateOutcome fails(std::string r) { return {Truth::Fails, std::move(r)}; }
    [[nodiscard]] static PredicateOutcome unknown(std::string r) { return {Truth::Unknown, std::move(r)}; }
    [[nodiscard]] static PredicateOutcome of(bool b, std::string r) { return {truth_of(b), std::move(r)}; }
    bool operator==(const PredicateOutcome&) const = default;
};

}
