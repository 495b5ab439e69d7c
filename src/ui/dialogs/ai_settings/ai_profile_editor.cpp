/*
 * Draws the connection profiles and their form, the general and per-function instruction boxes,
 * the application chooser and the editor of a function's ordered profile choices. What lasts
 * between frames lives in the panel, or in the routes the caller passes in. Widgets work on a
 * local copy, and the result is written back, or passed to an ai:: function, once it differs. The
 * profile form stores its copy in the panel before the test and save buttons run, because those
 * actions receive nothing but the panel. The chooser helpers return true only when a pick changed
 * the value they were given.
 */
#include "ui/dialogs/ai_settings/ai_profile_editor.h"

#include "ai-config/errors.h"
#include "ai-config/instructions.h"
#include "ai-config/providers.h"
#include "base/utf8.h"
#include "ui/chrome/options/page_ui.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {

namespace {

using options_ui::PageUi;

constexpr ImU32 kErrorColour = IM_COL32(190, 40, 30, 255);
constexpr ImU32 kPassedColour = IM_COL32(30, 120, 60, 255);
constexpr float kNameWidth = 360, kKeyWidth = 330;
// The instruction boxes stop where the page's fields do, so their text stays inside the page.
constexpr float kInstructionsWidth = 560;

// Four text lines high plus the frame's padding, and as wide as the page up to the limit: 400
// points on a 400-point page, 560 on a 900-point one.
ImVec2 instructions_box()
{
    const float width = std::min(ImGui::GetContentRegionAvail().x, kInstructionsWidth);
    return ImVec2(width, ImGui::GetTextLineHeight() * 4 + ImGui::GetStyle().FramePadding.y * 2);
}
// The address behind the MiniMax guide line: the provider's own page on its keys and plans.
constexpr std::string_view kMiniMaxGuide = "https://platform.minimax.io/docs/guides/pricing";

void message_line(PageUi& ui, std::string_view english, ImU32 colour)
{
    ui.line(std::string(tr(english)), 12, colour);
}

// Texts side by side on one line, from the leading edge: the first at the left, or at the right in
// the Arabic interface.
struct Segment {
    std::string text;
    float size;
    ImU32 colour;
};
// Works in two passes: it measures all texts first, because the line's height must be known before
// a smaller text can be placed against the tallest one, then paints them from the leading edge.
void segments_line(PageUi& ui, const std::vector<Segment>& segments)
{
    constexpr float kGap = 10;
    float width = 0, height = 0;
    std::vector<ChromeTextSize> extents;
    for (const Segment& s : segments) {
        note_drawn_text(s.text);
        extents.push_back(chrome_text_size(s.size, s.text, ui.rtl()));
        width += extents.back().width + kGap;
        height = std::max(height, extents.back().height);
    }
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float room = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // Reserves the line's place in the layout, since the painted texts create no items. The start
    // was saved beforehand because this call moves the cursor.
    ImGui::Dummy(ImVec2(room, height + 2));
    float x = ui.rtl() ? at.x + room : at.x;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (ui.rtl())
            x -= extents[i].width;
        const float y = at.y + 1 + (height - extents[i].height);
        chrome_text(ImGui::GetWindowDrawList(), segments[i].size, ImVec2(x, y), segments[i].colour, segments[i].text,
                    ui.rtl());
        // Right to left, a text's own width was already taken off before drawing, so just the gap
        // is left to subtract. With room 300 and widths 80 and 50, the texts start at 220 and 160.
        x += ui.rtl() ? -kGap : extents[i].width + kGap;
    }
}

std::string provider_face(std::string_view provider)
{
    // A provider this build does not know is shown as it is stored.
    if (!ai::provider_kind_from_name(provider))
        return std::string(provider);
    return std::string(tr(ai::provider_display_name(provider)));
}

// Gives the English catalogue text; the caller translates it. The switch has no default case, so a
// compiler can warn when an enumerator is left out.
std::string_view protocol_name(ai::Protocol protocol)
{
    switch (protocol) {
    case ai::Protocol::openAiCompatible:
        return tr_noop("OpenAI-compatible");
    case ai::Protocol::anthropic:
        return tr_noop("Anthropic");
    case ai::Protocol::gemini:
        return tr_noop("Gemini");
    case ai::Protocol::ollama:
        return tr_noop("Ollama");
    }
    // Reached for a value that none of the cases names.
    return {};
}

// The model chooser: the closed box shows the model, its list the provider's models that hold the
// search text.
bool model_chooser(PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view key, std::string_view english_label,
                   const ai::AiProfile& profile, std::string& model)
{
    // An empty map stands in while no shared settings are loaded, so the optional is not
    // dereferenced without a value.
    const std::vector<ai::CatalogModel> models = ai::model_chooser_entries(
        panel.shared ? panel.shared->catalogs : base::FlatMap<std::string, ai::Catalog>{}, profile, panel.model_search);
    std::vector<std::string> names;
    // One past the last index stands for "not in the list", as when the search text filters out
    // the current model. The closed box still names that model, because its face is passed
    // separately.
    std::size_t shown = models.size();
    for (std::size_t i = 0; i < models.size(); ++i) {
        names.push_back(models[i].id);
        if (models[i].id == model)
            shown = i;
    }
    const std::string face = model.empty() ? std::string(tr(ai::panel_text::kChooseModel)) : model;
    const auto picked = ui.choice(key, english_label, names, shown, 0, &face);
    if (models.empty())
        ui.text(ai::panel_text::kNoMatchingModels, 11, ui.weak());
    // names was filled in the order of models, so the picked index is valid for both. Picking the
    // current model again counts as no change.
    if (!picked || models[*picked].id == model)
        return false;
    model = models[*picked].id;
    return true;
}

