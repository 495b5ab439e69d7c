#pragma once

// The Tabs dialog: the tab stops of the caret's paragraph and the document's default interval,
// sent on OK as one "para.tabs" with the difference from what the dialog opened with.

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace calvera::ui {

struct AppState;

struct TabStopEntry {
    float pos = 0;  // points
    std::string align = "left";
    std::string leader = "none";
    friend bool operator==(const TabStopEntry&, const TabStopEntry&) = default;
};

// The form as the algorithms see it; the dialog keeps it as its JSON form and memory.
struct TabsForm {
    std::vector<TabStopEntry> stops;  // sorted by position, at most 64
    float defaultTab = 0;             // in the interface's unit
    std::vector<float> cleared;       // points
    bool clearAll = false;
    std::optional<std::size_t> selected;
    std::optional<std::size_t> pending;  // the stop whose position was just edited
    std::vector<TabStopEntry> opening;
    float opening_default = 0;
};

[[nodiscard]] TabsForm tabs_form_of(const Dialog& dialog);
void store_tabs_form(Dialog& dialog, const TabsForm& form);

// None when the caret is in no paragraph.
[[nodiscard]] std::optional<Dialog> tabs_dialog_for_caret(AppState& state);

// "New": the next free multiple of the default interval after the last stop.
void tabs_add_next_stop(TabsForm& form, float points_per_unit);
// "Clear All".
void tabs_clear_all(TabsForm& form);
// After a position edit: the edited stop wins over one it lands on; the list is sorted again.
void tabs_normalise_stops(TabsForm& form);
// The "para.tabs" parameters; none when nothing changed.
[[nodiscard]] std::optional<json::Value> tabs_form_params(const TabsForm& form, float points_per_unit);

bool tabs_dialog_body(AppState& state, Dialog& dialog);

}
