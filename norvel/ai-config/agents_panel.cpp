/*
 * Holds the logic of a settings page for AI profiles, per-application routes and general
 * instructions, without drawing anything. The functions work on one AiAgentsPanelState, which
 * keeps the settings last read or written beside the drafts being edited. Drafts carry a dirty
 * mark, and apply_shared_settings is the point where new settings replace the old ones while dirty
 * drafts survive. Code that saves or discards a draft therefore clears its mark first and then
 * applies. Connection tests and catalog refreshes run in workers, whose results arrive only
 * through poll_agents_panel. Initialisation must find the root before anything can be loaded or
 * saved.
 */
#include "ai-config/agents_panel.h"

#include "ai-config/checks.h"
#include "ai-config/instructions.h"
#include "ai-config/providers.h"
#include "base/case_map.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <limits>

namespace calvera::ai {

namespace {

// The first entry is also the fallback of normalize_function_id, so moving it changes what an
// unknown id becomes. The ids serve as task keys when a profile is applied to all functions.
constexpr std::array<AiFunction, 7> kFunctions = {{
    {"spell", "Spelling"},
    {"grammar", "Grammar"},
    {"translate", "Translation"},
    {"rewrite", "Rewrite"},
    {"summarize", "Summarize"},
    {"ocr", "Text recognition (OCR)"},
    {"explain", "Explain"},
}};

// The order shown in the panel, and also the list rebuild_fetched_labels walks: a provider left
// out here gets no fetched label.
constexpr std::array<std::string_view, 8> kProviderOrder = {
    "openRouter", "miniMax", "glm", "deepSeek", "openAiCompatible", "anthropic", "gemini", "ollama",
};

// The applications of ours that share the AI settings. Others that have stored routes are listed
// after them by their ids.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> kKnownApps = {{
    {kOwnApp, kOwnAppName},
}};

// The pointer points into the given vector, so it goes stale when that vector changes or is
// replaced. It is null when no profile has the id.
const AiProfile* profile_by_id(const std::vector<AiProfile>& profiles, std::string_view id)
{
    const auto it = std::find_if(profiles.begin(), profiles.end(), [&](const AiProfile& p) { return p.id == id; });
    return it == profiles.end() ? nullptr : &*it;
}

bool is_cloud(const AiProfile& profile) { return profile.destination == Destination::cloud; }

// The static empty vector gives callers a valid reference before settings are loaded. Otherwise
// the reference leads into state.shared and must not be kept across apply_shared_settings.
const std::vector<AiProfile>& shared_profiles(const AiAgentsPanelState& state)
{
    static const std::vector<AiProfile> none;
    return state.shared ? state.shared->profiles : none;
}

// Overwrites the draft without looking at general_dirty; callers decide whether that is allowed.
// Absent stored text means the built-in instructions, which general_draft_text supplies, so the
// Default draft carries no text.
void take_general_from(AiAgentsPanelState& state, const AiConfig& config)
{
    if (config.generalInstructions.text)
        state.general_draft = {GeneralDraftKind::Custom, config.generalInstructions.text.str()};
    else
        state.general_draft = {GeneralDraftKind::Default, {}};
}

// Returns the error text on failure and nothing on success, so a caller's true branch is the
// failing one. state.root must be set, since it is dereferenced unchecked.
std::optional<std::string_view> load_into(AiAgentsPanelState& state)
{
    auto loaded = load_ai_config(*state.root);
    if (!loaded)
        return message(loaded.error());
    apply_shared_settings(state, std::move(*loaded));
    return std::nullopt;
}

// Only raises the flag. The receiver stays in place, so test_running does not change here and the
// result is still collected by polling.
void cancel_test(AiAgentsPanelState& state) { state.test_worker.cancel->store(true); }

}

std::span<const AiFunction> ai_functions() { return kFunctions; }

std::string_view normalize_function_id(std::string_view id)
{
    // "ocr" comes back as "ocr", while an id not in the table becomes "spell". The returned view
    // refers to the static table and not to the argument, so it may outlive the caller's string.
    for (const AiFunction& f : kFunctions)
        if (f.id == id)
            return f.id;
    return kFunctions[0].id;
}

std::span<const std::string_view> panel_provider_order() { return kProviderOrder; }

std::string_view provider_display_name(std::string_view provider)
{
    // An unknown provider is shown by its raw name. The view then borrows the caller's string and
    // lives no longer than it does.
    const ProviderKind* kind = provider_kind_from_name(provider);
    return kind ? kind->display_name : provider;
}

std::vector<AppChoice> route_app_choices(const AiConfig* shared)
{
    std::vector<AppChoice> out;
    // Searches what has been collected so far, so an application both known and stored appears
    // once, with its known display name.
    const auto listed = [&](std::string_view id) {
        return std::any_of(out.begin(), out.end(), [&](const AppChoice& c) { return c.id == id; });
    };
    for (const auto& [id, name] : kKnownApps)
        out.push_back({std::string(id), std::string(name)});
    if (shared)
        for (const auto& [id, routes] : shared->apps)
            if (!listed(id))
                out.push_back({id, id});
    // Keeps our own application among the choices even if kKnownApps should stop naming it.
    if (!listed(kOwnApp))
        out.push_back({std::string(kOwnApp), std::string(kOwnAppName)});
    return out;
}

