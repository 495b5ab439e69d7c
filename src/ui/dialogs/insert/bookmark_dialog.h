#pragma once

// The Bookmark dialog: adds, deletes and goes to bookmarks by name. Names beginning with "_" are
// hidden ones, listed only on request.

#include "ui/dialogs/dialog.h"

#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

[[nodiscard]] Dialog bookmark_dialog_open(AppState& state);

// The names the list shows: document order, hidden ones only when asked for, sorted by their bytes
// unless by location.
[[nodiscard]] std::vector<std::string> bookmark_names(const AppState& state, bool by_location, bool hidden);

// Not empty, no space, at most 40 bytes, not starting with an ASCII digit.
[[nodiscard]] bool bookmark_name_valid(std::string_view name);

bool bookmark_dialog_body(AppState& state, Dialog& dialog);

}
