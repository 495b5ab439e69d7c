#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace calvera::orq::provider {

// Switch name -> value; the rule engine, the pack provider and role assignment read one map.
// Ordered like any string map; names are looked up without building a string first.
using SwitchMap = std::map<std::string, std::string, std::less<>>;

// A switch map written out once, names and values with their lengths, so that a memo can tell two
// maps apart by one hash and one byte compare instead of walking both trees on every lookup.
struct SwitchKey {
    std::uint64_t hash = 0;
    std::string text;
    bool operator==(const SwitchKey&) const = default;
};
[[nodiscard]] SwitchKey switch_key(const SwitchMap& switches);

[[nodiscard]] SwitchMap default_rule_switches();
// Default on: off only when the value is exactly "off".
[[nodiscard]] bool switch_on(const SwitchMap& switches, std::string_view name);
// Default off: on only when the value is exactly "on".
[[nodiscard]] bool switch_explicitly_on(const SwitchMap& switches, std::string_view name);
[[nodiscard]] bool pos_noun_superclass_on(const SwitchMap& switches);
// The map with every comma-separated, trimmed, non-empty name set to "off".
[[nodiscard]] SwitchMap switches_with_off(SwitchMap switches, std::string_view names);

}
