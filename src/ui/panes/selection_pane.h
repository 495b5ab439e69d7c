#pragma once

// The selection pane: the drawing objects of the document in the order the engine numbers them
// ("arrange.selectionPane"), each a row with its name and kind and an eye that shows or hides it
// ("arrange.setHidden"); a click selects the object ("select.objects"), a double click or "Rename"
// edits its name in place ("arrange.rename", Enter or leaving the field keeps it, Escape drops it),
// "Show All" and "Hide All" act on every object, and "Bring Forward" and "Send Backward" put the
// selected one in front of the text or behind it. Records "selection.item:<n>", "selection.eye:<n>",
// "selection.name", "selection.rename", "selection.showAll", "selection.hideAll",
// "selection.forward" and "selection.backward".

#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/panes/accessibility_pane.h"

#include <cstdint>
#include <optional>
#include <string>

namespace calvera::ui {

// The engine's list for one state of the document.
struct SelectionPaneList {
    DocumentStamp stamp;
    json::Value entries = json::Value::array();
};

// A name being edited in the list: the object's place, the text typed so far, and whether the
// field still has to take the keyboard.
struct SelectionRename {
    std::size_t index = 0;
    std::string text;
    bool focus = true;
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
