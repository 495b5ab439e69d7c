#pragma once

// The profile parts of the AI settings: the row of shared-settings actions and the rows of the
// shared profiles, the editor of one profile (fields, provider guidance, key status, advanced
// connection settings, its test and save buttons), the general instructions every application
// sends, and the instructions and save row of this program's functions. What the buttons do lives
// in the shared settings component; these draw its state and call it.

#include "ai-config/agents_panel.h"

#include <string_view>
#include <vector>

namespace calvera::ui {

struct AppState;

namespace options_ui {
class PageUi;
}

// "Add profile", "Reload shared settings" and one row per shared profile.
void ai_profiles_section(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel);
// The editor of the panel's draft; nothing while no profile is being edited.
void ai_profile_editor(AppState& state, options_ui::PageUi& ui, ai::AiAgentsPanelState& panel);
// The folding section of the general instructions shared by every application.
void ai_general_instructions(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel);
// The instructions of one function of `working`, this program's assignment draft.
void ai_function_instructions(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view function,
                              ai::AppRoutes& working);
// The cell of a function's route in the assignments table: its choices, and a warning when one of
// them could not serve the function.
void ai_route_summary_cell(options_ui::PageUi& ui, const ai::TaskRoute& route, const std::vector<ai::AiProfile>& profiles);
// The editor of one function's ordered choices: each choice's profile and model, moved or removed,
// then the row that adds a choice. False when the user closed the editor.
[[nodiscard]] bool ai_function_editor(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view app,
                                      std::string_view function, ai::TaskRoute& route,
                                      const std::vector<ai::AiProfile>& profiles);
// The framed notice of a failed move of this program's older profiles, with "Retry migration",
// which runs the panel's initialisation again on the next frame; nothing when none failed.
void ai_migration_notice(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel);
// The chooser of the application whose assignments the page edits, and the line that says it has
// unsaved edits.
void ai_route_app_chooser(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel);
void ai_unsaved_app_line(options_ui::PageUi& ui, const ai::AiAgentsPanelState& panel, std::string_view app);
// Above the functions table: the application's default profile, which serves a function that has
// no route of its own, and the hint on setting up every function at once.
void ai_app_routes_header(options_ui::PageUi& ui, ai::AppRoutes& working, const std::vector<ai::AiProfile>& profiles);
// "Save app assignments and instructions" and "Discard app edits and reload" for the application.
void ai_app_assignment_actions(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view app);

// The line the editor shows for a key status, in English.
[[nodiscard]] std::string_view ai_key_status_text(const ai::KeyStatus& status);

}