// Reads the key type from the panel, not from the draft: the type steers these hints and is not
// written into the profile here.
void provider_guidance(PageUi& ui, const ai::AiAgentsPanelState& panel, const ai::AiProfile& draft)
{
    if (draft.provider != "miniMax")
        return;
    ui.hint(tr_noop("Use the matching key from your MiniMax account. The key determines billing; both use the same API address."));
    ui.hint(panel.minimax_subscription_key
                ? tr_noop("Paste the Subscription Key from your M Plan or Token Plan page.")
                : tr_noop("Paste an API Key from the MiniMax API Keys page; API usage is billed separately."));
    ui.text(tr_noop("MiniMax API and subscription guide"), 11, IM_COL32(40, 100, 200, 255));
    ui.line(std::string(kMiniMaxGuide), 11, ui.weak());
}

// Shows a failed key lookup larger and in the strong colour, so that it stands out from the
// ordinary states.
void key_line(PageUi& ui, ai::AiAgentsPanelState& panel, const ai::AiProfile& draft)
{
    ui.hint(tr_noop("Stored securely on this computer. Keys are not saved in shared profile JSON."));
    const ai::KeyStatus status = ai::profile_key_status(panel, draft);
    if (status.kind == ai::KeyStatusKind::Failed)
        ui.text(ai_key_status_text(status), 12, ui.strong());
    else
        ui.text(ai_key_status_text(status), 11, ui.weak());
}

// Writes straight into the form's working copy, which the editor stores in the panel after this
// returns. Edits made here do not count as a chooser change.
void advanced_settings(PageUi& ui, ai::AiAgentsPanelState& panel, ai::AiProfile& draft)
{
    // The protocol alone: a hand-picked protocol changes no other field.
    constexpr ai::Protocol kProtocolOrder[] = {ai::Protocol::openAiCompatible, ai::Protocol::ollama,
                                               ai::Protocol::anthropic, ai::Protocol::gemini};
    std::vector<std::string> protocols;
    // Index 0 is also what the box shows if the draft's protocol is not in the list; the draft
    // itself changes on a pick alone.
    std::size_t current = 0;
    for (std::size_t i = 0; i < std::size(kProtocolOrder); ++i) {
        protocols.emplace_back(tr(protocol_name(kProtocolOrder[i])));
        if (kProtocolOrder[i] == draft.protocol)
            current = i;
    }
    if (auto picked = ui.choice("ai.protocol", tr_noop("Provider protocol"), protocols, current))
        draft.protocol = kProtocolOrder[*picked];
    ui.label(tr_noop("Base URL"));
    (void)ui.field("ai.baseUrl", draft.baseUrl, {}, kNameWidth);
    ui.label(tr_noop("Credential environment variable"));
    (void)ui.field("ai.credentialEnv", draft.credentialEnv, {}, kNameWidth);
    ui.label(tr_noop("Data destination"));
    // The two selectables act as one either-or choice: both show the state of the same field, and
    // a click on one overwrites it.
    if (ui.selectable("ai.destination.local", tr_noop("Local"), draft.destination == ai::Destination::local))
        draft.destination = ai::Destination::local;
    ImGui::SameLine();
    if (ui.selectable("ai.destination.cloud", tr_noop("Cloud"), draft.destination == ai::Destination::cloud))
        draft.destination = ai::Destination::cloud;
    // This search text belongs to the panel, not to the profile. The model list it filters was
    // drawn earlier in the same frame, so typing here narrows that list from the next frame on.
    ui.label(tr_noop("Search models"));
    (void)ui.field("ai.modelSearch", panel.model_search, {}, kNameWidth);
    // Typing the identifier by hand allows a model that the provider's list does not hold.
    ui.label(tr_noop("Model identifier"));
    (void)ui.field("ai.model", draft.model, {}, kNameWidth);

    // Read before the button, so the button's enabled state and the progress text below agree
    // within the frame. A refresh is not offered while another one or a connection test is
    // running.
    const bool refreshing = panel.refreshing_provider.has_value();
    // The draft is passed as an argument because the panel does not hold this frame's edits yet.
    if (ui.button("ai.refreshModels", tr_noop("Refresh models"), !refreshing && !ai::test_running(panel)))
        ai::refresh_models(panel, draft);
    if (refreshing)
        ui.text(ai::panel_text::kRefreshing, 11, ui.weak());
    // A provider name this build does not know has no access kind to describe, so the hint is left
    // out.
    if (const ai::ProviderKind* kind = ai::provider_kind_from_name(draft.provider))
        ui.hint(ai::catalog_access_label(kind->catalog_access));
    ui.hint(tr_noop("Refresh contacts the chosen provider to list models. Document content is never sent."));
    ui.hint(tr_noop("Enter a variable name only. API key values are never saved in preferences."));
    ui.hint(tr_noop("Local describes the server address. Verify whether that server forwards requests to cloud providers."));
    // Uses the destination as it stands after the selectables above, so the permission box appears
    // or goes in the frame of the click. Hiding the box leaves allowCloud as it was.
    if (draft.destination == ai::Destination::cloud) {
        if (auto allowed = ui.check("ai.allowCloud", tr_noop("Allow this cloud profile for future explicit AI actions"),
                                    draft.allowCloud))
            draft.allowCloud = *allowed;
    }
}

