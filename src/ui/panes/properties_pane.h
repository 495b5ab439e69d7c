#pragma once

// The properties pane: for whatever is selected, a few cards of the most useful commands as small
// buttons with their icons, two to a row. What the selection is decides the cards (the pane's
// context); the pane itself keeps nothing. Opened by "ui.propertiesPane"; whether it is open is kept
// in the settings. Records "props.cmd:<section>:<command>".

#include "json/value.h"
#include "ui/frame/app_state.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace calvera::ui {

enum class PropertiesContext : std::uint8_t { Doc, Para, ArabicPara, InTable, Picture, Shape, OutlineOrEquation };

enum class PropertiesTab : std::uint8_t { Home, Insert, Layout, Review, View };

struct PropertySection {
    std::string_view title;  // English; translated when drawn
    PropertiesTab tab;       // picks the card's accent colour
    std::span<const std::string_view> commands;
};

// First match wins: a read-only document, a selected picture, a selected shape (chart or SmartArt
// graphic), the caret in a table, the Outline view or an equation being edited, a body of one empty
// paragraph, a right-to-left or Arabic paragraph, else any paragraph.
[[nodiscard]] PropertiesContext properties_context(const engine::Session& session);
[[nodiscard]] std::span<const PropertySection> properties_sections(PropertiesContext context);
// The parameters a pane button runs its command with; {} for the commands without defaults.
[[nodiscard]] json::Value pane_command_defaults(std::string_view command);

[[nodiscard]] bool properties_pane_open(const AppState& state);
// "ui.propertiesPane" ({"value"?: bool}, toggling without one): answers {"value": open}. None for
// any other command.
[[nodiscard]] std::optional<TabResult> properties_pane_command(AppState& state, std::string_view id,
                                                               const json::Value& params);

void properties_pane(AppState& state);

}
