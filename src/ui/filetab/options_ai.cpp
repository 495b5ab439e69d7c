#include "ui/filetab/options_ai.h"

#include "ai-config/errors.h"
#include "ai-config/providers.h"
#include "ui/chrome/options/page_ui.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/state/interface_settings.h"

#include <imgui.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

using options_ui::PageUi;

constexpr ImU32 kErrorColour = IM_COL32(190, 40, 30, 255);
constexpr ImU32 kPassedColour = IM_COL32(30, 120, 60, 255);

// The shown text of a fixed English message of the settings component.
void message_line(PageUi& ui, std::string_view english, ImU32 colour)
{
    ui.line(std::string(tr(english)), 12, colour);
}

std::string_view key_status_text(const ai::KeyStatus& status)
{
    switch (status.kind) {
    case ai::KeyStatusKind::NotNeeded:
        return tr_noop("No key is needed for this local profile.");
    case ai::KeyStatusKind::SecretStore:
        return tr_noop("The key is kept in the system's secret store.");
    case ai::KeyStatusKind::Environment:
        return tr_noop("The key is taken from the environment variable.");
    case ai::KeyStatusKind::Missing:
        return tr_noop("No key is stored for this profile.");
    case ai::KeyStatusKind::Failed:
        break;
    }
    return status.error ? ai::message(*status.error) : tr_noop("No key is stored for this profile.");
}

std::string_view destination_text(const ai::AiProfile& profile)
{
    return profile.destination == ai::Destination::local ? tr_noop("On this computer") : tr_noop("Cloud");
}

// A provider picked in the form: its protocol, endpoint and key variable, and where the text goes.
void choose_provider(ai::AiProfile& draft, std::string_view provider)
{
    const ai::ProviderKind* kind = ai::provider_kind_from_name(provider);
    if (!kind || draft.provider == provider)
        return;
    // A name that only repeated the provider follows it.
    if (draft.name == ai::provider_display_name(draft.provider))
        draft.name = std::string(kind->display_name);
    draft.provider = std::string(kind->id);
    draft.protocol = kind->protocol;
    draft.baseUrl = std::string(kind->default_base_url);
    draft.credentialEnv = provider == "ollama" ? std::string() : std::string(kind->default_credential_env);
    draft.destination = provider == "ollama" ? ai::Destination::local : ai::Destination::cloud;
    draft.allowCloud = false;
}

void profiles_list(AppState& state, PageUi& ui, ai::AiAgentsPanelState& panel)
{
    ui.heading(tr_noop("Connection profiles"));
    ui.hint(tr_noop("Profiles are shared by every Norvel application of this user. Keys are kept in the system's secret store."));
    ui.hint(tr_noop("Removing a profile also removes it from every app's assignments."));
    const std::vector<ai::AiProfile> profiles = panel.shared ? panel.shared->profiles : std::vector<ai::AiProfile>{};
    if (profiles.empty())
        ui.text(ai::panel_text::kNoProfiles, 12, ui.weak());
    for (const ai::AiProfile& profile : profiles) {
        ImGui::PushID(profile.id.c_str());
        const ai::KeyStatus status = ai::profile_key_status(panel, profile);
        ui.line(profile.name + "  \u00b7  " + std::string(ai::provider_display_name(profile.provider)) + "  \u00b7  " +
                    profile.model + "  \u00b7  " + std::string(tr(destination_text(profile))),
                13, ui.strong());
        ui.text(key_status_text(status), 11, ui.weak());
        if (ui.button("ai.edit:" + profile.id, tr_noop("Edit profile"), !ai::test_running(panel)))
            ai::open_profile_editor(panel, profile);
        ImGui::SameLine();
        if (ui.button("ai.remove:" + profile.id, tr_noop("Remove profile"), !ai::test_running(panel)))
            ai::remove_shared_profile(panel, profile.id);
        ImGui::PopID();
        ui.space(4);
    }
    if (ui.button("ai.add", tr_noop("Add profile"), ai::can_add_profile(panel)))
        ai::add_profile(panel);
    ImGui::SameLine();
    if (ui.button("ai.reload", tr_noop("Reload shared settings")))
        ai::reload_shared_settings(panel);
    (void)state;
}