// The fields of the form; true when a chooser changed the connection.
bool profile_fields(PageUi& ui, ai::AiAgentsPanelState& panel, ai::AiProfile& draft)
{
    // Set by the provider and model choosers alone. Typed fields and the key type leave it false;
    // the editor passes it to after_profile_form as a separate signal.
    bool changed = false;
    ui.label(tr_noop("Profile name"));
    (void)ui.field("ai.name", draft.name, {}, kNameWidth);

    const std::span<const std::string_view> order = ai::panel_provider_order();
    std::vector<std::string> providers;
    // One past the end means the stored provider is not among those offered. The face then shows
    // its stored name, and any pick differs from this index and is accepted.
    std::size_t current = order.size();
    for (std::size_t i = 0; i < order.size(); ++i) {
        providers.emplace_back(tr(ai::provider_display_name(order[i])));
        if (order[i] == draft.provider)
            current = i;
    }
    const std::string face = provider_face(draft.provider);
    if (auto picked = ui.choice("ai.provider", tr_noop("Provider"), providers, current, 0, &face);
        picked && *picked != current) {
        // Reached for a real change only: picking the current provider again must not run the
        // switch, which is handed the draft and the panel to modify.
        ai::choose_profile_provider(panel, draft, order[*picked]);
        changed = true;
    }

    if (draft.provider == "miniMax") {
        // The subscription key first: the plan most MiniMax users hold.
        const std::vector<std::string> kinds = {std::string(tr(tr_noop("M Plan / Token Plan subscription"))),
                                                std::string(tr(tr_noop("Pay as you go API")))};
        if (auto picked = ui.choice("ai.keyType", tr_noop("Key type"), kinds, panel.minimax_subscription_key ? 0 : 1))
            panel.minimax_subscription_key = *picked == 0;
    }
    if (draft.destination == ai::Destination::cloud) {
        ui.label(tr_noop("API key"));
        // Masked while typed and never filled back in: a stored key stays in the secret store.
        (void)ui.field("ai.key", panel.pasted_key, tr_noop("Paste a key, or leave blank to keep the saved key."),
                       kKeyWidth, ImGuiInputTextFlags_Password);
    }
    // The |= matters: with || the model list would not be drawn in the frame where the provider
    // changed.
    changed |= model_chooser(ui, panel, "ai.models", tr_noop("Provider model list"), draft, draft.model);
    return changed;
}

// Reports Cancel through close and leaves the closing to the caller, which still reads the panel
// for messages further down.
void editor_buttons(AppState& state, PageUi& ui, ai::AiAgentsPanelState& panel, bool& close)
{
    // Read once, before the buttons, so a test started by this frame's click shows its progress
    // line from the next frame.
    const bool running = ai::test_running(panel);
    if (ui.button("ai.test", tr_noop("Test connection"), !running))
        ai::test_connection(panel);
    ImGui::SameLine();
    // Saving also needs panel.root, while testing does not; both wait for a running test to end.
    if (ui.button("ai.save", tr_noop("Save profile"), !running && panel.root.has_value()))
        ai::save_profile_from_editor(panel);
    ImGui::SameLine();
    if (ui.button("ai.cancel", tr_noop("Cancel")))
        close = true;
    if (running) {
        const char frames[] = "|/-\\";
        // Eight steps a second over four characters, so a full turn takes half a second. At 0.3
        // seconds, 2.4 is cut to index 2, the dash. The remainder stays below 4, which keeps the
        // index inside the four characters.
        const int step = static_cast<int>(std::fmod(ImGui::GetTime() * 8.0, 4.0));
        ui.line(std::string(1, frames[step]) + " " + std::string(tr(tr_noop("Testing connection…"))), 12,
                ImGui::GetColorU32(ImGuiCol_Text));
    }
    (void)state;
}

