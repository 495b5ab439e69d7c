#pragma once

// File › Options › AI: the connection profiles every Norvel application shares, the editor of one
// profile (its key goes into the desktop's secret store, never into a settings file and never back
// onto the screen), its connection test, and which profile serves each of this program's AI
// functions. What the page does lives in the shared settings component; this file draws it.

#include "ai-config/agents_panel.h"

#include <string>

namespace calvera::ui {

struct AppState;

struct AiSettingsPage {
    ai::AiAgentsPanelState panel;
    std::string function = "translate";  // the function whose assignments are shown
    bool function_editor_open = true;     // the editor of that function's choices under the table
};

[[nodiscard]] AiSettingsPage& ai_settings_page(AppState& state);
// A connection test or model-list refresh runs, so the window keeps looking for its answer.
[[nodiscard]] bool ai_settings_busy(const AppState& state);

// The page's body inside the Options frame.
void ai_options_page(AppState& state);

}
