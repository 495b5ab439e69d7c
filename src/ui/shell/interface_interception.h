#pragma once

// Commands the interface answers before the session's executor sees them: the ones that open an
// interface view, and the ones whose parameters the interface names differently from the engine.
// Every other command, and these when the interface has nothing to add, go on unchanged.

#include "json/value.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

struct AppState;

// "file.share" opens the File tab on its Share page; "headerFooter.editHeader" goes into the
// header unless the caret is already outside the body; "tools.customizeRibbon" takes "addGroup",
// "addCommand", "hideTab" and "showTab" for the engine's "newGroup", "add", "hide" and "show".
// None when the command goes on as it came.
[[nodiscard]] std::optional<TabResult> intercept_interface_command(AppState& state, std::string_view id,
                                                                   const json::Value& params);

// The Developer tab belongs to the document it was shown for: "tools.customizeRibbon" with "show"
// or "showTab" "Developer" shows it for the session's current document, "hide", "hideTab" or
// "reset" hides it, and a document opened, made or restored afterwards starts with it hidden.
[[nodiscard]] bool developer_tab_shown(const AppState& state);

}
