#pragma once

// The multilevel list dialog ("Define New Multilevel List"): the nine levels of a list, each with
// its number text and format, start, restart, linked style, number font, alignment, positions and
// what follows the number, beside a preview of the whole list; OK runs one "list.define".

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

// Positions are in the interface's measurement unit.
struct ListLevelForm {
    std::string text;
    std::string format;
    std::uint32_t start = 1;
    bool restart = true;
    std::uint8_t restartAfter = 1;  // 1..8
    std::string style;
    std::string align;
    float alignedAt = 0;
    float indentAt = 0;
    std::string follow;
    bool tabOn = false;
    float tabAt = 0;
    std::string font;
    bool bold = false;
    bool italic = false;
    bool legal = false;
    friend bool operator==(const ListLevelForm&, const ListLevelForm&) = default;
};

struct ListLevelsDialog {
    std::vector<ListLevelForm> levels;
    std::uint32_t level = 0;
    std::vector<std::pair<std::string, std::string>> styles;  // (id, name), sorted by name
};

struct NumberStyle {
    std::string_view key;
    std::string_view sample;
};
[[nodiscard]] std::span<const NumberStyle> list_number_styles();
// "• Bullet" for the bullet, "None" for the empty sample, any other sample as it is.
[[nodiscard]] std::string number_format_label(std::string_view sample);

// `points_per_unit` of the interface's unit.
[[nodiscard]] ListLevelForm list_level_form_from_json(const json::Value& level, std::size_t index, float points_per_unit);
[[nodiscard]] json::Value list_level_params(const ListLevelForm& form, std::size_t index, float points_per_unit);
[[nodiscard]] json::Value list_levels_params(const ListLevelsDialog& dialog, float points_per_unit);

// The number style chooser's effect on the level at `index`.
void choose_number_format(ListLevelForm& form, std::string_view key, std::size_t index);
// "Include level number from:" with level k (1-based) appends its placeholder.
void include_level_number(ListLevelForm& form, std::size_t k);
// The level's number as the preview writes it.
[[nodiscard]] std::string level_number_text(const ListLevelsDialog& dialog, std::size_t index);
// A typed "Start at:": a whole number, held to 0 .. 32767; none for anything else ("1e9", "abc").
[[nodiscard]] std::optional<std::uint32_t> parse_list_start(std::string_view text);
// The range of "Aligned at:" and the other positions: -10 to 22 inches in the unit.
[[nodiscard]] std::pair<float, float> list_position_range(float points_per_unit);

// The refusal of the typed texts the list would cut short; empty when OK may run.
[[nodiscard]] std::string list_levels_problem(const ListLevelsDialog& dialog);

[[nodiscard]] ListLevelsDialog list_levels_dialog_state(AppState& state, float points_per_unit);
[[nodiscard]] json::Value list_levels_to_json(const ListLevelsDialog& dialog);
[[nodiscard]] ListLevelsDialog list_levels_from_dialog(const Dialog& dialog);
void store_list_levels(Dialog& dialog, const ListLevelsDialog& record);

// The dialog of kind "defineList".
[[nodiscard]] Dialog list_levels_dialog_open(AppState& state);
bool list_levels_dialog_body(AppState& state, Dialog& dialog);

}
