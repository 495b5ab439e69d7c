#pragma once

// What the AI settings page does, without drawing it: the page's state between frames (the
// snapshot of the shared settings, the drafts of application assignments and of the general
// instructions, the profile editor's draft, the workers it polls, and its three message slots),
// and every operation behind a button or a chooser of the page. The page draws from this state and
// calls these operations; nothing here writes the settings except through the edits of this
// component, and every failure lands, as a fixed English text, in the slot where the page shows it.

#include "ai-config/catalog_refresh.h"
#include "ai-config/connection_test.h"
#include "ai-config/edits.h"
#include "ai-config/key_vault.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ai {

inline constexpr std::string_view kOwnApp = "calvera";
inline constexpr std::string_view kOwnAppName = "Norvel Calvera";

struct AiFunction {
    std::string_view id;
    std::string_view display_name;
};
// Spelling, grammar, translation, rewrite, summary, text recognition, explanation: the page's order.
[[nodiscard]] std::span<const AiFunction> ai_functions();
// A function id the page does not know is shown as the first function.
[[nodiscard]] std::string_view normalize_function_id(std::string_view id);
// The order in which providers are listed everywhere on the page.
[[nodiscard]] std::span<const std::string_view> panel_provider_order();
// The provider's display name, or its id when it is not a known kind.
[[nodiscard]] std::string_view provider_display_name(std::string_view provider);

struct AppChoice {
    std::string id;
    std::string display_name;
    friend bool operator==(const AppChoice&, const AppChoice&) = default;
};
// The applications whose assignments can be edited: the known ones, then every application the
// shared settings hold routes for, shown by its id, then this program when not yet listed.
[[nodiscard]] std::vector<AppChoice> route_app_choices(const AiConfig* shared);
[[nodiscard]] std::string route_app_label(const AiConfig* shared, std::string_view app);

// The choice being prepared in a route editor's addition row.
struct PendingChoice {
    std::string profileId;
    base::OptStr model;  // none: the profile's own model
    friend bool operator==(const PendingChoice&, const PendingChoice&) = default;
};

enum class GeneralDraftKind : std::uint8_t { NotTaken, Default, Custom };
struct GeneralDraft {
    GeneralDraftKind kind = GeneralDraftKind::NotTaken;
    std::string text;  // the custom text
    friend bool operator==(const GeneralDraft&, const GeneralDraft&) = default;
};

struct TestOutcome {
    bool passed = false;
    std::string_view message;  // for a failure
    friend bool operator==(const TestOutcome&, const TestOutcome&) = default;
};

enum class KeyStatusKind : std::uint8_t { NotNeeded, SecretStore, Environment, Missing, Failed };
struct KeyStatus {
    KeyStatusKind kind = KeyStatusKind::Missing;
    std::optional<KeyStoreError> error;  // for Failed
    friend bool operator==(const KeyStatus&, const KeyStatus&) = default;
};

struct AiAgentsPanelState {
    bool initialised = false;
    std::string route_app;
    std::optional<std::string> root;
    std::optional<AiConfig> shared;
    std::map<std::string, AppRoutes> app_drafts;
    std::set<std::string> dirty_apps;
    GeneralDraft general_draft;
    bool general_dirty = false;

    std::optional<AiProfile> editor_draft;
    std::string pasted_key;  // never saved; cleared once linked
    bool key_link_failed = false;
    ConnectionTestHandle test_worker;
    std::optional<TestOutcome> test_outcome;
    std::optional<AiProfile> last_tested;
    std::optional<std::pair<AiProfile, KeyStatus>> key_status_cache;
    std::optional<std::string_view> form_message;
    bool minimax_subscription_key = false;
    bool scroll_to_editor = false;
    std::string model_search;  // the advanced settings' filter of the model list; never saved

    CatalogRefreshSlot refresh_worker;
    std::optional<std::string> refreshing_provider;
    std::map<std::string, std::string> fetched_labels;
    // Keyed "{app}:{function}"; never saved.
    std::map<std::string, PendingChoice> pending_additions;

    // Fixed English texts, translated when drawn.
    std::optional<std::string_view> error_message;
    std::optional<std::string_view> info_message;
    std::optional<std::string_view> migration_error;
};