void profile_editor(AppState& state, PageUi& ui, ai::AiAgentsPanelState& panel)
{
    if (!panel.editor_draft)
        return;
    ai::AiProfile draft = *panel.editor_draft;
    const ai::AiProfile before = draft;
    bool form_changed = false;
    ui.heading(draft.id.empty() ? tr_noop("New profile") : tr_noop("Edit profile"));

    ui.label(tr_noop("Name:"));
    (void)ui.field("ai.name", draft.name);

    const std::span<const std::string_view> order = ai::panel_provider_order();
    std::vector<std::string> providers;
    std::size_t current = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        providers.emplace_back(ai::provider_display_name(order[i]));
        if (order[i] == draft.provider)
            current = i;
    }
    if (auto picked = ui.choice("ai.provider", tr_noop("Provider:"), providers, current)) {
        choose_provider(draft, order[*picked]);
        form_changed = true;
    }

    ui.label(tr_noop("Model:"));
    (void)ui.field("ai.model", draft.model);
    const std::vector<ai::CatalogModel> models = ai::model_chooser_entries(
        panel.shared ? panel.shared->catalogs : base::FlatMap<std::string, ai::Catalog>{}, draft, {});
    if (!models.empty()) {
        std::vector<std::string> names;
        std::size_t shown = models.size();
        for (std::size_t i = 0; i < models.size(); ++i) {
            names.push_back(models[i].id);
            if (models[i].id == draft.model)
                shown = i;
        }
        if (auto picked = ui.choice("ai.models", tr_noop("Models the provider lists:"), names, shown))
            draft.model = models[*picked].id;
    }

    ui.label(tr_noop("Endpoint:"));
    (void)ui.field("ai.baseUrl", draft.baseUrl);

    if (draft.destination == ai::Destination::cloud) {
        if (auto allowed = ui.check("ai.allowCloud", tr_noop("Allow this cloud profile"), draft.allowCloud))
            draft.allowCloud = *allowed;
        ui.label(tr_noop("API key:"));
        // Masked while typed, and never filled back in: a stored key stays in the secret store.
        (void)ui.field("ai.key", panel.pasted_key, {}, options_ui::kFieldWidth, ImGuiInputTextFlags_Password);
        ui.hint(tr_noop("Paste the key to store it"));
    }
    ui.text(key_status_text(ai::profile_key_status(panel, draft)), 11, ui.weak());

    panel.editor_draft = draft;
    ai::after_profile_form(panel, before, form_changed);

    ui.space(4);
    ui.hint(tr_noop("Test sends only a fixed connection-check sentence. It may use a small amount of provider quota. No document is sent."));
    const bool running = ai::test_running(panel);
    if (ui.button("ai.test", tr_noop("Test connection"), !running))
        ai::test_connection(panel);
    ImGui::SameLine();
    if (ui.button("ai.save", tr_noop("Save profile"), !running && panel.root.has_value()))
        ai::save_profile_from_editor(panel);
    ImGui::SameLine();
    const bool close = ui.button("ai.cancel", tr_noop("Cancel"));
    if (running) {
        // A turning dot in front of the line.
        const char frames[] = "|/-\\";
        const int step = static_cast<int>(std::fmod(ImGui::GetTime() * 8.0, 4.0));
        ui.line(std::string(1, frames[step]) + " " + std::string(tr(tr_noop("Testing connection…"))), 12, ui.strong());
    }
    if (auto outcome = ai::visible_test_outcome(panel)) {
        if (outcome->passed)
            message_line(ui, ai::panel_text::kTestPassed, kPassedColour);
        else
            message_line(ui, outcome->message, kErrorColour);
        state.widgets.push_back({outcome->passed ? "options:ai.testPassed" : "options:ai.testFailed", Rect{}, true, false});
    }
    if (panel.key_link_failed)
        message_line(ui, tr_noop("Profile saved, but its key could not be linked. Review the key status and save again."),
                     kErrorColour);
    if (panel.form_message)
        message_line(ui, *panel.form_message, ui.strong());

    ui.space(4);
    ui.hint(tr_noop("This replaces Norvel Calvera function routes and allows the selected cloud profile. Instructions and other apps are preserved. No document is sent."));
    if (ui.button("ai.useForAll", tr_noop("Use profile for all functions in Norvel Calvera"),
                  ai::can_use_profile_for_all(panel)))
        ai::use_profile_for_all_functions(panel);
    if (close)
        ai::close_profile_editor(panel);
}

