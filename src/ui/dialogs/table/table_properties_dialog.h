#pragma once

// The Table Properties dialog: the table, row, column and cell that hold the caret. It opens with
// the values read from the document and, on OK, sends one "table.properties" with only what the
// user changed, so that a value left alone is never rewritten (a percentage width stays one).

#include "doc/props/bounds.h"
#include "ui/dialogs/dialog.h"
#include "json/value.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

// Lengths in the interface's measurement unit.
struct TablePropertiesForm {
    bool widthOn = false;
    float width = 0;
    std::string align = "left";
    float indent = 0;
    bool rtl = false;
    bool rowHeightOn = false;
    float rowHeight = 0;
    bool rowExact = false;
    bool allowBreak = true;
    bool headerRow = false;
    float columnWidth = 0;
    bool cellWidthOn = false;
    float cellWidth = 0;
    std::string valign = "top";
    friend bool operator==(const TablePropertiesForm&, const TablePropertiesForm&) = default;
};

// None when the caret is not in a table.
[[nodiscard]] std::optional<TablePropertiesForm> table_properties_form_from_document(const AppState& state);
// One member per changed property, in points; an empty object when nothing changed.
[[nodiscard]] json::Value table_properties_changes(
    const TablePropertiesForm& edited, const TablePropertiesForm& opening, float points_per_unit);

[[nodiscard]] json::Value table_properties_form_to_json(const TablePropertiesForm& form);
[[nodiscard]] TablePropertiesForm table_properties_form_from_json(const json::Value& form);

// The bounds of the length fields in points: widths, the row height and the indent.
inline constexpr float kTableMinWidthPoints = 7.2f;
inline constexpr float kTableMaxLengthPoints = doc::kMaxLength;
inline constexpr float kTableMinRowHeightPoints = 1.44f;
inline constexpr float kTableMinIndentPoints = -792;

// "tableProperties": {"form": the form}, the opening copy kept in memory; none outside a table.
[[nodiscard]] std::optional<Dialog> table_properties_dialog_open(AppState& state);
bool table_properties_dialog_body(AppState& state, Dialog& dialog);

}
