#pragma once

#include "engines/engine-orq/rules/parser.h"

#include <optional>
#include <string>

// Which calls a rule may use and with which kinds of argument; checked once when a rule is loaded.
namespace calvera::orq::rules {

enum class ArgKind : std::uint8_t { Word, Cell, String, Bare, Literal, SetOrString, Integer };

[[nodiscard]] bool arg_matches(const RuleArg& arg, ArgKind kind);
// A message, or nothing when the call passes.
[[nodiscard]] std::optional<std::string> check_args(const RuleCall& call, std::size_t first, const std::vector<ArgKind>& kinds);
[[nodiscard]] std::optional<std::string> check_condition(const RuleCall& call);
[[nodiscard]] std::optional<std::string> check_action(const RuleCall& call);
[[nodiscard]] bool is_condition_name(std::string_view name);
[[nodiscard]] bool is_action_name(std::string_view name);

}
