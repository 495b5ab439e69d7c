#pragma once

// The references dialogs, one window whose content follows its state: Caption (with a new label
// typed on a page of its own), Cross-reference, Index, Mark Index Entry, the Source Manager and
// the source editor. The form is flat: "refs" names the state, and the state's members sit beside
// it ({"dialog": "refs", "refs": "caption", "label": "Figure", ...}). Each state's OK runs one
// command, which is one undo step; Cancel and Close run nothing.

#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

// The opening forms: "caption", "crossReference", "index", "markEntry", "sourceManager" and
// "createSource"; none for any other name.
[[nodiscard]] std::optional<Dialog> refs_dialog_open(AppState& state, std::string_view name);
// The short name "ui.dialog" answers with for a references form.
[[nodiscard]] std::string refs_dialog_name(const Dialog& dialog);
[[nodiscard]] std::string_view refs_dialog_title(const Dialog& dialog);

// "Figure 1-i": the sample caption of the form (label, chapter and number format).
[[nodiscard]] std::string caption_sample(const json::Value& form);
// The parameters the confirming button of the state sends, with its command.
struct RefsCommand {
    std::string id;
    json::Value params;
};
[[nodiscard]] std::optional<RefsCommand> refs_command(const json::Value& form);
// The rows the source editor shows for the form's source: the kind's fields (those of "other"
// for a kind it does not know), then with "showAll" every other field but the tag, and the tag
// last. Field keys.
[[nodiscard]] std::vector<std::string_view> source_field_rows(std::string_view kind, bool show_all);
// Switching the cross-reference type: the targets of that type, "text" shown, the first selected.
void cross_reference_retarget(AppState& state, json::Value& form);

bool refs_dialog_body(AppState& state, Dialog& dialog);

}