// A profile picked from the shared list; a cloud profile is listed but cannot be picked for a
// function that keeps to local profiles. True when the pick changed `selected_id`.
bool profile_combo(PageUi& ui, std::string_view key, std::string& selected_id,
                   const std::vector<ai::AiProfile>& profiles, bool local_only)
{
    const std::string label = ai::profile_chooser_label(selected_id, profiles);
    // The chooser's own words are translated; a profile's name is the user's.
    const bool fixed = label == ai::panel_text::kChooseProfile || label == ai::panel_text::kMissingProfile;
    const std::string face = fixed ? std::string(tr(label)) : label;
    note_drawn_text(face);
    ImGui::SetNextItemWidth(options_ui::kChoiceWidth);
    bool changed = false;
    if (ui.begin_combo(key, face)) {
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            const bool enabled = ai::profile_selectable(profiles[i], local_only);
            const bool chosen = profiles[i].id == selected_id;
            note_drawn_text(profiles[i].name);
            ImGui::BeginDisabled(!enabled);
            // The index after ## keeps two profiles with the same name apart, as ImGui derives an
            // item's identity from its label.
            const bool clicked =
                ImGui::Selectable((widget_label(profiles[i].name, ui.rtl()) + "##" + std::to_string(i)).c_str(), chosen);
            ImGui::EndDisabled();
            // ImGui reports a disabled item as not hovered unless this flag is given, and the
            // explanation is meant for exactly those entries.
            if (!enabled && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
                show_tooltip(tr(ai::panel_text::kCloudDisabledHover), ui.rtl());
            ui.record(std::string(key) + "=" + std::to_string(i), enabled, chosen);
            // A click on the profile already chosen is no change. This matters to the function
            // editor, which drops the row's model override when this function returns true.
            if (clicked && enabled && !chosen) {
                selected_id = profiles[i].id;
                changed = true;
            }
        }
        if (auto note = ai::profile_chooser_note(profiles, local_only))
            ui.text(*note, 11, ui.weak());
        // ImGui requires the closing call only when the list was open, so it stays inside the
        // branch.
        ImGui::EndCombo();
    }
    return changed;
}

// A model of the profile's provider, or one typed by hand; an empty text shows "Choose a model".
bool model_combo(PageUi& ui, const ai::AiAgentsPanelState& panel, std::string_view key, const ai::AiProfile& profile,
                 std::string_view filter, std::string& model)
{
    // The filter is an argument rather than panel.model_search, so a search typed in the profile
    // form does not narrow the lists of the function editor.
    const std::vector<ai::CatalogModel> models = ai::model_chooser_entries(
        panel.shared ? panel.shared->catalogs : base::FlatMap<std::string, ai::Catalog>{}, profile, filter);
    const std::string face = model.empty() ? std::string(tr(ai::panel_text::kChooseModel)) : model;
    note_drawn_text(face);
    ImGui::SetNextItemWidth(260);
    bool changed = false;
    if (ui.begin_combo(key, face)) {
        for (std::size_t i = 0; i < models.size(); ++i) {
            const bool chosen = models[i].id == model;
            note_drawn_text(models[i].id);
            // The Selectable stands first in the condition so that it is drawn for the chosen
            // model too; the other way round, that entry would vanish from the list.
            if (ImGui::Selectable((models[i].id + "##" + std::to_string(i)).c_str(), chosen) && !chosen) {
                model = models[i].id;
                changed = true;
            }
            ui.record(std::string(key) + "=" + std::to_string(i), true, chosen);
        }
        if (models.empty())
            ui.text(ai::panel_text::kNoMatchingModels, 12, ui.weak());
        ImGui::EndCombo();
    }
    return changed;
}

// A choice's model: an override only while it differs from the profile's own model, so a choice
// on the profile's model follows the profile's later changes.
void set_choice_model(ai::RouteChoice& choice, const ai::AiProfile& profile, std::string_view text)
{
    // With a profile on model A, the text A clears the override and the text B stores B.
    choice.model = text == profile.model ? base::OptStr() : base::OptStr(text);
}

}

// Maps a key's state to English catalogue text for the caller to show. A failed lookup leaves the
// switch and gives the error's own message, or the missing-key text when no error came with it.
std::string_view ai_key_status_text(const ai::KeyStatus& status)
{
    switch (status.kind) {
    case ai::KeyStatusKind::Missing:
        return tr_noop("No saved key. Paste a key to test and save this profile.");
    case ai::KeyStatusKind::SecretStore:
        return tr_noop("A key is stored securely for this connection.");
    case ai::KeyStatusKind::Environment:
        return tr_noop("This connection uses an environment variable.");
    case ai::KeyStatusKind::NotNeeded:
        return tr_noop("This connection does not require a key.");
    case ai::KeyStatusKind::Failed:
        break;
    }
    return status.error ? ai::message(*status.error) : tr_noop("No saved key. Paste a key to test and save this profile.");
}

