#pragma once

// The Customize Ribbon and Quick Access Toolbar dialog. Its two pages put commands of the command
// chooser into custom groups of the ribbon and onto the toolbar, hide, show, move and rename tabs
// and groups, and reset either. Every change is one "tools.customizeRibbon" request; the dialog
// keeps only its selection and shows the window's customisation afresh each frame, so what it
// shows is always what the ribbon and the saved settings hold. A row of its own moves the whole
// customisation (ribbon, toolbar and keys) to and from a file.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

// A row of the ribbon tree as the dialog shows it.
struct RibbonTreeRow {
    json::Value path;  // {"tab", "group"?, "command"?}
    std::string label;
    int check = 2;  // 0 the tab is hidden, 1 shown, 2 no box (groups and commands)
    int depth = 0;  // 0 tab, 1 group, 2 command
};

// The form on the given page: "ribbon" or "quickAccess".
[[nodiscard]] Dialog customize_ribbon_dialog_open(AppState& state, std::string_view page);

// The rows of the tree for the window's customisation now.
[[nodiscard]] std::vector<RibbonTreeRow> ribbon_tree_rows(const AppState& state);
// The toolbar's command ids now.
[[nodiscard]] std::vector<std::string> quick_access_ids(const AppState& state);

// Runs "tools.customizeRibbon" with the parameters; the result, or none with the error's text in
// the dialog's message.
std::optional<json::Value> customize_ribbon_entry(AppState& state, Dialog& dialog, json::Value params);

bool customize_ribbon_dialog_body(AppState& state, Dialog& dialog);

}
