#pragma once

// The user's ribbon, Quick Access Toolbar and keys belong to the window, not to one document: the
// interface settings keep them ("ribbon" and "keyboard" of "ui.json") and every document's session
// borrows them while a customising command runs, so a change made with one document open holds for
// all of them, is written at exit and comes back at the next start. The same two records make the
// file that Export writes and Import reads.

#include "engine/ribbon_model.h"
#include "json/value.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string>
#include <string_view>

namespace calvera::ui {

struct AppState;

inline constexpr std::string_view kRibbonSettingsKey = "ribbon";
inline constexpr std::string_view kKeyboardSettingsKey = "keyboard";
// An exported customisation file is small; anything larger is not one.
inline constexpr std::uint64_t kMaxCustomizationFileBytes = 1'048'576;

// The ribbon and toolbar as the settings hold them now.
[[nodiscard]] engine::RibbonCustomization saved_ribbon_customization(const AppState& state);

// "tools.customizeRibbon" and "tools.customizeKeyboard" run on the active session with the
// window's records lent to it, and a change is written back to the settings and the key map;
// "ui.customizations.export" ({"path"?}: the file written, or the record answered) and
// "ui.customizations.import" ({"path"} or {"data"}) move both records through one file. None for
// any other id.
[[nodiscard]] std::optional<TabResult> customization_command(AppState& state, std::string_view id,
                                                             const json::Value& params);

// {"ribbon": …, "keyboard": …} in the settings' own forms.
[[nodiscard]] json::Value customization_export_json(const AppState& state);
// Takes both records of an exported object; a member missing keeps what is there, and an object
// holding neither is refused with "the file holds no ribbon or keyboard customisation".
[[nodiscard]] TabResult import_customization(AppState& state, const json::Value& data);

}
