#include "ui/filetab/options_ai.h"

#include "ai-config/errors.h"
#include "ai-config/providers.h"
#include "ui/chrome/options/page_ui.h"
#include "ui/dialogs/ai_settings/ai_instructions_page.h"
#include "ui/dialogs/ai_settings/ai_profile_editor.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/state/ai_profile_records.h"
#include "ui/state/interface_settings.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

using options_ui::PageUi;

constexpr ImU32 kErrorColour = IM_COL32(190, 40, 30, 255);
constexpr std::string_view kAllowCloud = tr_noop("Allow cloud profiles");

// The shown text of a fixed English message of the settings component.
void message_line(PageUi& ui, std::string_view english, ImU32 colour)
{
    ui.line(std::string(tr(english)), 12, colour);
}

// The functions of this program in a table: each row its function, its data policy, its profiles
// in priority order and its instructions. The chosen row's function takes new assignments below.
void assignments(AppState& state, PageUi& ui, AiSettingsPage& page)
{
    ai::AiAgentsPanelState& panel = page.panel;
    const std::vector<ai::AiProfile> profiles = panel.shared ? panel.shared->profiles : std::vector<ai::AiProfile>{};
    ui.heading(tr_noop("Function assignments"));
    ai_route_app_chooser(ui, panel);
    const std::string app = panel.route_app.empty() ? std::string(ai::kOwnApp) : panel.route_app;
    const ai::AppRoutes before = ai::app_draft(panel, app);
    ai::AppRoutes working = before;
    page.function = std::string(ai::normalize_function_id(page.function));
    ai_app_routes_header(ui, working, profiles);

    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("ai_tasks", 4, kFlags)) {
        const std::string_view headers[] = {tr_noop("Function"), tr_noop("Data policy"),
                                            tr_noop("Profile and model priority"), tr_noop("Instructions")};
        // The columns read from the right in the Arabic interface.
        const auto column = [&](int i) { return ui.rtl() ? 3 - i : i; };
        // The data policy's column is as wide as its check box and its heading, whatever the
        // language's words; the others share what is left.
        const ImGuiStyle& style = ImGui::GetStyle();
        const float policy_width =
            std::max(chrome_text_size(12, tr(headers[1]), ui.rtl()).width,
                     ImGui::GetFrameHeight() + style.ItemInnerSpacing.x +
                         ImGui::CalcTextSize(widget_label(tr(kAllowCloud), ui.rtl()).c_str(), nullptr, true).x) +
            style.CellPadding.x;
        for (int i = 0; i < 4; ++i) {
            const std::string id = "##c" + std::to_string(i);
            if (column(i) == 1)
                ImGui::TableSetupColumn(id.c_str(), ImGuiTableColumnFlags_WidthFixed, std::ceil(policy_width));
            else
                ImGui::TableSetupColumn(id.c_str(), ImGuiTableColumnFlags_WidthStretch, column(i) == 2 ? 2.0f : 1.0f);
        }
        ImGui::TableNextRow();
        for (int i = 0; i < 4; ++i) {
            ImGui::TableSetColumnIndex(column(i));
            ui.text(headers[i], 12, ui.strong());
            // The heading spans its cell: the cell's place on the page, for whoever checks a fit.
            ui.record("ai.column:" + std::to_string(i), true, false);
        }
        for (const ai::AiFunction& task : ai::ai_functions()) {
            const std::string key(task.id);
            ImGui::PushID(key.c_str());
            ImGui::TableNextRow();
            const ai::TaskRoute* held = before.tasks.get(key);
            const ai::TaskRoute taken = held ? *held : ai::TaskRoute{};
            ai::TaskRoute route = taken;
            ImGui::TableSetColumnIndex(column(0));
            const std::string label(tr(task.display_name));
            if (ImGui::Selectable((widget_label(label, ui.rtl()) + "##fn").c_str(), page.function == key)) {
                page.function = key;
                page.function_editor_open = true;
            }
            ui.record("ai.function:" + key, true, page.function == key);
            // The table's cells in their own order, whatever the direction.
            ImGui::TableSetColumnIndex(column(1));
            if (auto allow = ui.check("ai.allowCloud:" + key, kAllowCloud, !route.localOnly))
                route.localOnly = !*allow;
            ImGui::TableSetColumnIndex(column(2));
            ai_route_summary_cell(ui, route, profiles);
            ImGui::TableSetColumnIndex(column(3));
            const std::string* instructions = before.taskInstructions.get(key);
            std::string text = instructions ? *instructions : std::string();
            const std::string kept = text;
            (void)ui.field("ai.instructions:" + key, text, {}, -FLT_MIN);
            if (text != kept)
                ai::set_function_instructions(working, key, std::move(text));
            // Only an edit writes the row back: a function without a route keeps having none.
            if (route != taken)
                working.tasks.insert_or_assign(key, route);
            ImGui::PopID();
        }
        ImGui::EndTable();
    }

    // The editor of the function chosen in the table: its choices, the addition row, its instructions.
    const std::string function = page.function;
    ai::TaskRoute route;
    if (const ai::TaskRoute* held = working.tasks.get(function))
        route = *held;
    const ai::TaskRoute taken = route;
    if (page.function_editor_open)
        page.function_editor_open = ai_function_editor(ui, panel, app, function, route, profiles);
    if (route != taken)
        working.tasks.insert_or_assign(function, route);
    if (page.function_editor_open)
        ai_function_instructions(ui, panel, function, working);
    if (working != before)
        ai::store_app_draft(panel, app, before, std::move(working));
    ui.space(4);
    ai_unsaved_app_line(ui, panel, app);
    ai_app_assignment_actions(ui, panel, app);
    (void)state;
}

}

AiSettingsPage& ai_settings_page(AppState& state)
{
    if (!state.ai_settings)
        state.ai_settings = std::make_shared<AiSettingsPage>();
    return *state.ai_settings;
}

bool ai_settings_busy(const AppState& state)
{
    return state.ai_settings && (ai::test_running(state.ai_settings->panel) ||
                                 state.ai_settings->panel.refreshing_provider.has_value());
}

void ai_options_page(AppState& state)
{
    AiSettingsPage& page = ai_settings_page(state);
    ai::AiAgentsPanelState& panel = page.panel;
    if (!panel.initialised) {
        // The profiles the interface settings kept before the shared settings existed move once;
        // the reader of those settings has already left out any that failed its checks.
        json::Value legacy = json::Value::object({{"profiles", json::Value::array()}});
        if (const json::Value* kept = state.ui.kept.get(kAiProfilesKey))
            if (auto read = ai_profiles_from_json(*kept))
                legacy = to_json(*read);
        ai::initialise_agents_panel(panel, legacy);
        // Recording an empty list as moved is no news to the user.
        const json::Value* listed = legacy.get("profiles");
        if (panel.info_message == ai::panel_text::kMigrated && (!listed || !listed->is_array() || listed->as_array()->empty()))
            panel.info_message.reset();
    }
    (void)ai::poll_agents_panel(panel);
    PageUi ui(state);
    ui.heading(tr_noop("AI"));
    if (panel.error_message)
        message_line(ui, *panel.error_message, kErrorColour);
    ai_migration_notice(ui, panel);
    if (panel.info_message)
        message_line(ui, *panel.info_message, ui.weak());
    ai_profiles_section(ui, panel);
    ai_profile_editor(state, ui, panel);
    if (panel.shared) {
        ai_general_instructions(ui, panel);
        // Its rows open the function's editor, which the assignments below draw.
        ai_instructions_page(ui, panel, page.function, page.function_editor_open);
        assignments(state, ui, page);
    }
}

}