// The page's texts that are not error messages of the component.
namespace panel_text {
inline constexpr std::string_view kReloaded = "Shared AI settings reloaded. Unsaved app assignments are retained.";
inline constexpr std::string_view kMigrated = "Existing profiles were migrated to shared AI settings.";
inline constexpr std::string_view kCatalogUnreadable = "The model catalog could not be read safely.";
inline constexpr std::string_view kSettingsUnavailable = "Shared AI settings are unavailable.";
inline constexpr std::string_view kLiveListStored = "Live model list refreshed. Listing a model does not verify inference access.";
inline constexpr std::string_view kReferenceListStored =
    "Official reference model list loaded. This provider has no verified live model-list endpoint.";
inline constexpr std::string_view kRefreshing = "Refreshing the provider model list…";
inline constexpr std::string_view kAppSaved = "App assignments and instructions saved. Other apps were preserved.";
inline constexpr std::string_view kGeneralRestored =
    "General defaults restored in the draft. Save general instructions to apply.";
inline constexpr std::string_view kGeneralSaved = "General instructions saved. App and profile drafts were preserved.";
inline constexpr std::string_view kProfileSaved = "Profile saved in shared AI settings.";
inline constexpr std::string_view kSaveBeforeApplying = "Save the profile before applying it to all functions.";
inline constexpr std::string_view kAppDirtyBeforeApplying =
    "Save or discard Norvel Calvera assignment edits before applying a profile to all functions.";
inline constexpr std::string_view kAppliedToAll = "Profile applied to all Norvel Calvera functions.";
inline constexpr std::string_view kProfileRemoved = "Shared profile removed. Other profiles and app settings were preserved.";
inline constexpr std::string_view kTestPassed = "Connection verified. The selected model returned a text response.";
inline constexpr std::string_view kChooseProfile = "Choose a profile";
inline constexpr std::string_view kMissingProfile = "Missing profile";
inline constexpr std::string_view kChooseModel = "Choose a model";
inline constexpr std::string_view kCloudDisabledHover = "Enable Allow cloud profiles for this function to select this profile.";
inline constexpr std::string_view kCloudListedDisabled =
    "Cloud profiles are listed but disabled by this function's local-only policy.";
inline constexpr std::string_view kNoProfiles = "Add and save a connection profile first.";
inline constexpr std::string_view kNoMatchingModels = "No matching models. Enter a model identifier manually.";
inline constexpr std::string_view kCloudNotEnabled = "Cloud profile not enabled";
inline constexpr std::string_view kNoAssignments = "No assignments";
inline constexpr std::string_view kRouteNeedsRepair = "Remove cloud or missing profiles before saving a local-only route.";
}

// Initialisation, run when `initialised` is false: the folder, the settings, and the one-time
// migration of this program's older profiles (`legacy` as the interface settings keep them).
void initialise_agents_panel(AiAgentsPanelState& state, const json::Value& legacy);
// After every successful load, save or migration: drafts with unsaved edits stay, the others go.
void apply_shared_settings(AiAgentsPanelState& state, AiConfig config);
// Once per frame: collects a finished connection test and model-list refresh (storing the list).
// True while either still runs, so the page asks for another frame soon.
bool poll_agents_panel(AiAgentsPanelState& state);
// The local date and time of each provider's stored catalogue, by the page's formatter.
void rebuild_fetched_labels(AiAgentsPanelState& state,
                            const std::function<std::optional<std::string>(std::int64_t)>& format_local_time);

// The stored catalogue of the provider, else its built-in reference list, else none.
[[nodiscard]] std::optional<Catalog> catalog_for_provider(const base::FlatMap<std::string, Catalog>& catalogs,
                                                          std::string_view provider);
// "Refresh models" for the profile being edited.
void refresh_models(AiAgentsPanelState& state, const AiProfile& draft);

// Profile and model choosers.
[[nodiscard]] std::string profile_chooser_label(std::string_view selected_id, const std::vector<AiProfile>& profiles);
[[nodiscard]] bool profile_selectable(const AiProfile& profile, bool local_only);
// The line under the chooser's rows, if any.
[[nodiscard]] std::optional<std::string_view> profile_chooser_note(const std::vector<AiProfile>& profiles,
                                                                   bool local_only);
[[nodiscard]] std::string model_chooser_label(std::string_view model_text);
// The models of the profile's provider whose identifier holds the typed text (trimmed, lower case).
[[nodiscard]] std::vector<CatalogModel> model_chooser_entries(const base::FlatMap<std::string, Catalog>& catalogs,
                                                              const AiProfile& profile, std::string_view typed);
void set_pending_profile(PendingChoice& pending, std::string_view profile_id);
// Picking the profile's own model stores no override, so the route follows later model changes.
void set_pending_model(PendingChoice& pending, const AiProfile& profile, std::string_view model_text);
[[nodiscard]] bool can_add_route_choice(const PendingChoice& pending, const TaskRoute& route,
                                        const std::vector<AiProfile>& profiles, bool local_only);
// Appends the pending choice when it can be added; the pending choice stays for the next one.
bool add_route_choice(const PendingChoice& pending, TaskRoute& route, const std::vector<AiProfile>& profiles,
                      bool local_only);