// Goes through the same list as the chooser, so both show the same name; an application not on it
// is shown by its id.
std::string route_app_label(const AiConfig* shared, std::string_view app)
{
    for (const AppChoice& choice : route_app_choices(shared))
        if (choice.id == app)
            return choice.display_name;
    return std::string(app);
}

// Drafts without unsaved edits are dropped, so app_draft falls through to the new settings, while
// dirty ones stay as the user left them. A caller that has just saved or discarded a draft must
// clear its dirty mark before calling, or the old draft is kept.
void apply_shared_settings(AiAgentsPanelState& state, AiConfig config)
{
    // erase returns the following iterator, which is why the loop header has no increment.
    for (auto it = state.app_drafts.begin(); it != state.app_drafts.end();)
        it = state.dirty_apps.contains(it->first) ? std::next(it) : state.app_drafts.erase(it);
    if (!state.general_dirty)
        take_general_from(state, config);
    // Moved last, because take_general_from above still reads config.
    state.shared = std::move(config);
}

void initialise_agents_panel(AiAgentsPanelState& state, const json::Value& legacy)
{
    // Marked first, so a failure is shown once and not retried every frame.
    state.initialised = true;
    state.route_app = std::string(kOwnApp);
    auto root = ai_config_root();
    if (!root) {
        state.error_message = message(root.error());
        return;
    }
    // Stored before loading, so reload_shared_settings can try again with this root even if the
    // load below fails.
    state.root = *root;
    auto loaded = load_ai_config(*root);
    if (!loaded) {
        state.error_message = message(loaded.error());
        return;
    }
    // Applied before the migration, so the page already has usable settings if the migration
    // fails. That failure goes to migration_error and leaves error_message alone.
    apply_shared_settings(state, std::move(*loaded));
    auto migrated = migrate_app_profiles(*root, kOwnApp, legacy);
    if (!migrated) {
        state.migration_error = message(migrated.error());
        return;
    }
    // The returned settings are adopted even when nothing was moved; only the notice depends on
    // moved.
    apply_shared_settings(state, std::move(migrated->config));
    if (migrated->moved)
        state.info_message = panel_text::kMigrated;
}

// Collects finished work from both workers and returns whether either still has a receiver, which
// tells the caller if further polling is needed.
bool poll_agents_panel(AiAgentsPanelState& state)
{
    // Two levels: the outer optional says that a result has arrived, the inner value whether the
    // test succeeded.
    if (auto tested = poll_connection_test(state.test_worker)) {
        if (*tested)
            state.test_outcome = TestOutcome{true, {}};
        else
            state.test_outcome = TestOutcome{false, message(tested->error())};
    }
    if (auto refreshed = poll_catalog_refresh(state.refresh_worker)) {
        // Cleared for success and failure alike, since the refresh is over either way.
        state.refreshing_provider.reset();
        if (!*refreshed) {
            state.error_message = message(refreshed->error());
        } else {
            const CatalogSnapshot& snapshot = **refreshed;
            // A fetched list counts only once it is converted and stored. If either step fails,
            // the settings in state.shared stay as they were and only the error is shown.
            auto catalog = catalog_from_snapshot(snapshot);
            if (!catalog) {
                state.error_message = panel_text::kCatalogUnreadable;
            } else if (!state.root) {
                state.error_message = panel_text::kSettingsUnavailable;
            } else if (auto stored = store_ai_catalog(*state.root, *catalog); !stored) {
                state.error_message = message(stored.error());
            } else {
                apply_shared_settings(state, std::move(*stored));
                state.error_message.reset();
                state.info_message = snapshot.source == CatalogSource::Live ? panel_text::kLiveListStored
                                                                            : panel_text::kReferenceListStored;
            }
        }
    }
    return state.test_worker.receiver.has_value() || state.refresh_worker.receiver.has_value();
}

void rebuild_fetched_labels(AiAgentsPanelState& state,
                            const std::function<std::optional<std::string>(std::int64_t)>& format_local_time)
{
    // Cleared before the early return, so labels of earlier settings do not linger when there are
    // no settings or no formatter.
    state.fetched_labels.clear();
    if (!state.shared || !format_local_time)
        return;
    // A provider without a stored catalog is labelled with the time of its built-in one, because
    // catalog_for_provider falls back to that. A time that cannot be formatted leaves the provider
    // without a label.
    for (std::string_view provider : kProviderOrder)
        if (auto catalog = catalog_for_provider(state.shared->catalogs, provider))
            if (auto label = format_local_time(catalog->fetchedAt))
                state.fetched_labels.emplace(std::string(provider), std::move(*label));
}

