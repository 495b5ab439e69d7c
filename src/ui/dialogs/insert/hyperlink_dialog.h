#pragma once

// Insert Hyperlink: a link to a file or web address, or to a place in this document (its top, a
// heading or a bookmark, which the engine lists once through "link.targets"). OK runs
// "insert.link".

#include "json/value.h"
#include "ui/dialogs/dialog.h"

#include <optional>
#include <string>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog hyperlink_dialog_open();
// A new place chosen: the form's "pick" becomes {"params", "label"}, and the display text follows
// it while it is empty or still the label of the place it replaces.
void hyperlink_pick(json::Value& form, json::Value params, const std::string& label);
// The parameters of "insert.link", or none in place mode without a place.
[[nodiscard]] std::optional<json::Value> hyperlink_params(const json::Value& form);
// The indent of a heading of `level` in the place list: 8 points, and 14 more a level down to the ninth.
[[nodiscard]] float hyperlink_heading_indent(std::int64_t level);

bool hyperlink_dialog_body(AppState& state, Dialog& dialog);

}