void ai_profiles_section(PageUi& ui, ai::AiAgentsPanelState& panel)
{
    ui.heading(tr_noop("Connection profiles"));
    const bool running = ai::test_running(panel);
    if (ui.button("ai.add", tr_noop("Add profile"), ai::can_add_profile(panel)))
        ai::add_profile(panel);
    ImGui::SameLine();
    if (ui.button("ai.reload", tr_noop("Reload shared settings")))
        ai::reload_shared_settings(panel);
    ui.hint(tr_noop("Removing a shared profile also removes its assignments from every app."));
    // A copy, because the buttons in the loop hand the panel to functions that may change the
    // shared profiles while the loop is still walking them.
    const std::vector<ai::AiProfile> profiles = panel.shared ? panel.shared->profiles : std::vector<ai::AiProfile>{};
    if (profiles.empty())
        ui.text(ai::panel_text::kNoProfiles, 11, ui.weak());
    for (const ai::AiProfile& profile : profiles) {
        // The profile's id scopes the ImGui ids of its buttons, whose labels repeat from profile
        // to profile.
        ImGui::PushID(profile.id.c_str());
        std::vector<Segment> labels = {
            {profile.name, 13, ui.strong()},
            {provider_face(profile.provider), 11, ImGui::GetColorU32(ImGuiCol_Text)},
            {std::string(tr(profile.destination == ai::Destination::local ? tr_noop("Local") : tr_noop("Cloud"))), 11,
             ui.weak()},
        };
        // A profile without a model gets three texts instead of a blank fourth one with its gap.
        if (!profile.model.empty())
            labels.push_back({profile.model, 11, ui.weak()});
        segments_line(ui, labels);
        if (ui.button("ai.edit:" + profile.id, tr_noop("Edit profile"), !running)) {
            // Opening the editor also clears the panel's previous error message, so that it does
            // not stand beside the newly opened profile.
            ai::open_profile_editor(panel, profile);
            panel.error_message.reset();
        }
        ImGui::SameLine();
        // Tied to the same limit as Add profile, since a copy is one more profile, and also held
        // back while a test runs.
        if (ui.button("ai.duplicate:" + profile.id, tr_noop("Duplicate profile"), !running && ai::can_add_profile(panel))) {
            // The name goes in as a fill argument, so a translation can place it anywhere: "Work"
            // becomes "Work (copy)" in English.
            const FillArgument name[] = {{"name", profile.name}};
            ai::open_profile_copy(panel, profile, tr_fill(tr(tr_noop("{name} (copy)")), name));
        }
        ImGui::SameLine();
        if (ui.button("ai.remove:" + profile.id, tr_noop("Remove profile"), !running))
            ai::remove_shared_profile(panel, profile.id);
        ImGui::PopID();
        ui.space(4);
    }
}