std::optional<Catalog> catalog_for_provider(const base::FlatMap<std::string, Catalog>& catalogs,
                                            std::string_view provider)
{
    // A stored catalog wins over the built-in one. The result is the caller's own copy, which lets
    // model_chooser_entries move models out of it without touching the settings.
    if (const auto stored = catalogs.find(provider); stored != catalogs.end())
        return stored->second;
    if (auto builtin = builtin_catalog(provider))
        return catalog_from_snapshot(*builtin);
    return std::nullopt;
}

void refresh_models(AiAgentsPanelState& state, const AiProfile& draft)
{
    // One refresh at a time: while a receiver exists, a further request is ignored without a
    // message.
    if (state.refresh_worker.receiver)
        return;
    // Validation runs on a copy with a filler name and id, so a draft that has neither yet can
    // still fetch models. The request itself is built from the draft.
    AiProfile probe = draft;
    probe.name = "Catalog validation";
    probe.id = "catalog-validation";
    if (auto valid = validate_profile(probe); !valid) {
        state.error_message = message(valid.error());
        return;
    }
    if (auto refused = spawn_catalog_refresh(state.refresh_worker, {draft.provider, draft.baseUrl, draft.credentialEnv})) {
        state.error_message = message(*refused);
        return;
    }
    // Set only once the worker has accepted the request, so a refusal does not leave a provider
    // marked as refreshing.
    state.refreshing_provider = draft.provider;
    state.error_message.reset();
    state.info_message = panel_text::kRefreshing;
}

std::string profile_chooser_label(std::string_view selected_id, const std::vector<AiProfile>& profiles)
{
    // An empty id means nothing has been chosen yet, whereas an id without a profile means the
    // chosen one is gone; the two get different labels.
    if (selected_id.empty())
        return std::string(panel_text::kChooseProfile);
    const AiProfile* found = profile_by_id(profiles, selected_id);
    return found ? found->name : std::string(panel_text::kMissingProfile);
}

bool profile_selectable(const AiProfile& profile, bool local_only) { return !(local_only && is_cloud(profile)); }

std::optional<std::string_view> profile_chooser_note(const std::vector<AiProfile>& profiles, bool local_only)
{
    if (profiles.empty())
        return panel_text::kNoProfiles;
    // The note appears only if the restriction really disables an entry, that is, when at least
    // one listed profile is a cloud one.
    if (local_only && std::any_of(profiles.begin(), profiles.end(), is_cloud))
        return panel_text::kCloudListedDisabled;
    return std::nullopt;
}

std::string model_chooser_label(std::string_view model_text)
{
    return model_text.empty() ? std::string(panel_text::kChooseModel) : std::string(model_text);
}

std::vector<CatalogModel> model_chooser_entries(const base::FlatMap<std::string, Catalog>& catalogs,
                                                const AiProfile& profile, std::string_view typed)
{
    auto catalog = catalog_for_provider(catalogs, profile.provider);
    if (!catalog)
        return {};
    // Matches the trimmed, lower-cased text anywhere in the model id: " Flash " becomes "flash"
    // and finds "MiniMax-M3.1-Flash". Blank text lists all models.
    const std::string filter = base::unicode_lower(base::trim_whitespace(typed));
    std::vector<CatalogModel> out;
    for (CatalogModel& model : catalog->models)
        if (filter.empty() || base::unicode_lower(model.id).find(filter) != std::string::npos)
            out.push_back(std::move(model));
    return out;
}

void set_pending_profile(PendingChoice& pending, std::string_view profile_id)
{
    // Choosing the same profile again keeps the model picked for it. Another profile clears the
    // model, which was chosen for the former one.
    if (pending.profileId == profile_id)
        return;
    pending.profileId = std::string(profile_id);
    pending.model = base::OptStr();
}

void set_pending_model(PendingChoice& pending, const AiProfile& profile, std::string_view model_text)
{
    // The profile's own model is stored as no model at all, so the choice follows the profile when
    // its model is edited later. It also lets the duplicate check in can_add_route_choice
    // recognise both ways of picking that model as the same choice.
    pending.model = model_text == profile.model ? base::OptStr() : base::OptStr(model_text);
}

bool can_add_route_choice(const PendingChoice& pending, const TaskRoute& route, const std::vector<AiProfile>& profiles,
                          bool local_only)
{
    const AiProfile* profile = profile_by_id(profiles, pending.profileId);
    if (!profile || !profile_selectable(*profile, local_only) || route.choices.size() >= kMaxRouteChoices)
        return false;
    // Only the same profile with the same model counts as a duplicate; one profile may stand in a
    // route several times with different models.
    return std::none_of(route.choices.begin(), route.choices.end(), [&](const RouteChoice& c) {
        return c.profileId == pending.profileId && c.model == pending.model;
    });
}