// The functions of this program in a table: each row its function, its data policy, its profiles
// in priority order and its instructions. The chosen row's function takes new assignments below.
void assignments(AppState& state, PageUi& ui, AiSettingsPage& page)
{
    ai::AiAgentsPanelState& panel = page.panel;
    const std::vector<ai::AiProfile> profiles = panel.shared ? panel.shared->profiles : std::vector<ai::AiProfile>{};
    ui.heading(tr_noop("Function assignments"));
    const std::string app(ai::kOwnApp);
    const ai::AppRoutes before = ai::app_draft(panel, app);
    ai::AppRoutes working = before;
    page.function = std::string(ai::normalize_function_id(page.function));

    constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_SizingStretchProp;
    if (ImGui::BeginTable("ai_tasks", 4, kFlags)) {
        const std::string_view headers[] = {tr_noop("Function"), tr_noop("Data policy"),
                                            tr_noop("Profile and model priority"), tr_noop("Instructions")};
        // The columns read from the right in the Arabic interface.
        const auto column = [&](int i) { return ui.rtl() ? 3 - i : i; };
        for (int i = 0; i < 4; ++i)
            ImGui::TableSetupColumn(("##c" + std::to_string(i)).c_str(), ImGuiTableColumnFlags_WidthStretch,
                                    column(i) == 2 ? 2.0f : 1.0f);
        ImGui::TableNextRow();
        for (int i = 0; i < 4; ++i) {
            ImGui::TableSetColumnIndex(ui.rtl() ? 3 - i : i);
            ui.text(headers[i], 12, ui.strong());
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
            if (ImGui::Selectable((widget_label(label, ui.rtl()) + "##fn").c_str(), page.function == key))
                page.function = key;
            ui.record("ai.function:" + key, true, page.function == key);
            // The table's cells in their own order, whatever the direction.
            ImGui::TableSetColumnIndex(column(1));
            if (auto allow = ui.check("ai.allowCloud:" + key, tr_noop("Allow cloud profiles"), !route.localOnly))
                route.localOnly = !*allow;
            ImGui::TableSetColumnIndex(column(2));
            if (route.choices.empty())
                ui.text(ai::panel_text::kNoAssignments, 12, ui.weak());
            std::optional<ai::RouteRowRequest> request;
            for (std::size_t i = 0; i < route.choices.size(); ++i) {
                const std::string n = key + ":" + std::to_string(i);
                ImGui::PushID(static_cast<int>(i));
                ui.line(std::to_string(i + 1) + ". " + ai::profile_assignment_label(route.choices[i], profiles), 13,
                        ui.strong());
                if (ui.button("ai.removeChoice:" + n, tr_noop("Remove")))
                    request = ai::RouteRowRequest{ai::RouteRowRequest::Kind::Remove, i, 0};
                if (i > 0) {
                    ImGui::SameLine();
                    if (ui.button("ai.up:" + n, tr_noop("Move up")))
                        request = ai::RouteRowRequest{ai::RouteRowRequest::Kind::Swap, i, i - 1};
                }
                ImGui::PopID();
            }
            if (request)
                ai::apply_route_request(route, *request);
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

    // The addition row, for the function chosen in the table: a profile, then the button.
    const std::string function = page.function;
    ai::TaskRoute route;
    if (const ai::TaskRoute* held = working.tasks.get(function))
        route = *held;
    const ai::TaskRoute taken = route;
    ui.space(4);
    ui.hint(tr_noop("Preferred order; no automatic cloud fallback is enabled."));
    ai::PendingChoice& pending = ai::pending_addition(panel, app, function);
    std::vector<std::string> choosable;
    std::size_t chosen = profiles.size();
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        choosable.push_back(profiles[i].name);
        if (profiles[i].id == pending.profileId)
            chosen = i;
    }
    if (auto picked = ui.choice("ai.addProfile", tr_noop("Profile:"), choosable, chosen);
        picked && ai::profile_selectable(profiles[*picked], route.localOnly))
        ai::set_pending_profile(pending, profiles[*picked].id);
    if (auto note = ai::profile_chooser_note(profiles, route.localOnly))
        ui.text(*note, 11, ui.weak());
    if (ui.button("ai.addAssignment", tr_noop("Add assignment"),
                  ai::can_add_route_choice(pending, route, profiles, route.localOnly)))
        (void)ai::add_route_choice(pending, route, profiles, route.localOnly);
    if (route != taken)
        working.tasks.insert_or_assign(function, route);
    if (working != before)
        ai::store_app_draft(panel, app, before, std::move(working));
    ui.space(4);
    if (ui.button("ai.saveAssignments", tr_noop("Save assignments"), ai::can_save_app(panel, app)))
        ai::save_app_assignments(panel, app);
    ImGui::SameLine();
    if (ui.button("ai.discardAssignments", tr_noop("Discard changes"), panel.dirty_apps.contains(app)))
        ai::discard_app_edits(panel, app);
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
        // This program kept no profiles of its own before the shared settings, so there is nothing to move.
        ai::initialise_agents_panel(panel, json::Value::object({{"profiles", json::Value::array()}}));
        // Recording that empty list as moved is no news to the user.
        if (panel.info_message == ai::panel_text::kMigrated)
            panel.info_message.reset();
    }
    (void)ai::poll_agents_panel(panel);
    PageUi ui(state);
    ui.heading(tr_noop("AI"));
    if (panel.error_message)
        message_line(ui, *panel.error_message, kErrorColour);
    if (panel.migration_error)
        message_line(ui, *panel.migration_error, kErrorColour);
    if (panel.info_message)
        message_line(ui, *panel.info_message, ui.weak());
    profiles_list(state, ui, panel);
    profile_editor(state, ui, panel);
    if (panel.shared)
        assignments(state, ui, page);
}

}
