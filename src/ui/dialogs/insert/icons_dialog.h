#pragma once

// Insert Icons: a search field, a row of category buttons and a grid of the matching icons of the
// built-in library; "Insert" (or a double click on an icon) runs "insert.icon" with the chosen id.
// Its JSON form:
//   query     the search text
//   category  the English name of the chosen category; empty for all of them
//   selected  the id of the chosen icon; empty for none

#include "render/icon_library.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

// The icons the form lists, in library order: its category text filters as "insert.icon" reads it
// (a text of no category lists them all).
[[nodiscard]] std::vector<const render::IconRecord*> icons_dialog_results(const json::Value& form);
// The display name of the form's selected icon; empty when nothing or an unknown id is selected.
[[nodiscard]] std::string_view icons_dialog_selected_name(const json::Value& form);

// Where each item of a wrapping row goes: its left edge from the row's left and its line. Items
// wrap when the next would pass `available`; in a right-to-left row each line starts at the right.
struct WrapSlot {
    float x = 0;
    std::size_t line = 0;
    friend bool operator==(const WrapSlot&, const WrapSlot&) = default;
};
[[nodiscard]] std::vector<WrapSlot> wrap_slots(std::span<const float> widths, float available, float spacing, bool rtl);

[[nodiscard]] Dialog icons_dialog_open();
// Runs "insert.icon" for the selected icon; false (nothing run) when none is selected.
bool icons_dialog_insert(AppState& state, const Dialog& dialog);
bool icons_dialog_body(AppState& state, Dialog& dialog);

}