bool add_route_choice(const PendingChoice& pending, TaskRoute& route, const std::vector<AiProfile>& profiles,
                      bool local_only)
{
    // Checked again here, so the limit and the rule against duplicates hold even if the caller did
    // not ask first.
    if (!can_add_route_choice(pending, route, profiles, local_only))
        return false;
    route.choices.push_back(RouteChoice{pending.profileId, pending.model});
    return true;
}

PendingChoice& pending_addition(AiAgentsPanelState& state, std::string_view app, std::string_view function)
{
    // The key joins both names, as in "app:ocr", so each function of an application has its own
    // pending choice. Looking one up creates an empty entry if there is none.
    return state.pending_additions[std::string(app) + ":" + std::string(function)];
}

void apply_route_request(TaskRoute& route, const RouteRowRequest& request)
{
    // Indexes are checked against the present length, so a request for a row that no longer exists
    // does nothing. With three choices, index 3 is ignored.
    const std::size_t n = route.choices.size();
    if (request.kind == RouteRowRequest::Kind::Remove) {
        if (request.index < n)
            route.choices.erase(route.choices.begin() + static_cast<std::ptrdiff_t>(request.index));
        return;
    }
    if (request.index < n && request.other < n)
        std::swap(route.choices[request.index], route.choices[request.other]);
}

bool route_is_valid(const TaskRoute& route, const std::vector<AiProfile>& profiles)
{
    // A route without choices is valid. A choice fails if its profile no longer exists, or if it
    // is a cloud profile in a route marked localOnly.
    return std::all_of(route.choices.begin(), route.choices.end(), [&](const RouteChoice& c) {
        const AiProfile* profile = profile_by_id(profiles, c.profileId);
        return profile && !(route.localOnly && is_cloud(*profile));
    });
}

std::string profile_assignment_label(const RouteChoice& choice, const std::vector<AiProfile>& profiles)
{
    const AiProfile* profile = profile_by_id(profiles, choice.profileId);
    if (!profile)
        return std::string(panel_text::kMissingProfile);
    // Checked before the model is considered, so a cloud profile without permission shows that
    // state instead of its name.
    if (is_cloud(*profile) && !profile->allowCloud)
        return std::string(panel_text::kCloudNotEnabled);
    // A model set on the choice takes precedence over the profile's own; if both are empty, the
    // name stands alone.
    const std::string model = choice.model ? choice.model.str() : profile->model;
    return model.empty() ? profile->name : profile->name + " · " + model;
}

std::string route_summary(const TaskRoute& route, const std::vector<AiProfile>& profiles)
{
    if (route.choices.empty())
        return std::string(panel_text::kNoAssignments);
    std::string out;
    // At most two assignments are spelled out. Five choices give two lines and then "3 more
    // assignments".
    for (std::size_t i = 0; i < route.choices.size() && i < 2; ++i) {
        if (i > 0)
            out += '\n';
        out += profile_assignment_label(route.choices[i], profiles);
    }
    // The count is filled into the translated "{count} more assignments" when drawn.
    if (route.choices.size() > 2)
        out += "\n" + std::to_string(route.choices.size() - 2) + " more assignments";
    return out;
}

void remove_profile_from_app(AppRoutes& draft, std::string_view profile_id)
{
    // Changes only the draft it is given. A route that loses its last choice stays in the map as
    // an empty route.
    if (draft.defaultProfile && *draft.defaultProfile == profile_id)
        draft.defaultProfile = base::OptStr();
    for (auto& [function, route] : draft.tasks)
        std::erase_if(route.choices, [&](const RouteChoice& c) { return c.profileId == profile_id; });
}

void set_function_instructions(AppRoutes& draft, std::string_view function, std::string text)
{
    draft.taskInstructions.insert_or_assign(std::string(function), std::move(text));
}

AppRoutes app_draft(const AiAgentsPanelState& state, std::string_view app)
{
    // Looks for a draft first, then the stored routes, then falls back to empty ones. The result
    // is a copy, so edits reach the state only through store_app_draft.
    if (const auto draft = state.app_drafts.find(std::string(app)); draft != state.app_drafts.end())
        return draft->second;
    if (state.shared)
        if (auto stored = ai_config_map_get(*state.shared, app))
            return *stored;
    return {};
}

void store_app_draft(AiAgentsPanelState& state, std::string_view app, const AppRoutes& before, AppRoutes working)
{
    // A form that was shown but not changed does not count as edited. The mark is only ever set
    // here: undoing an edit by hand leaves the application dirty until it is saved or discarded.
    if (!(working == before))
        state.dirty_apps.insert(std::string(app));
    state.app_drafts.insert_or_assign(std::string(app), std::move(working));
}

bool can_save_app(const AiAgentsPanelState& state, std::string_view app)
{
    // An application without edits has nothing to save. One with edits must have valid routes
    // throughout, judged against the shared profiles, so a single route to a deleted profile
    // blocks the save.
    if (!state.dirty_apps.contains(std::string(app)))
        return false;
    const AppRoutes draft = app_draft(state, app);
    const std::vector<AiProfile>& profiles = shared_profiles(state);
    return std::all_of(draft.tasks.begin(), draft.tasks.end(),
                       [&](const auto& task) { return route_is_valid(task.second, profiles); });
}

