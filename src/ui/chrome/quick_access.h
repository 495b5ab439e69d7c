#pragma once

// The quick access buttons at the far end of the window's top row: the user's own list of commands
// (Save, Undo and Redo until it is customised), New blank document in front when the list lacks it,
// the list of steps Undo can take beside Undo, and the button of the customise menu. Choosing a
// step in the list undoes it and every newer step at once, through the commands, never by editing
// the document here. The list is the window's, kept in the interface settings, so every document
// shows the same toolbar and a change holds after a restart.

#include "ui/frame/app_state.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::ui {

// The undo steps' labels, newest first, at most 100.
[[nodiscard]] std::vector<std::string> undo_history_labels(const engine::Session& session);

// The list's footer for `hovered` rows taken: "Cancel" for none, "Undo 1 Action", "Undo {n} Actions".
[[nodiscard]] std::string undo_history_footer(std::size_t hovered);

// The ids the toolbar shows, in order: the window's customised list (or the default one) without
// the commands the interface hides, and "file.new" in front when the list does not hold it.
[[nodiscard]] std::vector<std::string> quick_access_buttons(const AppState& state);

// The customise menu's candidates, in its order, that the session's table has and the interface
// shows.
[[nodiscard]] std::vector<std::string_view> quick_access_menu_candidates(const AppState& state);

// The entries a command's own menu ends with: "Remove from Quick Access Toolbar" when the command
// is on the toolbar, else "Add to Quick Access Toolbar" when it can go there, then the two
// customise entries. Drawn inside an open popup; the request it makes is returned, to be run
// once the popup is closed.
[[nodiscard]] std::optional<std::pair<std::string, json::Value>> quick_access_item_menu(AppState& state,
                                                                                        std::string_view id);

// Attaches the command's quick access menu (`quick_access_item_menu` in a popup opened by a right
// click) to the item drawn last, and runs what it asks for; a refusal becomes a notice.
void quick_access_context_menu(AppState& state, std::string_view id);

// How far the buttons reach in from the window's far edge (the left one in the Arabic interface)
// for the toolbar's list now; the tab strip ends before them.
[[nodiscard]] float quick_access_extent(const AppState& state);

// The toolbar's width for its list now.
[[nodiscard]] float quick_access_width(const AppState& state);

// Draws the buttons from `left` (their left edge, also in Arabic, where they read from the right)
// in the row from `top` of height `row_height`.
void draw_quick_access_at(AppState& state, float left, float top, float row_height);

// Draws the buttons at the end of the top row of height `row_height` in a window `width` wide.
// Records
// "qat:" and the id of each button, "qat_undo_list" after Undo, "qat_menu_button"; while a menu is
// open, "qat_undo_row:" and the row's index (0 the newest), "qat_menu_row:" and a candidate's id,
// "qat_menu_more", and for a button's own menu "qat_item_add:", "qat_item_remove:" and the id.
void draw_quick_access(AppState& state, float width, float row_height);

}
