/*
 * Supplies the switch settings that steer the rules and answers questions about them. A caller can
 * start from the default map, turn names off with a comma-separated list, and then ask for single
 * switches by name. An absent name is not an error: each query function fixes its own answer for
 * it. The key function flattens a map into text plus a hash for cheap comparison.
 */
#include "engines/engine-orq/provider/switches.h"

#include "base/utf8.h"

#include <array>
#include <string>
#include <utility>

namespace calvera::orq::provider {

namespace {

// The array size must match the rows: a larger number would leave empty pairs, which would enter
// the map under an empty name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kDefaults{{
    {"vowel-level", "stem"},
    {"dagger-alif", "off"},
    {"pause", "off"},
    {"junction", "off"},
    {"select-final-vowel-tier", "on"},
    {"select-tanwin", "on"},
    {"select-tier", "on"},
    {"select-governor", "on"},
    {"select-successor", "on"},
    {"art-article", "on"},
    {"art-proclitic", "on"},
    {"pron-att-inventory", "on"},
    {"pron-att-case-fallback", "off"},
    {"pron-att-proven-split", "on"},
    {"pos-noun-superclass", "on"},
    {"fc-marks", "on"},
    {"fc-classes", "on"},
    {"fc-units", "on"},
    {"fc-govern", "on"},
    {"fc-refuse", "on"},
    {"fc-listed-class", "on"},
    {"fc-stem-ending", "on"},
    {"attested-finite", "on"},
    {"attested-nominal", "on"},
    {"role-order-marks", "on"},
    {"role-mark-conflict", "on"},
    {"role-construct-guard", "on"},
}};

}

SwitchKey switch_key(const SwitchMap& switches)
{
    SwitchKey key;
    // The length in front keeps neighbours apart: a=bc gives 1:a2:bc, while ab=c gives 2:ab1:c.
    // The map iterates in name order, so equal maps yield equal text.
    auto put = [&key](std::string_view field) {
        key.text += std::to_string(field.size());
        key.text += ':';
        key.text += field;
    };
    for (const auto& [name, value] : switches) {
        put(name);
        put(value);
    }
    // FNV-1a: the hash only sorts out different maps quickly; equal keys still compare their text.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : key.text) {
        // The cast keeps a byte above 127 from being sign-extended into the upper hash bits.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    key.hash = h;
    return key;
}

SwitchMap default_rule_switches()
{
    SwitchMap map;
    for (const auto& [name, value] : kDefaults)
        map.emplace(name, value);
    return map;
}

bool switch_on(const SwitchMap& switches, std::string_view name)
{
    // A value such as "stem" counts as on here, but not in switch_explicitly_on.
    const auto it = switches.find(name);
    return it == switches.end() || it->second != "off";
}

bool switch_explicitly_on(const SwitchMap& switches, std::string_view name)
{
    const auto it = switches.find(name);
    return it != switches.end() && it->second == "on";
}

bool pos_noun_superclass_on(const SwitchMap& switches) { return switch_explicitly_on(switches, "pos-noun-superclass"); }

SwitchMap switches_with_off(SwitchMap switches, std::string_view names)
{
    std::size_t start = 0;
    while (start <= names.size()) {
        const std::size_t comma = names.find(',', start);
        const std::string_view piece = base::trim_whitespace(
            names.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // Skips the empty piece that a doubled or trailing comma leaves; a name not yet in the map
        // is added as "off".
        if (!piece.empty())
            switches[std::string(piece)] = "off";
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return switches;
}

}