namespace {

// The settings as saved or read again become the page's: the application's draft is what they
// hold for it, and it is no longer edited. False, with the error shown, when there are none.
bool adopt_app_settings(AiAgentsPanelState& state, std::string_view app, ConfigResult<AiConfig> loaded)
{
    if (!loaded) {
        state.error_message = message(loaded.error());
        return false;
    }
    // With the mark gone, apply_shared_settings no longer keeps the edited draft, and app_draft
    // answers from the new settings. This must come before that call, and loaded must be read
    // before it is moved there.
    state.dirty_apps.erase(std::string(app));
    state.app_drafts.insert_or_assign(std::string(app), ai_config_map_get(*loaded, app).value_or(AppRoutes{}));
    apply_shared_settings(state, std::move(*loaded));
    state.error_message.reset();
    return true;
}

}

void save_app_assignments(AiAgentsPanelState& state, std::string_view app)
{
    if (!state.root || !can_save_app(state, app))
        return;
    // The draft and its dirty mark are given up only if the write succeeded; after a failure the
    // user can save again.
    if (adopt_app_settings(state, app, update_ai_config(*state.root, app, app_draft(state, app))))
        state.info_message = panel_text::kAppSaved;
}

void discard_app_edits(AiAgentsPanelState& state, std::string_view app)
{
    if (!state.root)
        return;
    (void)adopt_app_settings(state, app, load_ai_config(*state.root));
}

bool can_add_profile(const AiAgentsPanelState& state) { return shared_profiles(state).size() < kMaxProfiles; }

void add_profile(AiAgentsPanelState& state)
{
    // Nothing is stored at this point: the new profile exists only as the editor's draft until it
    // is saved.
    if (!can_add_profile(state))
        return;
    open_profile_editor(state, default_ai_profile());
    state.error_message.reset();
}

void reload_shared_settings(AiAgentsPanelState& state)
{
    if (!state.root) {
        // Without a root there is nothing to read, so the page is marked as not initialised, which
        // allows the search for the root to run again.
        state.initialised = false;
        return;
    }
    // Unsaved drafts survive a reload, because load_into goes through apply_shared_settings.
    if (auto failed = load_into(state)) {
        state.error_message = *failed;
        return;
    }
    state.error_message.reset();
    state.info_message = panel_text::kReloaded;
}

void remove_shared_profile(AiAgentsPanelState& state, std::string_view id)
{
    // Refused while a connection test is running, as saving is.
    if (!state.root || !state.shared || test_running(state))
        return;
    const AiProfile* found = find_profile(*state.shared, id);
    if (!found)
        return;
    // A copy is needed because found points into state.shared, which is replaced below, while the
    // key is dealt with only at the end.
    const AiProfile removed = *found;
    auto saved = delete_ai_profile(*state.root, id);
    if (!saved) {
        state.error_message = message(saved.error());
        return;
    }
    if (state.editor_draft && state.editor_draft->id == id)
        close_profile_editor(state);
    // Dirty drafts outlive apply_shared_settings, so the deleted profile has to be taken out of
    // them here. Otherwise their routes would point to a missing profile and can_save_app would
    // refuse them.
    for (auto& [app, draft] : state.app_drafts)
        remove_profile_from_app(draft, id);
    apply_shared_settings(state, std::move(*saved));
    state.error_message.reset();
    state.info_message = panel_text::kProfileRemoved;
    state.key_status_cache.reset();
    // Only the profile's own entry goes; a reference to another connection's entry is left alone.
    if (credential_reference_form(removed.credentialEnv) == ReferenceForm::Keyring) {
        // Done only after the profile has been deleted, so a failed deletion does not cost the
        // user the key. ForeignKey is the expected answer for an entry of another connection and
        // is not shown as an error.
        if (auto forgotten = forget_profile_key(removed); !forgotten && forgotten.error() != KeyStoreError::ForeignKey)
            state.error_message = message(forgotten.error());
    }
}

void take_general_draft(AiAgentsPanelState& state)
{
    // Acts only the first time, so a draft already taken or edited is not overwritten.
    if (state.general_draft.kind != GeneralDraftKind::NotTaken)
        return;
    if (state.shared)
        take_general_from(state, *state.shared);
    else
        state.general_draft = {GeneralDraftKind::Default, {}};
}

std::string general_draft_text(const AiAgentsPanelState& state)
{
    // A draft not taken yet also reads as the built-in text.
    return state.general_draft.kind == GeneralDraftKind::Custom ? state.general_draft.text
                                                                 : std::string(builtin_general_instructions());
}

void edit_general_text(AiAgentsPanelState& state, std::string text)
{
    // An edit is custom text even when it spells the built-in one.
    state.general_draft = {GeneralDraftKind::Custom, std::move(text)};
    state.general_dirty = true;
}