void ai_profile_editor(AppState& state, PageUi& ui, ai::AiAgentsPanelState& panel)
{
    // The draft's presence is what marks the editor as open; there is no separate flag.
    if (!panel.editor_draft)
        return;
    // The widgets edit this copy while before keeps the values the frame began with, which
    // after_profile_form needs for its comparison.
    ai::AiProfile draft = *panel.editor_draft;
    const ai::AiProfile before = draft;
    bool close = false;

    ui.space(6);
    const FillArgument title[] = {{"function", draft.name}};
    ui.line(tr_fill(tr(tr_noop("Editing: {function}")), title), 16, ui.strong(), true);
    if (ui.button("ai.close", tr_noop("Close")))
        close = true;
    // A one-time request: the flag is cleared at once, since otherwise the page would jump back
    // here in each frame and the user could not scroll away.
    if (panel.scroll_to_editor) {
        ImGui::SetScrollHereY(0.0f);
        panel.scroll_to_editor = false;
    }

    ui.text(tr_noop("Easy profile setup"), 15, ui.strong());
    const bool chooser_changed = profile_fields(ui, panel, draft);
    provider_guidance(ui, panel, draft);
    // Tests the edited copy, so a provider or key change made by the fields above is already taken
    // into account.
    if (draft.destination == ai::Destination::cloud)
        key_line(ui, panel, draft);
    if (ui.section("ai.advanced", tr_noop("Advanced connection settings"))) {
        advanced_settings(ui, panel, draft);
        ui.end_section();
    }
    // Looks at the draft after the advanced section, where the model can also be typed by hand, so
    // the note fits this frame's text.
    if (ai::provider_kind_from_name(draft.provider))
        if (auto note = ai::model_note(draft.provider, draft.model))
            ui.text(*note, 12, ui.strong());

    // Must come before after_profile_form and the buttons: a test or save clicked in the frame of
    // an edit would otherwise work from the previous values.
    panel.editor_draft = draft;
    ai::after_profile_form(panel, before, chooser_changed);

    ui.space(4);
    ui.hint(tr_noop("Test sends only a fixed connection-check sentence. It may use a small amount of provider quota. No document is sent."));
    editor_buttons(state, ui, panel, close);
    // Asked for after the buttons, so the line reflects what a click in this frame did to the
    // panel.
    if (auto outcome = ai::visible_test_outcome(panel)) {
        if (outcome->passed)
            message_line(ui, ai::panel_text::kTestPassed, kPassedColour);
        else
            message_line(ui, outcome->message, kErrorColour);
        // Adds an entry with an empty rectangle to the widget list, so the outcome can be found
        // there by its key although the message is plain text.
        state.widgets.push_back(
            {outcome->passed ? "options:ai.testPassed" : "options:ai.testFailed", Rect{}, true, false});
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
    // Closing comes last because everything above still draws from the open editor. Close and
    // Cancel both end here.
    if (close)
        ai::close_profile_editor(panel);
}

void ai_general_instructions(PageUi& ui, ai::AiAgentsPanelState& panel)
{
    if (!ui.section("ai.general", tr_noop("General instructions — all apps")))
        return;
    ui.hint(tr_noop("These instructions are shared by all apps. Function instructions add guidance for the selected app."));
    // Runs before the first read of general_draft, so that the heading and the text box below show
    // the same draft.
    ai::take_general_draft(panel);
    ui.text(panel.general_draft.kind == ai::GeneralDraftKind::Custom ? tr_noop("Custom instructions")
                                                                     : tr_noop("Default instructions"),
            11, ui.strong());
    // The input box writes into this string's own buffer. capacity() + 1 counts the terminating
    // zero, and the resize callback receives the string so that it can grow; without it, typing
    // would stop at the present capacity.
    std::string text = ai::general_draft_text(panel);
    const std::string kept = text;
    (void)ImGui::InputTextMultiline("##ai.generalText", text.data(), text.capacity() + 1, instructions_box(),
                                    ImGuiInputTextFlags_CallbackResize, options_ui::grow_text, &text);
    ui.record("ai.generalText", true, false);
    // Compared with the copy taken before the box, so that merely showing the default text does
    // not turn it into an edit.
    if (text != kept)
        ai::edit_general_text(panel, std::move(text));
    // Placed after the edit is stored, so when typing and this click fall into one frame, the
    // restore has the last word.
    if (ui.button("ai.restoreGeneral", tr_noop("Restore general defaults")))
        ai::restore_general_defaults(panel);
    ImGui::SameLine();
    if (ui.button("ai.saveGeneral", tr_noop("Save general instructions"), panel.general_dirty && panel.root))
        ai::save_general_instructions(panel);
    ImGui::SameLine();
    if (ui.button("ai.discardGeneral", tr_noop("Discard general edits and reload"), panel.root.has_value()))
        ai::discard_general_edits(panel);
    // Read after the buttons, so the notice follows a save or discard made in this frame.
    if (panel.general_dirty)
        ui.text(tr_noop("General instructions have unsaved changes."), 11, ui.strong());
    ui.end_section();
}

void ai_function_instructions(PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view function,
                              ai::AppRoutes& working)
{
    ImGui::Separator();
    ui.text(tr_noop("Function instructions"), 13, ui.strong());
    const std::string key(function);
    // A null pointer means the map has no entry for the function and the built-in text applies. An
    // entry with an empty text still counts as custom.
    const std::string* custom = working.taskInstructions.get(key);
    ui.hint(custom ? tr_noop("Custom instructions") : tr_noop("Default instructions (edit to customise)"));
    // A copy in both cases, so typing changes neither the map's entry nor the built-in text until
    // the comparison below finds a difference.
    std::string text = custom ? *custom : std::string(ai::ai_task_instructions(function));
    const std::string kept = text;
    (void)ImGui::InputTextMultiline(("##ai.functionText:" + key).c_str(), text.data(), text.capacity() + 1,
                                    instructions_box(), ImGuiInputTextFlags_CallbackResize, options_ui::grow_text,
                                    &text);
    ui.record("ai.functionText:" + key, true, false);
    // Any edit is a custom text, even one that spells the default.
    if (text != kept)
        ai::set_function_instructions(working, function, std::move(text));
    // Enabled by the state from before this frame's edit: after the first keystroke on a default
    // text, the button becomes available in the next frame.
    if (ui.button("ai.resetFunction:" + key, tr_noop("Reset to default"), custom != nullptr)) {
        // Removing the entry is what restores the default, rather than storing the default text,
        // which would count as custom.
        working.taskInstructions.erase(key);
        panel.info_message = tr_noop("Function defaults restored in the draft. Save app assignments and instructions to apply.");
    }
    ui.hint(tr_noop("Function instructions are saved with this app's assignments. Other functions and apps keep their own instructions."));
}

void ai_migration_notice(PageUi& ui, ai::AiAgentsPanelState& panel)
{
    if (!panel.migration_error)
        return;
    constexpr float kMargin = 6;
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    // The frame's height is known only after its content is laid out, yet the frame belongs
    // underneath. The content therefore goes into channel 1 first and the border into channel 0
    // later; the merge puts channel 0 below.
    dl->ChannelsSplit(2);
    dl->ChannelsSetCurrent(1);
    ImGui::Dummy(ImVec2(0, kMargin));
    ImGui::Indent(kMargin);
    // Leaves the margin free on both sides: on a page 500 points wide, items get 488.
    ImGui::PushItemWidth(width - 2 * kMargin);
    ui.text(tr_noop("Legacy profile migration failed. Per-app settings have not been replaced with a fallback."), 13,
            ui.strong());
    ui.line(std::string(tr(*panel.migration_error)), 12, ImGui::GetColorU32(ImGuiCol_Text), true);
    // The click is kept and acted on at the end, after the indent, item width and draw channels
    // have been put back.
    const bool retry = ui.button("ai.retryMigration", tr_noop("Retry migration"));
    ImGui::PopItemWidth();
    ImGui::Unindent(kMargin);
    ImGui::Dummy(ImVec2(0, kMargin));
    // The cursor now stands below the lower margin, which gives the notice's real height however
    // many lines the error text took.
    const ImVec2 bottom(top.x + width, ImGui::GetCursorScreenPos().y);
    dl->ChannelsSetCurrent(0);
    dl->AddRect(top, bottom, ImGui::GetColorU32(ImGuiCol_Border), 3.0f);
    // Must be reached whenever the split above was made, so no return may be placed between the
    // two.
    dl->ChannelsMerge();
    ui.space(4);
    // The next frame's initialisation loads the settings and tries the move again; what it finds
    // lands in the slots as the first time.
    if (retry) {
        // Both are needed: clearing the error removes this notice, and resetting initialised makes
        // the next start-up pass run.
        panel.migration_error.reset();
        panel.initialised = false;
    }
}

void ai_route_app_chooser(PageUi& ui, ai::AiAgentsPanelState& panel)
{
    // Null while no shared settings are loaded; both the list and the label are asked with it.
    const ai::AiConfig* shared = panel.shared ? &*panel.shared : nullptr;
    const std::vector<ai::AppChoice> apps = ai::route_app_choices(shared);
    constexpr float kWidth = 280;
    // An application the list does not hold is shown by its id, as the settings name it.
    const std::string face = ai::route_app_label(shared, panel.route_app);
    note_drawn_text(face);
    ImGui::SetNextItemWidth(kWidth);
    // A closed list ends the function here, because EndCombo may be called only after a successful
    // begin.
    if (!ui.begin_combo("ai.routeApp", face))
        return;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        const bool chosen = apps[i].id == panel.route_app;
        // Product names are shown as their makers spell them, in every language.
        note_drawn_text(apps[i].display_name);
        // The pick changes panel.route_app directly, and the instructions page reads the same
        // field to choose whose draft it shows.
        if (ImGui::Selectable((widget_label(apps[i].display_name, ui.rtl()) + "##" + std::to_string(i)).c_str(), chosen))
            panel.route_app = apps[i].id;
        ui.record("ai.routeApp=" + std::to_string(i), true, chosen);
    }
    ImGui::EndCombo();
}

