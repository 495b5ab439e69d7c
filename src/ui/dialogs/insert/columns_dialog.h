#pragma once

// The Columns dialog: the text columns of the document, of the section or from the caret on, with
// presets, a width and spacing table and a miniature page; OK sends one "layout.columns".

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

// Lengths in the interface's unit.
struct ColumnsForm {
    std::vector<std::pair<float, float>> cols;  // width, space after
    std::string apply = "document";
    std::uint32_t count = 1;
    float textWidth = 0;
    bool equal = true;
    bool separator = false;
    bool sections = false;
    friend bool operator==(const ColumnsForm&, const ColumnsForm&) = default;
};

[[nodiscard]] ColumnsForm columns_form_from_section(const AppState& state);
void equalize_columns(ColumnsForm& form, float points_per_unit);
void apply_column_preset(ColumnsForm& form, std::string_view key, float points_per_unit);
void adjust_columns_after_edit(ColumnsForm& form, std::size_t index, float points_per_unit);
// The preset the form matches, if any: "one", "two", "three", "left", "right".
[[nodiscard]] std::optional<std::string_view> chosen_column_preset(const ColumnsForm& form);
[[nodiscard]] json::Value columns_command_params(const ColumnsForm& form, float points_per_unit);

[[nodiscard]] json::Value columns_form_to_json(const ColumnsForm& form);
[[nodiscard]] ColumnsForm columns_form_from_json(const json::Value& form);

// The insert dialog of kind "insert" whose "form" is "columns".
[[nodiscard]] Dialog columns_dialog_open(AppState& state);
bool columns_dialog_body(AppState& state, Dialog& dialog);

}