void restore_general_defaults(AiAgentsPanelState& state)
{
    // Changes only the draft; the stored instructions stay until save_general_instructions runs.
    state.general_draft = {GeneralDraftKind::Default, {}};
    state.general_dirty = true;
    state.info_message = panel_text::kGeneralRestored;
}

void save_general_instructions(AiAgentsPanelState& state)
{
    if (!state.general_dirty || !state.root)
        return;
    const std::uint64_t revision = state.shared ? state.shared->generalInstructions.revision : 0;
    std::optional<std::string_view> text;
    // Left unset for the Default kind, so the built-in wording is not written out as custom text.
    // The view refers to the draft, which must stay unchanged until the save returns.
    if (state.general_draft.kind == GeneralDraftKind::Custom)
        text = state.general_draft.text;
    // The overload with three arguments, which does the storing; this is not a recursive call.
    auto saved = save_general_instructions(*state.root, text, revision);
    if (!saved) {
        state.error_message = message(saved.error());
        return;
    }
    // Cleared before applying, so the draft is taken afresh from the saved settings. The other way
    // round, apply_shared_settings would keep the old draft.
    state.general_dirty = false;
    apply_shared_settings(state, std::move(*saved));
    state.error_message.reset();
    state.info_message = panel_text::kGeneralSaved;
}

void discard_general_edits(AiAgentsPanelState& state)
{
    if (!state.root)
        return;
    // Loaded before the dirty mark is cleared, so a failed read leaves the user's edits in place.
    auto loaded = load_ai_config(*state.root);
    if (!loaded) {
        state.error_message = message(loaded.error());
        return;
    }
    state.general_dirty = false;
    apply_shared_settings(state, std::move(*loaded));
    state.error_message.reset();
}

// Drops whatever belongs to the profile edited before: its test, its messages, the typed key, the
// cached key status and the model search. None of it may appear to describe the new profile.
void open_profile_editor(AiAgentsPanelState& state, AiProfile profile)
{
    state.scroll_to_editor = true;
    cancel_test(state);
    state.last_tested.reset();
    state.test_outcome.reset();
    state.form_message.reset();
    state.key_link_failed = false;
    // Overwritten first, because clear only resets the length and leaves the characters in the
    // buffer.
    std::fill(state.pasted_key.begin(), state.pasted_key.end(), '\0');
    state.pasted_key.clear();
    state.key_status_cache.reset();
    state.model_search.clear();
    if (profile.provider == "miniMax")
        state.minimax_subscription_key = true;
    state.editor_draft = std::move(profile);
}

void open_profile_copy(AiAgentsPanelState& state, const AiProfile& profile, std::string name)
{
    if (!can_add_profile(state))
        return;
    AiProfile copy = profile;
    // An empty id and revision 0 make the copy a profile not saved yet, and
    // can_use_profile_for_all refuses it until it has an id. Permission for the cloud is not
    // inherited from the original.
    copy.id.clear();
    copy.revision = 0;
    copy.allowCloud = false;
    copy.name = std::move(name);
    open_profile_editor(state, std::move(copy));
    state.error_message.reset();
}

void choose_profile_provider(AiAgentsPanelState& state, AiProfile& draft, std::string_view provider)
{
    const ProviderKind* kind = provider_kind_from_name(provider);
    // Picking the current provider again returns early, which keeps an address, model or key
    // reference the user has already changed.
    if (!kind || draft.provider == kind->id)
        return;
    // The name follows the provider only while it is blank or still the old provider's display
    // name; a name the user chose is kept. The comparison needs the old provider, so it comes
    // before the assignment below.
    const std::string_view trimmed = base::trim_whitespace(draft.name);
    if (trimmed.empty() || trimmed == provider_display_name(draft.provider))
        draft.name = std::string(kind->display_name);
    draft.provider = std::string(kind->id);
    draft.protocol = kind->protocol;
    draft.baseUrl = std::string(kind->default_base_url);
    draft.credentialEnv = std::string(kind->default_credential_env);
    draft.allowCloud = false;
    draft.model.clear();
    // This provider is set up as local with no key reference, which is what makes
    // profile_key_status answer NotNeeded.
    if (kind->id == "ollama") {
        draft.destination = Destination::local;
        draft.credentialEnv.clear();
    } else {
        draft.destination = Destination::cloud;
    }
    if (kind->id == "miniMax") {
        state.minimax_subscription_key = true;
        draft.model = "MiniMax-M3.1-Flash";
    }
    // A key typed for the old provider is no key of the new one.
    std::fill(state.pasted_key.begin(), state.pasted_key.end(), '\0');
    state.pasted_key.clear();
    state.model_search.clear();
    cancel_test(state);
    state.last_tested.reset();
    state.test_outcome.reset();
    state.form_message.reset();
    state.key_link_failed = false;
}

bool profile_connection_changed(const AiProfile& a, const AiProfile& b)
{
    // Compares only what determines the connection. Name, id, revision and permission are left
    // out, so renaming a profile keeps its test result and its permission.
    return a.provider != b.provider || a.protocol != b.protocol || a.model != b.model || a.baseUrl != b.baseUrl ||
           a.credentialEnv != b.credentialEnv || a.destination != b.destination;
}

