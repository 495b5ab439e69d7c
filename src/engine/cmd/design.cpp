/*
 * Replaces the effect suffix in the document's theme name for the design.effects command, and
 * publishes that command as a one-entry table.
 */
#include "engine/cmd/design.h"

#include "engine/cmd/routines.h"
#include "engine/params.h"
#include "engine/session.h"

#include <array>
#include <string>

namespace calvera::engine {

namespace {

constexpr std::string_view kDefaultEffect = "Subtle";

// The theme keeps one effect suffix: "Northwind (Subtle)" becomes "Northwind (Moderate)".
[[nodiscard]] Result<json::Value> design_effects(Session& session, const json::Value& params)
{
    const auto effect = param_str(params, "name").value_or(kDefaultEffect);
    const std::string& current = session.document.settings->themeName;
    // Without " (" in the name, find gives npos and substr keeps the whole name. The copy is taken
    // before make_mut, so the new name does not depend on the old settings.
    const std::string base = current.substr(0, current.find(" ("));
    session.document.settings.make_mut().themeName = base + " (" + std::string(effect) + ")";
    return selection_to_json(session);
}

constexpr std::array kDesignEffectsCommands = {
    CommandSpec{"design.effects", "Effects", "Design › Document Formatting", "", "{}", always_available,
                design_effects, true},
};

}

std::span<const CommandSpec> design_effects_commands() { return kDesignEffectsCommands; }

}
