#pragma once

// The interface settings file "ui.json": read at start-up, written once at exit. The shell knows
// the `window` entry; every other key is kept exactly as it was read and written back, so a file
// written by a build that knows more loses nothing here.

#include "json/value.h"
#include "ui/shell/shell.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace calvera::ui {

struct UiState {
    std::optional<WindowGeometry> window;
    json::Object kept;  // the other root keys, as read

    friend bool operator==(const UiState&, const UiState&) = default;
};

// None when the bytes are not one JSON value. A root that is not an object gives the defaults;
// a `window` value that cannot be read as a window entry keeps the default (none).
[[nodiscard]] std::optional<UiState> load_ui_state(std::string_view bytes);

// The value tree form, as "ui.inspect" reports it.
[[nodiscard]] json::Value ui_state_to_json(const UiState& state);

// The file text: two-space indentation, `window`'s members in record order, a final line feed.
[[nodiscard]] std::string ui_state_text(const UiState& state);

// Writes "ui.json" in the settings folder through a temporary file and a rename. Failures are
// logged as warnings under "NorvelCalvera" ("preferences: cannot create …", "preferences: cannot
// save …") and leave an earlier file as it was; false then.
bool save_ui_state(std::string_view settings_folder, const UiState& state);

// Reads "ui.json" from the settings folder; none when it is missing, unreadable or broken.
[[nodiscard]] std::optional<UiState> read_ui_state_file(std::string_view settings_folder);

}
