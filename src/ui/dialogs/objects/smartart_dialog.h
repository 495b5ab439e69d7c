#pragma once

// The SmartArt gallery: the categories at the leading side, the layouts of the chosen category in
// the middle, and at the trailing side a preview of the chosen layout with its name and
// description. OK inserts the layout with "insert.smartArt" as one undo step. Its JSON form:
//   category  one of the category names ("All", "List", …)
//   layout    the index of the chosen layout in the table below

#include "ui/dialogs/dialog.h"

#include <array>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

struct SmartArtLayoutRow {
    std::string_view name;         // English; shown translated
    std::string_view category;     // English
    std::string_view description;  // English; shown translated
    std::string_view key;          // the layout's name for "insert.smartArt"
};
[[nodiscard]] const std::array<SmartArtLayoutRow, 8>& smartart_layouts();
[[nodiscard]] const std::array<std::string_view, 8>& smartart_categories();
// The layout indices a category lists, in index order: all of them for "All".
[[nodiscard]] std::vector<std::size_t> smartart_layouts_of(std::string_view category);
// Chooses a category: the layout stays when the category lists it, else becomes its first.
void smartart_choose_category(json::Value& form, std::string_view category);

[[nodiscard]] Dialog smartart_dialog_open();
bool smartart_dialog_body(AppState& state, Dialog& dialog);

}
