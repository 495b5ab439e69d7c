#pragma once

// The selection pane: the drawing objects of the document in the order the engine numbers them
// ("arrange.selectionPane"), each a row with its name and kind and whether it is hidden; a click
// selects the object ("select.objects"), and "Bring Forward" and "Send Backward" put the selected
// one in front of the text or behind it. Records "selection.item:<n>", "selection.forward" and
// "selection.backward".

#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/panes/accessibility_pane.h"

#include <cstdint>
#include <optional>

namespace calvera::ui {

// The engine's list for one state of the document.
struct SelectionPaneList {
    DocumentStamp stamp;
    json::Value entries = json::Value::array();
};

// Whether the pane is open. It belongs to the window, not the document's view settings.
[[nodiscard]] bool selection_pane_open(const AppState& state);
void set_selection_pane_open(AppState& state, bool open);

// The interface's own handling of "arrange.selectionPane": opens the pane and answers the engine's
// list. None for any other command.
[[nodiscard]] std::optional<TabResult> selection_pane_command(AppState& state, std::string_view id,
                                                              const json::Value& params);

void selection_pane(AppState& state);

}
