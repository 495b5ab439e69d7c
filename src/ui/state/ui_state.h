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
#include <vector>

namespace calvera::ui {

struct UiState {
    std::optional<WindowGeometry> window;
    json::Object kept;  // the other root keys, as read

    friend bool operator==(const UiState&, const UiState&) = default;
};

// None when the bytes are not one JSON value; otherwise `ui_state_from_json` of it.
[[nodiscard]] std::optional<UiState> load_ui_state(std::string_view bytes);

// A complete record from whatever a settings file held, never failing: each stored setting is
// taken over on its own, and only when the whole record still reads with it in place; objects are
// merged member by member down to four levels. Values of the wrong shape keep their defaults, keys
// this build does not know are carried along, and a root that is not an object gives the defaults.
[[nodiscard]] UiState ui_state_from_json(const json::Value& stored);

// The step of `ui_state_from_json`: merges the stored object into the object at `path` of `tree`
// (`depth` keys below the root), keeping each value only when the record still reads.
void merge_stored_settings(json::Value& tree, std::vector<std::string>& path, const json::Object& stored,
                           std::size_t depth);

// The strict reading: none when any known setting has the wrong shape.
[[nodiscard]] std::optional<UiState> read_ui_state_record(const json::Value& tree);

// The value tree form, as "ui.inspect" reports it.
[[nodiscard]] json::Value ui_state_to_json(const UiState& state);

// The file text: two-space indentation, `window`'s members in record order, a final line feed.
[[nodiscard]] std::string ui_state_text(const UiState& state);

// Writes "ui.json" in the settings folder through the shared atomic write. Failures are
// logged as warnings under "NorvelCalvera" ("preferences: cannot create …", "preferences: cannot
// save …") and leave an earlier file as it was; false then.
bool save_ui_state(std::string_view settings_folder, const UiState& state);

// Reads "ui.json" from the settings folder; none when it is missing, unreadable or broken.
[[nodiscard]] std::optional<UiState> read_ui_state_file(std::string_view settings_folder);

}