[[nodiscard]] PendingChoice& pending_addition(AiAgentsPanelState& state, std::string_view app,
                                              std::string_view function);

// Route editor.
struct RouteRowRequest {
    enum class Kind : std::uint8_t { Remove, Swap } kind = Kind::Remove;
    std::size_t index = 0;
    std::size_t other = 0;
};
// A request naming an index outside the route changes nothing.
void apply_route_request(TaskRoute& route, const RouteRowRequest& request);
// Every choice names a shared profile, and a local-only route names no cloud profile.
[[nodiscard]] bool route_is_valid(const TaskRoute& route, const std::vector<AiProfile>& profiles);
[[nodiscard]] std::string profile_assignment_label(const RouteChoice& choice, const std::vector<AiProfile>& profiles);
[[nodiscard]] std::string route_summary(const TaskRoute& route, const std::vector<AiProfile>& profiles);
void remove_profile_from_app(AppRoutes& draft, std::string_view profile_id);
void set_function_instructions(AppRoutes& draft, std::string_view function, std::string text);

// Application assignments.
[[nodiscard]] AppRoutes app_draft(const AiAgentsPanelState& state, std::string_view app);
// Keeps the page's working copy as the draft, marking the application dirty when it changed.
void store_app_draft(AiAgentsPanelState& state, std::string_view app, const AppRoutes& before, AppRoutes working);
[[nodiscard]] bool can_save_app(const AiAgentsPanelState& state, std::string_view app);
void save_app_assignments(AiAgentsPanelState& state, std::string_view app);
void discard_app_edits(AiAgentsPanelState& state, std::string_view app);
[[nodiscard]] bool can_add_profile(const AiAgentsPanelState& state);
void add_profile(AiAgentsPanelState& state);
void reload_shared_settings(AiAgentsPanelState& state);
// Removes the shared profile, its choices in every application's routes (saved and unsaved) and
// its own entry of the secret store; a key entry that cannot be removed is reported, the profile
// stays removed.
void remove_shared_profile(AiAgentsPanelState& state, std::string_view id);

// General instructions.
void take_general_draft(AiAgentsPanelState& state);
// The text the editor box holds: the custom text, or the built-in one for the default draft.
[[nodiscard]] std::string general_draft_text(const AiAgentsPanelState& state);
void edit_general_text(AiAgentsPanelState& state, std::string text);
void restore_general_defaults(AiAgentsPanelState& state);
void save_general_instructions(AiAgentsPanelState& state);
void discard_general_edits(AiAgentsPanelState& state);

// Profile editor.
void open_profile_editor(AiAgentsPanelState& state, AiProfile profile);
// "Duplicate profile": a copy named `name` that is not saved and not allowed into the cloud yet.
void open_profile_copy(AiAgentsPanelState& state, const AiProfile& profile, std::string name);
// The provider chooser picked `provider` for the draft: a known kind brings its protocol, endpoint,
// key variable, destination and starting model, and the name follows when it only repeated the old
// provider's name. What was typed or tested for the old provider goes. An unknown kind changes nothing.
void choose_profile_provider(AiAgentsPanelState& state, AiProfile& draft, std::string_view provider);
// Provider, protocol, model, endpoint, credential reference and destination.
[[nodiscard]] bool profile_connection_changed(const AiProfile& a, const AiProfile& b);
// After the form's fields were drawn: a changed connection loses its cloud permission and its test
// result, and a blank name becomes the provider's name.
void after_profile_form(AiAgentsPanelState& state, const AiProfile& before, bool form_changed);
[[nodiscard]] KeyStatus profile_key_status(AiAgentsPanelState& state, const AiProfile& profile);
// Saves the profile; a cloud profile the user allowed keeps its permission.
[[nodiscard]] ConfigResult<SavedProfile> save_shared_profile(std::string_view root, const AiProfile& profile);
[[nodiscard]] bool test_running(const AiAgentsPanelState& state);
void test_connection(AiAgentsPanelState& state);
// "Save profile": the profile, then a pasted key into the secret store and its reference into the
// profile.
void save_profile_from_editor(AiAgentsPanelState& state);
void close_profile_editor(AiAgentsPanelState& state);
// The test result when it belongs to the draft as it is now; none otherwise.
[[nodiscard]] std::optional<TestOutcome> visible_test_outcome(const AiAgentsPanelState& state);
[[nodiscard]] bool can_use_profile_for_all(const AiAgentsPanelState& state);
void use_profile_for_all_functions(AiAgentsPanelState& state);
void apply_profile_to_all_functions(AiAgentsPanelState& state, AiProfile profile);

}