void after_profile_form(AiAgentsPanelState& state, const AiProfile& before, bool form_changed)
{
    if (!state.editor_draft)
        return;
    // before is the profile as it was ahead of the form's edits. A reported form change is enough
    // to withdraw the permission and the test result, even if the connection fields compare equal.
    AiProfile& draft = *state.editor_draft;
    // Permission to send to the cloud was given for one connection, not for what it became.
    if (form_changed || profile_connection_changed(draft, before)) {
        draft.allowCloud = false;
        cancel_test(state);
        state.last_tested.reset();
        state.test_outcome.reset();
    }
    if (base::trim_whitespace(draft.name).empty())
        draft.name = std::string(provider_display_name(draft.provider));
}

KeyStatus profile_key_status(AiAgentsPanelState& state, const AiProfile& profile)
{
    // The cache holds one profile, compared by its connection fields, and failures are kept too.
    // Code that changes a stored key must reset it, or the old status remains.
    if (state.key_status_cache && !profile_connection_changed(state.key_status_cache->first, profile))
        return state.key_status_cache->second;
    KeyStatus status;
    if (profile.destination == Destination::local && profile.credentialEnv.empty()) {
        status.kind = KeyStatusKind::NotNeeded;
    } else if (auto key = api_key_for_profile(profile)) {
        // The key is fetched only to learn whether it can be read, so its characters are
        // overwritten at once and only the status is kept.
        std::fill(key->begin(), key->end(), '\0');
        status.kind = profile.credentialEnv.starts_with(kKeyringPrefix) ? KeyStatusKind::SecretStore
                                                                        : KeyStatusKind::Environment;
    } else if (key.error() == KeyStoreError::MissingKey) {
        status.kind = KeyStatusKind::Missing;
    } else {
        status = {KeyStatusKind::Failed, key.error()};
    }
    state.key_status_cache.emplace(profile, status);
    return status;
}

// May write twice. A profile allowed to use the cloud whose address was edited is stored without
// the permission; the second save finds the connection unchanged and can keep it.
ConfigResult<SavedProfile> save_shared_profile(std::string_view root, const AiProfile& profile)
{
    auto saved = save_ai_profile(root, profile);
    if (!saved || !(is_cloud(profile) && profile.allowCloud))
        return saved;
    // A save that changed the connection drops the permission; the user allowed this connection.
    const AiProfile* stored = find_profile(saved->config, saved->id);
    if (!stored || stored->allowCloud)
        return saved;
    // Built from the stored copy and not from the argument, so the second save carries the id and
    // revision the first one produced.
    AiProfile again = *stored;
    again.allowCloud = true;
    return save_ai_profile(root, again);
}

bool test_running(const AiAgentsPanelState& state) { return state.test_worker.receiver.has_value(); }

void test_connection(AiAgentsPanelState& state)
{
    if (!state.editor_draft || test_running(state))
        return;
    ConnectionTestRequest request{*state.editor_draft, std::nullopt};
    // A typed key goes along with the request, so it can be tried before it is saved.
    if (!state.pasted_key.empty())
        request.pasted_key = state.pasted_key;
    const auto refused = spawn_connection_test(state.test_worker, std::move(request));
    // Recorded even when the test was refused, because visible_test_outcome shows an outcome only
    // if the tested profile matches the draft. The copy comes from the draft, as request has been
    // moved from.
    state.last_tested = *state.editor_draft;
    if (refused) {
        state.test_outcome = TestOutcome{false, message(*refused)};
        return;
    }
    state.test_outcome.reset();
    state.form_message.reset();
}

void save_profile_from_editor(AiAgentsPanelState& state)
{
    if (!state.editor_draft || !state.root || test_running(state))
        return;
    // Worked out before saving, since the draft is replaced by the stored profile below.
    const bool tested_as_is = state.last_tested && !profile_connection_changed(*state.last_tested, *state.editor_draft);
    auto saved = save_shared_profile(*state.root, *state.editor_draft);
    if (!saved) {
        state.form_message = message(saved.error());
        return;
    }
    // The stored copy brings the id and revision of this save, which the key and the second save
    // below rely on.
    if (const AiProfile* stored = find_profile(saved->config, saved->id))
        state.editor_draft = *stored;
    apply_shared_settings(state, std::move(saved->config));
    state.error_message.reset();
    state.form_message = panel_text::kProfileSaved;
    state.key_link_failed = false;

    // The key is saved after the profile, then the profile is saved again with the reference to
    // it. If either step fails, the profile itself stays saved and the typed key stays in its
    // field, so saving again retries the link.
    if (!state.pasted_key.empty()) {
        auto reference = save_profile_key(*state.editor_draft, state.pasted_key);
        if (!reference) {
            state.key_link_failed = true;
            state.form_message = message(reference.error());
        } else {
            AiProfile linked = *state.editor_draft;
            linked.credentialEnv = std::move(*reference);
            auto relinked = save_shared_profile(*state.root, linked);
            if (!relinked) {
                state.key_link_failed = true;
                state.form_message = message(relinked.error());
            } else {
                if (const AiProfile* stored = find_profile(relinked->config, relinked->id))
                    state.editor_draft = *stored;
                apply_shared_settings(state, std::move(relinked->config));
                std::fill(state.pasted_key.begin(), state.pasted_key.end(), '\0');
                state.pasted_key.clear();
                state.key_status_cache.reset();
            }
        }
    }
    // After a failed link the profile does not use the typed key, so an earlier test result no
    // longer applies to it.
    if (state.key_link_failed) {
        state.last_tested.reset();
        state.test_outcome.reset();
    } else if (tested_as_is) {
        // Linking a key changes credentialEnv, which would count as a changed connection and hide
        // the result. Moving last_tested to the stored profile keeps it visible.
        state.last_tested = *state.editor_draft;
    }
}