// Looks the application up by id in the panel's set of changed ones, so unsaved edits of another
// application do not raise this line.
void ai_unsaved_app_line(PageUi& ui, const ai::AiAgentsPanelState& panel, std::string_view app)
{
    if (panel.dirty_apps.contains(std::string(app)))
        ui.text(tr_noop("This app has unsaved assignment or instruction changes."), 12, ui.strong());
}

// Changes go into working alone; storing it is left to the caller.
void ai_app_routes_header(PageUi& ui, ai::AppRoutes& working, const std::vector<ai::AiProfile>& profiles)
{
    ui.text(tr_noop("Default profile for this app"), 12, ui.strong());
    // The default is the application's own choice among every profile, so cloud profiles may be
    // picked here; a function that keeps to local profiles still refuses them.
    std::string chosen = working.defaultProfile ? std::string(*working.defaultProfile) : std::string();
    // An empty id is turned into an absent value, so the routes do not hold a default that names
    // no profile.
    if (profile_combo(ui, "ai.appDefault", chosen, profiles, false))
        working.defaultProfile = chosen.empty() ? base::OptStr() : base::OptStr(chosen);
    ImGui::SameLine();
    if (ui.button("ai.clearDefault", tr_noop("Clear default")))
        working.defaultProfile = base::OptStr();
    ui.text(tr_noop("Edit a saved profile and choose Use profile for all functions in Norvel Calvera for a single setup step."),
            11, ui.weak());
}

// The two actions have different conditions: saving asks can_save_app about this application,
// while discarding just needs panel.root, because it reloads.
void ai_app_assignment_actions(PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view app)
{
    if (ui.button("ai.saveAssignments", tr_noop("Save app assignments and instructions"), ai::can_save_app(panel, app)))
        ai::save_app_assignments(panel, app);
    ImGui::SameLine();
    if (ui.button("ai.discardAssignments", tr_noop("Discard app edits and reload"), panel.root.has_value()))
        ai::discard_app_edits(panel, app);
}

}

