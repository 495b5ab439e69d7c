#pragma once

// The built-in grammar rules of the English and Arabic checkers: their stable ids, short names and
// the description every finding of a rule carries as its message; and the process-wide switches
// that turn English grammar, Arabic grammar and single rules off.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

enum class RuleLanguage : std::uint8_t { Arabic, English };

struct BuiltinRule {
    std::string_view id;
    std::string_view name;
    std::string_view description;
    RuleLanguage language;
};

// The whole table, in its fixed order.
[[nodiscard]] std::span<const BuiltinRule> builtin_rules();
// Exact bytes: no case folding, no trimming.
[[nodiscard]] const BuiltinRule* builtin_rule_info(std::string_view id);
[[nodiscard]] const BuiltinRule* builtin_rule_by_description(std::string_view description);
// The rule's position in the table, for keeping lists of ids in table order.
[[nodiscard]] std::optional<std::size_t> builtin_rule_position(std::string_view id);
// False for an id the table does not know.
[[nodiscard]] bool is_builtin_rule_enabled(std::string_view id);
// The ids of the rules the list names, in table order, each once.
[[nodiscard]] std::vector<std::string> builtin_rule_ids_in(std::span<const std::string> ids);

[[nodiscard]] bool english_grammar_enabled();
[[nodiscard]] bool arabic_grammar_enabled();
// Installs all three settings; true when anything changed, and then the proofing generation moves.
bool set_grammar_switches(bool english, bool arabic, std::span<const std::string> disabled);

}
