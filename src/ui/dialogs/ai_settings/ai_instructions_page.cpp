/*
 * Lists the program's functions, pairing each translated name with an edit button and a word on
 * whether the draft holds custom instructions for it. The page function takes one copy of the
 * chosen application's draft and passes its instruction map to the row function, which writes a
 * click into the caller's editing_function and editor_open. Pieces are placed by hand in screen
 * coordinates from a saved start, and the cursor is moved back afterwards so that rows stack
 * whichever side they lead from.
 */
#include "ui/dialogs/ai_settings/ai_instructions_page.h"

#include "ui/chrome/chrome_text.h"
#include "ui/chrome/options/page_ui.h"
#include "ui/i18n/drawn_texts.h"
#include "ui/i18n/i18n.h"
#include "ui/widgets/ui_text.h"

#include <imgui.h>

#include <algorithm>
#include <string>

namespace calvera::ui {

namespace {

using options_ui::PageUi;

// Used both as the name column's width and, doubled, as the least width of the whole line, so the
// row beside the name is handed at least 200 points.
constexpr float kFunctionNameWidth = 200;
constexpr float kFunctionNameSize = 13;
constexpr float kStateSize = 10.5f;

// A translated text as the page draws it: in the Arabic interface in the catalogue's order for
// right-to-left display.
std::string shown_text(const PageUi& ui, std::string_view english)
{
    return std::string(ui.rtl() ? tr_for_direction(english) : tr(english));
}

}

bool ai_function_row(PageUi& ui, float row_width, std::string_view function_id, std::string& editing_function,
                     bool& editor_open, const base::FlatMap<std::string, std::string>& custom_instructions)
{
    const bool rtl = ui.rtl();
    const std::string key(function_id);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 at = ImGui::GetCursorScreenPos();

    const std::string button_text(tr(tr_noop("Edit function")));
    note_drawn_text(button_text);
    const std::string button_label = widget_label(button_text, rtl);
    // Measured before the ## id is appended, with the side padding SmallButton keeps; the
    // right-to-left layout needs this width before the button is drawn.
    const float button_width = ImGui::CalcTextSize(button_label.c_str(), nullptr, true).x + 2 * style.FramePadding.x;

    const std::string state_text = shown_text(ui, custom_instructions.contains(key) ? tr_noop("Custom instructions")
                                                                                    : tr_noop("Default instructions"));
    note_drawn_text(state_text);
    const ChromeTextSize state_size = chrome_text_size(kStateSize, state_text, rtl);

    const float height = std::max(ImGui::GetTextLineHeight(), state_size.height);
    // Grows past row_width when the pieces need more. With row_width 200, a button of 90, spacing
    // 8 and a state text of 120, the width is 218; right to left, the button then starts at 128
    // and the state text at 0, still inside the row.
    const float width = std::max(row_width, button_width + style.ItemSpacing.x + state_size.width);
    // The button leads the row: at its left, or at its right in the Arabic interface.
    const float button_x = rtl ? at.x + width - button_width : at.x;
    const float state_x = rtl ? button_x - style.ItemSpacing.x - state_size.width : button_x + button_width + style.ItemSpacing.x;

    ImGui::SetCursorScreenPos(ImVec2(button_x, at.y));
    // The function's id after ## tells the buttons of different rows apart, since their visible
    // label is the same.
    const bool clicked = ImGui::SmallButton((button_label + "##ai.editFunction:" + key).c_str());
    ui.record("ai.editFunction:" + key, true, editor_open && editing_function == key);
    if (clicked) {
        editing_function = key;
        editor_open = true;
    }
    const float state_y = at.y + (height - state_size.height) / 2;
    ImGui::SetCursorScreenPos(ImVec2(state_x, state_y));
    // Painting into the draw list creates no ImGui item, so this one takes the text's place.
    ImGui::Dummy(ImVec2(state_size.width, state_size.height));
    ui.record("ai.instructionsState:" + key, true, custom_instructions.contains(key));
    chrome_text(ImGui::GetWindowDrawList(), kStateSize, ImVec2(state_x, state_y), ui.weak(), state_text, rtl);

    // The row's whole width is taken, so the next row starts below it whatever its pieces measured.
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(width, height));
    return clicked;
}

void ai_instructions_page(PageUi& ui, ai::AiAgentsPanelState& panel, std::string& editing_function, bool& editor_open)
{
    if (!ui.section("ai.instructionsPage", tr_noop("Instructions")))
        return;
    const std::string app = panel.route_app.empty() ? std::string(ai::kOwnApp) : panel.route_app;
    const ai::AppRoutes draft = ai::app_draft(panel, app);
    const bool rtl = ui.rtl();
    for (const ai::AiFunction& function : ai::ai_functions()) {
        const std::string key(function.id);
        ImGui::PushID(key.c_str());
        const ImVec2 at = ImGui::GetCursorScreenPos();
        const float width = std::max(ImGui::GetContentRegionAvail().x, kFunctionNameWidth * 2);
        // The function's name in a column of its own at the leading side, then its row.
        const std::string name(tr(function.display_name));
        note_drawn_text(name);
        const ChromeTextSize name_size = chrome_text_size(kFunctionNameSize, name, rtl);
        // Right to left, a name wider than its column starts at the column's left edge: on a
        // 400-point line a 260-point name starts at 200, not 140, and so does not run into the
        // row.
        const float name_x = rtl ? at.x + width - std::min(name_size.width, kFunctionNameWidth) : at.x;
        chrome_text(ImGui::GetWindowDrawList(), kFunctionNameSize,
                    ImVec2(name_x, at.y + (ImGui::GetTextLineHeight() - name_size.height) / 2), ui.strong(), name, rtl);
        ImGui::SetCursorScreenPos(ImVec2(rtl ? at.x : at.x + kFunctionNameWidth, at.y));
        (void)ai_function_row(ui, width - kFunctionNameWidth, function.id, editing_function, editor_open,
                              draft.taskInstructions);
        // Goes back to the line's left edge and keeps the height the row reached; left to right,
        // the row began 200 points further in.
        ImGui::SetCursorScreenPos(ImVec2(at.x, ImGui::GetCursorScreenPos().y));
        ui.space(2);
        ImGui::PopID();
    }
    ui.end_section();
}

}
