#pragma once

#include <map>
#include <string>
#include <string_view>

namespace calvera::orq::provider {

// Switch name -> value; the rule engine, the pack provider and role assignment read one map.
using SwitchMap = std::map<std::string, std::string>;

[[nodiscard]] SwitchMap default_rule_switches();
// Default on: off only when the value is exactly "off".
[[nodiscard]] bool switch_on(const SwitchMap& switches, std::string_view name);
// Default off: on only when the value is exactly "on".
[[nodiscard]] bool switch_explicitly_on(const SwitchMap& switches, std::string_view name);
[[nodiscard]] bool pos_noun_superclass_on(const SwitchMap& switches);
// The map with every comma-separated, trimmed, non-empty name set to "off".
[[nodiscard]] SwitchMap switches_with_off(SwitchMap switches, std::string_view names);

}
