#pragma once

// The interface commands of the window's chrome: the command search box ("ui.commandSearch"), the
// Options frame ("ui.options") and the interface settings its pages set by name ("ui.theme",
// "ui.startScreen", "ui.animations", "ui.keytips", "ui.caretAnimation", "ui.alignmentGuides") and
// the community page ("ui.discord").

#include "json/value.h"
#include "ui/frame/document_tabs.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

struct AppState;

// None for an id that is not one of the chrome's.
[[nodiscard]] std::optional<TabResult> chrome_command(AppState& state, std::string_view id, const json::Value& params);

// Once a frame, over the workspace and under the dialogs: the command search box and the Options
// frame, each when open.
void draw_chrome_overlays(AppState& state, float width, float height);

}
