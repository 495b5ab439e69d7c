#pragma once

// The Instructions page of the AI settings: one row per function of this program, each with
// "Edit function" and whether the function sends the user's own instructions or its built-in
// ones. The rows only choose; the function's editor (its choices and its instruction text) is the
// one under the assignments table, which the page's owner draws.

#include "ai-config/agents_panel.h"
#include "base/flat_map.h"

#include <string>
#include <string_view>

namespace calvera::ui {

namespace options_ui {
class PageUi;
}

// One function's row, at least `row_width` points wide: the small "Edit function" button, which
// makes `function_id` the editing function and opens the editor, and in the weak text colour
// "Custom instructions" when `custom_instructions` replaces the function's defaults, else
// "Default instructions". True in the frame of the click.
bool ai_function_row(options_ui::PageUi& ui, float row_width, std::string_view function_id,
                     std::string& editing_function, bool& editor_open,
                     const base::FlatMap<std::string, std::string>& custom_instructions);

// The folding section of the rows, for the application whose assignments the page edits; its
// unsaved draft counts, so a reset in the editor shows at once.
void ai_instructions_page(options_ui::PageUi& ui, ai::AiAgentsPanelState& panel, std::string& editing_function,
                          bool& editor_open);

}