void close_profile_editor(AiAgentsPanelState& state)
{
    // Unsaved edits are dropped with the draft; a test still running is told to stop.
    cancel_test(state);
    state.last_tested.reset();
    state.test_outcome.reset();
    std::fill(state.pasted_key.begin(), state.pasted_key.end(), '\0');
    state.pasted_key.clear();
    state.editor_draft.reset();
}

std::optional<TestOutcome> visible_test_outcome(const AiAgentsPanelState& state)
{
    // An outcome is hidden as soon as the draft's connection differs from the one tested, and
    // shows again if the edit is undone while the result is still held.
    if (!state.test_outcome || !state.last_tested || !state.editor_draft ||
        profile_connection_changed(*state.last_tested, *state.editor_draft))
        return std::nullopt;
    return state.test_outcome;
}

bool can_use_profile_for_all(const AiAgentsPanelState& state)
{
    // An empty id means the profile has not been saved, so routes would have nothing to refer to.
    return !test_running(state) && state.editor_draft && !state.editor_draft->id.empty();
}

void use_profile_for_all_functions(AiAgentsPanelState& state)
{
    if (!can_use_profile_for_all(state))
        return;
    const AiProfile* stored = profile_by_id(shared_profiles(state), state.editor_draft->id);
    if (!stored)
        return;
    // Routes refer to the stored profile, so connection edits, a failed link or a key still in its
    // field must be settled first.
    if (profile_connection_changed(*state.editor_draft, *stored) || state.key_link_failed || !state.pasted_key.empty()) {
        state.form_message = panel_text::kSaveBeforeApplying;
        return;
    }
    apply_profile_to_all_functions(state, *stored);
    // Looked up again, because the call replaces the settings that stored pointed into. The draft
    // thereby takes over a permission granted on the way.
    if (const AiProfile* now = profile_by_id(shared_profiles(state), state.editor_draft->id))
        state.editor_draft = *now;
}

void apply_profile_to_all_functions(AiAgentsPanelState& state, AiProfile profile)
{
    // The routes written below replace this application's draft, so unsaved edits to it must be
    // saved or discarded first.
    if (state.dirty_apps.contains(std::string(kOwnApp))) {
        state.form_message = panel_text::kAppDirtyBeforeApplying;
        return;
    }
    if (!state.root)
        return;
    // Applying a cloud profile to all functions counts as permission to use it, so that is saved
    // before any route refers to it.
    if (is_cloud(profile) && !profile.allowCloud) {
        profile.allowCloud = true;
        auto saved = save_shared_profile(*state.root, profile);
        if (!saved) {
            state.form_message = message(saved.error());
            return;
        }
        if (const AiProfile* stored = find_profile(saved->config, saved->id))
            profile = *stored;
    }
    auto loaded = load_ai_config(*state.root);
    if (!loaded) {
        state.form_message = message(loaded.error());
        return;
    }
    // Starts from the stored routes, so the default profile and task instructions are kept. Only
    // the tasks listed in kFunctions are replaced, each by a single choice that uses the profile's
    // own model.
    AppRoutes routes = ai_config_map_get(*loaded, kOwnApp).value_or(AppRoutes{});
    for (const AiFunction& function : kFunctions) {
        TaskRoute route;
        // A local profile marks its routes localOnly, and route_is_valid then rejects cloud
        // profiles in them.
        route.localOnly = !is_cloud(profile);
        route.choices = {RouteChoice{profile.id, base::OptStr()}};
        routes.tasks.insert_or_assign(std::string(function.id), std::move(route));
    }
    auto updated = update_ai_config(*state.root, kOwnApp, routes);
    if (!updated) {
        state.form_message = message(updated.error());
        return;
    }
    state.app_drafts.erase(std::string(kOwnApp));
    apply_shared_settings(state, std::move(*updated));
    state.form_message = panel_text::kAppliedToAll;
    state.error_message.reset();
}

}