namespace calvera::ui {

// Numbers the choices from 1 in priority order, so index 0 reads "1."; a route without choices
// gets one line and no validity check.
void ai_route_summary_cell(PageUi& ui, const ai::TaskRoute& route, const std::vector<ai::AiProfile>& profiles)
{
    if (route.choices.empty()) {
        ui.text(ai::panel_text::kNoAssignments, 11, ui.weak());
        return;
    }
    for (std::size_t i = 0; i < route.choices.size(); ++i)
        ui.line(std::to_string(i + 1) + ". " + ai::profile_assignment_label(route.choices[i], profiles), 11,
                ImGui::GetColorU32(ImGuiCol_Text));
    // Validity is judged for the route as a whole, so one line stands below the list and does not
    // say which choice is at fault.
    if (!ai::route_is_valid(route, profiles))
        ui.text(tr_noop("Assignment needs review"), 10.5f, ui.strong());
}

// Edits route in place and returns false in the frame Close is clicked, true otherwise. The caller
// has to act on false, as no open state is kept here.
bool ai_function_editor(PageUi& ui, ai::AiAgentsPanelState& panel, std::string_view app, std::string_view function,
                        ai::TaskRoute& route, const std::vector<ai::AiProfile>& profiles)
{
    // Starts as the id itself, so a function missing from the list still gets a title.
    std::string_view label = function;
    for (const ai::AiFunction& f : ai::ai_functions())
        if (f.id == function)
            label = f.display_name;
    ui.space(6);
    const std::string shown(ui.rtl() ? tr_for_direction(label) : tr(label));
    const FillArgument title[] = {{"function", shown}};
    ui.line(tr_fill(tr(tr_noop("Editing: {function}")), title), 16, ui.strong(), true);
    // Leaves before any row is drawn, so route is unchanged in the closing frame.
    if (ui.button("ai.closeFunction", tr_noop("Close")))
        return false;
    ui.text(tr_noop("Profile and model priority"), 12, ui.strong());

    const std::string key(function);
    // Requests are collected here and applied after the loop, so the row count, the indices and
    // the references into route.choices hold while the rows are drawn.
    std::optional<ai::RouteRowRequest> move, removal;
    const std::size_t n = route.choices.size();
    for (std::size_t i = 0; i < n; ++i) {
        ai::RouteChoice& choice = route.choices[i];
        // Function id and position together make the widget keys of a row, such as "x:0" for the
        // first row of a function x.
        const std::string row = key + ":" + std::to_string(i);
        ImGui::PushID(static_cast<int>(i));
        // The position in front of the row's chooser, as the list reads in priority order.
        ImGui::AlignTextToFramePadding();
        ImGui::PushStyleColor(ImGuiCol_Text, ui.weak());
        ImGui::TextUnformatted(std::to_string(i + 1).c_str());
        ImGui::PopStyleColor();
        ImGui::SameLine();
        std::string profile_id = choice.profileId;
        // The model override belonged to the previous profile, so it is dropped and the row starts
        // from the new profile's own model.
        if (profile_combo(ui, "ai.choiceProfile:" + row, profile_id, profiles, route.localOnly)) {
            choice.profileId = profile_id;
            choice.model = base::OptStr();
        }
        // Searches with the id as it is after the chooser, so a new pick shows its models at once.
        // If the profile no longer exists, the row keeps its chooser and buttons but has no model
        // fields.
        const auto found = std::find_if(profiles.begin(), profiles.end(),
                                        [&](const ai::AiProfile& p) { return p.id == choice.profileId; });
        if (found != profiles.end()) {
            // Shows the override if there is one, else the profile's model. The list and the text
            // field share this string, so a picked model appears in the field in the same frame.
            std::string model = choice.model ? std::string(*choice.model) : found->model;
            const std::string kept = model;
            ImGui::SameLine();
            (void)model_combo(ui, panel, "ai.choiceModel:" + row, *found, {}, model);
            ImGui::SameLine();
            (void)ui.field("ai.choiceModelText:" + row, model, tr_noop("Model identifier"), 190);
            // Writing on a difference alone keeps an untouched row free of an override. Typing the
            // profile's own model back in removes one.
            if (model != kept)
                set_choice_model(choice, *found, model);
        }
        // The first row cannot move up, which also keeps i - 1 from wrapping below zero. Row 2
        // asks to swap indices 2 and 1.
        if (ui.button("ai.up:" + row, tr_noop("Move up"), i > 0))
            move = ai::RouteRowRequest{ai::RouteRowRequest::Kind::Swap, i, i - 1};
        ImGui::SameLine();
        // Offered while a row follows: with three choices, indices 0 and 1 can move down and index
        // 2 cannot.
        if (ui.button("ai.down:" + row, tr_noop("Move down"), i + 1 < n))
            move = ai::RouteRowRequest{ai::RouteRowRequest::Kind::Swap, i, i + 1};
        ImGui::SameLine();
        if (ui.button("ai.removeChoice:" + row, tr_noop("Remove assignment")))
            removal = ai::RouteRowRequest{ai::RouteRowRequest::Kind::Remove, i, 0};
        ImGui::PopID();
    }
    // A removal wins over a move asked in the same frame: the indices of the move are stale.
    if (removal)
        ai::apply_route_request(route, *removal);
    else if (move)
        ai::apply_route_request(route, *move);

    // The addition row: a profile, its model, then the button.
    ui.space(4);
    ui.hint(tr_noop("Preferred order; no automatic cloud fallback is enabled."));
    // A reference into the panel, so the half-made addition lasts from frame to frame until the
    // button turns it into a choice.
    ai::PendingChoice& pending = ai::pending_addition(panel, app, function);
    std::string pending_id = pending.profileId;
    if (profile_combo(ui, "ai.addProfile", pending_id, profiles, route.localOnly))
        ai::set_pending_profile(pending, pending_id);
    // Looks up the pending profile after the chooser. Until one is picked that exists, no model
    // list is shown.
    const auto found = std::find_if(profiles.begin(), profiles.end(),
                                    [&](const ai::AiProfile& p) { return p.id == pending.profileId; });
    if (found != profiles.end()) {
        // Starts from the profile's model in the same way as the rows above, and again stores a
        // difference only.
        std::string model = pending.model ? std::string(*pending.model) : found->model;
        const std::string kept = model;
        ImGui::SameLine();
        (void)model_combo(ui, panel, "ai.addModel", *found, {}, model);
        if (model != kept)
            ai::set_pending_model(pending, *found, model);
    }
    // The button's condition and the action get the same arguments, so what enables the button is
    // judged by the same route, profiles and local-only rule as the addition.
    if (ui.button("ai.addAssignment", tr_noop("Add assignment"),
                  ai::can_add_route_choice(pending, route, profiles, route.localOnly)))
        (void)ai::add_route_choice(pending, route, profiles, route.localOnly);
    return true;
}

}
