#pragma once

// The open documents as a bar of tabs across the top of the workspace, under the ribbon: a click
// activates a document, its "×" closes it through the close flow (which asks about unsaved work),
// a right click offers to close it, all, the others or those after it, and "+" makes a new one. The bar reports one action a frame; the host carries it out.

#include "ui/frame/app_state.h"
#include "ui/dialogs/close_dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::ui {

inline constexpr float kDocumentsBarHeight = 28;

struct SelectTab {
    std::uint64_t id = 0;
};
struct CloseTab {
    std::uint64_t id = 0;
};
struct NewTab {};
// An entry of a tab's context menu: close it, all, the others or those after it.
struct TabMenuChoice {
    TabCloseAction entry;
};
using DocumentsAction = std::variant<SelectTab, CloseTab, NewTab, TabMenuChoice>;

struct DocumentsRow {
    std::uint64_t id = 0;
    std::string name;
    bool modified = false;
    bool active = false;
};

// One row per open tab in display order; empty until the tabs are set up.
[[nodiscard]] std::vector<DocumentsRow> documents_rows(const AppState& state);

// Whether the bar takes clicks: no close review open and no other document operation running.
[[nodiscard]] bool documents_bar_enabled(const AppState& state);

// Carries out the bar's action; a failure becomes a notice.
void perform_documents_action(AppState& state, const DocumentsAction& action);

// Draws the bar at `top` across `width` when there are tabs, records its widgets ("doc:" and the
// tab id, "doc.close:" and the tab id, "doc.new") and carries out what was clicked. Returns the
// height taken: 0 when nothing was drawn.
float draw_documents_bar(AppState& state, float top, float width);

}
