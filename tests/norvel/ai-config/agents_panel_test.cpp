/*
 * Drives the state behind an AI settings panel by calling the functions its controls would call,
 * then checks the state, the messages and the settings read back from disk. Edits go into drafts
 * held in the panel state, apart from the snapshot of the shared settings; saving writes them to
 * the settings folder, and a reload brings in what others wrote there. Tests that need profiles
 * call start() first, which saves two of them before it initialises the panel. The fixture points
 * the configuration folder and the secret store at scratch versions, both of which are
 * process-wide and have to be put back.
 */
#include "ai-config/agents_panel.h"

#include "ai-config/instructions.h"
#include "ai-config/storage.h"
#include "base/env.h"
#include "memory_secret_store.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace calvera::ai {
namespace {

using testing_support::TempFolder;

// The provider, protocol and destination come from the default profile. An empty id asks the save
// to assign one.
AiProfile local_profile(std::string id, std::string name)
{
    AiProfile p = default_ai_profile();
    p.id = std::move(id);
    p.name = std::move(name);
    p.model = "qwen4:8b";
    return p;
}

// Built field by field and not from the local default. The key is looked up under an environment
// variable that is unset unless a test sets it, and allowed is the user's permission to send data
// to the cloud.
AiProfile cloud_profile(std::string id, std::string name, bool allowed)
{
    AiProfile p;
    p.id = std::move(id);
    p.name = std::move(name);
    p.provider = "openAiCompatible";
    p.protocol = Protocol::openAiCompatible;
    p.model = "gpt-6-luna";
    p.baseUrl = "https://api.openai.com/v1";
    p.credentialEnv = "CALVERA_PANEL_TEST_KEY";
    p.destination = Destination::cloud;
    p.allowCloud = allowed;
    return p;
}

// A panel on settings of the test's own under a scratch XDG_CONFIG_HOME, with a secret store in
// memory; both put back afterwards.
class AgentsPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old values have to be read before they are replaced. The optional keeps a variable
        // that was not set apart from one that was empty.
        m_saved_home = base::env::get("XDG_CONFIG_HOME");
        ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", m_tmp.path()));
        m_saved_store = installed_secret_store();
        install_secret_store(m_store);
    }
    void TearDown() override
    {
        // The environment and the installed store outlast the test, so anything left behind would
        // reach the next one in the same process.
        install_secret_store(m_saved_store);
        (void)base::env::unset("CALVERA_PANEL_TEST_KEY");
        if (m_saved_home)
            (void)base::env::set("XDG_CONFIG_HOME", *m_saved_home);
        else
            (void)base::env::unset("XDG_CONFIG_HOME");
    }

    std::string folder() const { return m_tmp / "Norvel/AI"; }

    // Two saved profiles (ai-1 local, ai-2 cloud and allowed) and an initialised panel.
    void start(AiAgentsPanelState& state)
    {
        // The order of the saves fixes the ids: the first becomes ai-1 and the second ai-2.
        // Initialisation comes last so that its snapshot holds both, and the older settings passed
        // to it are empty so that nothing is migrated on top. A failed assertion here leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(save_ai_profile(folder(), local_profile("", "Local")).has_value());
        ASSERT_TRUE(save_ai_profile(folder(), cloud_profile("", "Cloud", true)).has_value());
        initialise_agents_panel(state, *json::parse(R"({"profiles":[]})"));
        ASSERT_TRUE(state.shared.has_value());
        ASSERT_EQ(state.shared->profiles.size(), 2u);
    }

    TempFolder m_tmp;
    // The fixture keeps its own pointer so that a test can make the installed store fail while it
    // is in use.
    std::shared_ptr<testing_keyring::MemoryStore> m_store = std::make_shared<testing_keyring::MemoryStore>();
    std::optional<std::string> m_saved_home;
    std::shared_ptr<SecretStore> m_saved_store;
};

TEST_F(AgentsPanel, InitialisationMigratesOlderProfilesOnce)
{
    // The old id "mine" is not kept. The profile is stored under the new id ai-1, and the old
    // default has to follow it there.
    const json::Value legacy = *json::parse(
        R"({"version":1,"profiles":[{"id":"mine","name":"Mine","model":"llama5"}],"defaultProfile":"mine","nextId":2})");
    AiAgentsPanelState first;
    initialise_agents_panel(first, legacy);
    EXPECT_TRUE(first.initialised);
    EXPECT_EQ(first.route_app, "calvera");
    EXPECT_EQ(first.root, folder());
    EXPECT_EQ(first.info_message, "Existing profiles were migrated to shared AI settings.");
    ASSERT_EQ(first.shared->profiles.size(), 1u);
    EXPECT_EQ(first.shared->apps.find("calvera")->second.defaultProfile, base::OptStr("ai-1"));
    EXPECT_EQ(first.general_draft.kind, GeneralDraftKind::Default);

    // A fresh state with the same older settings stands for a later start of the program. What
    // marks the migration as done is in the settings folder and not in the state, so there is no
    // second copy and no message.
    AiAgentsPanelState second;
    initialise_agents_panel(second, legacy);
    EXPECT_FALSE(second.info_message);
    EXPECT_EQ(second.shared->profiles.size(), 1u);

    AiAgentsPanelState broken;
    initialise_agents_panel(broken, *json::parse(R"({"version":3,"profiles":[]})"));
    EXPECT_FALSE(broken.migration_error);  // the migration is complete already

    // A settings folder that is no absolute path: only the error, no snapshot.
    ASSERT_TRUE(base::env::set("XDG_CONFIG_HOME", "relative/home"));
    AiAgentsPanelState unreadable;
    initialise_agents_panel(unreadable, legacy);
    EXPECT_TRUE(unreadable.initialised);
    EXPECT_FALSE(unreadable.shared);
    EXPECT_EQ(unreadable.error_message, message(AiConfigError::RootUnavailable));
    // With no snapshot to refresh, the reload only clears the initialised flag.
    reload_shared_settings(unreadable);
    EXPECT_FALSE(unreadable.initialised);  // runs the whole initialisation again next frame
}

TEST_F(AgentsPanel, UnsavedDraftsSurviveReloads)
{
    AiAgentsPanelState state;
    start(state);
    AppRoutes before = app_draft(state, "calvera");
    // store_app_draft compares the two values, so the unedited one has to be copied before the
    // change.
    AppRoutes working = before;
    set_function_instructions(working, "translate", "Keep it formal.");
    store_app_draft(state, "calvera", before, working);
    // The same value twice counts as no edit: the app is not marked as unsaved, and after the
    // reload it has no draft either.
    store_app_draft(state, "reader", app_draft(state, "reader"), app_draft(state, "reader"));
    EXPECT_TRUE(state.dirty_apps.contains("calvera"));
    EXPECT_FALSE(state.dirty_apps.contains("reader"));
    edit_general_text(state, "Be brief.");

    reload_shared_settings(state);
    EXPECT_EQ(state.info_message, "Shared AI settings reloaded. Unsaved app assignments are retained.");
    EXPECT_TRUE(state.app_drafts.contains("calvera"));
    EXPECT_FALSE(state.app_drafts.contains("reader"));
    // The draft is laid over the reloaded snapshot, so the unsaved text is what the panel goes on
    // showing.
    EXPECT_EQ(app_draft(state, "calvera").taskInstructions.find("translate")->second, "Keep it formal.");
    EXPECT_EQ(general_draft_text(state), "Be brief.");
    EXPECT_TRUE(state.general_dirty);
}

TEST_F(AgentsPanel, ChoosersOfferProfilesAndModels)
{
    AiAgentsPanelState state;
    start(state);
    const std::vector<AiProfile>& profiles = state.shared->profiles;
    EXPECT_EQ(profile_chooser_label("", profiles), "Choose a profile");
    EXPECT_EQ(profile_chooser_label("ai-2", profiles), "Cloud");
    EXPECT_EQ(profile_chooser_label("ai-9", profiles), "Missing profile");
    // The second argument is the function's local-only policy. It wins over the profile's own
    // cloud permission, which is on here.
    EXPECT_FALSE(profile_selectable(profiles[1], true));
    EXPECT_TRUE(profile_selectable(profiles[1], false));
    EXPECT_EQ(profile_chooser_note(profiles, true),
              "Cloud profiles are listed but disabled by this function's local-only policy.");
    EXPECT_FALSE(profile_chooser_note(profiles, false));
    EXPECT_EQ(profile_chooser_note({}, false), "Add and save a connection profile first.");

    EXPECT_EQ(model_chooser_label(""), "Choose a model");
    // The search text is trimmed and matched without regard to case, so "  LUNA " finds ids that
    // contain "luna".
    const auto luna = model_chooser_entries(state.shared->catalogs, profiles[1], "  LUNA ");
    ASSERT_FALSE(luna.empty());
    for (const CatalogModel& m : luna)
        EXPECT_NE(m.id.find("luna"), std::string::npos) << m.id;
    EXPECT_TRUE(model_chooser_entries(state.shared->catalogs, profiles[1], "no-such-model").empty());
    // An unknown provider gives no catalogue, while a known one has a bundled list before any
    // refresh.
    EXPECT_FALSE(catalog_for_provider(state.shared->catalogs, "nobody"));
    EXPECT_EQ(catalog_for_provider(state.shared->catalogs, "glm")->source, "bundled");

    // The addition row: the profile's own model stores no override.
    PendingChoice& pending = pending_addition(state, "calvera", "translate");
    set_pending_profile(pending, "ai-2");
    // The profile's own model is gpt-6-luna, so gpt-6-sol has to be stored as an override.
    // Choosing gpt-6-luna again clears it.
    set_pending_model(pending, profiles[1], "gpt-6-sol");
    EXPECT_EQ(pending.model, base::OptStr("gpt-6-sol"));
    set_pending_model(pending, profiles[1], "gpt-6-luna");
    EXPECT_FALSE(pending.model);
    set_pending_model(pending, profiles[1], "gpt-6-sol");
    set_pending_profile(pending, "ai-1");
    EXPECT_FALSE(pending.model);  // another profile starts without an override
    EXPECT_EQ(&pending_addition(state, "calvera", "translate"), &pending);

    TaskRoute route;
    route.localOnly = true;
    // Pending is ai-1 without an override at this point. A choice is identified by profile and
    // model together, so repeating it is refused, while the same profile with "other-model" is
    // accepted.
    EXPECT_TRUE(add_route_choice(pending, route, profiles, true));
    EXPECT_FALSE(add_route_choice(pending, route, profiles, true));  // the same pair once
    set_pending_model(pending, profiles[0], "other-model");
    EXPECT_TRUE(add_route_choice(pending, route, profiles, true));
    PendingChoice cloud{"ai-2", base::OptStr()};
    // Refused because ai-2 is a cloud profile and the route is local-only. The next one is refused
    // because no profile ai-9 exists.
    EXPECT_FALSE(can_add_route_choice(cloud, route, profiles, true));
    EXPECT_FALSE(can_add_route_choice(PendingChoice{"ai-9", base::OptStr()}, route, profiles, false));
    // Thirty-two different choices fill the route. The pair offered next is not among them, so it
    // is the length that stops it.
    TaskRoute full;
    for (int i = 0; i < 32; ++i)
        full.choices.push_back(RouteChoice{"ai-1", base::OptStr("m" + std::to_string(i))});
    EXPECT_FALSE(can_add_route_choice(PendingChoice{"ai-2", base::OptStr()}, full, profiles, false));
}

TEST_F(AgentsPanel, RouteEditsAndSummaries)
{
    AiAgentsPanelState state;
    start(state);
    // A copy, so that switching off the cloud permission below does not touch the panel's
    // snapshot.
    std::vector<AiProfile> profiles = state.shared->profiles;
    TaskRoute route;
    route.localOnly = false;
    route.choices = {RouteChoice{"ai-1", base::OptStr()}, RouteChoice{"ai-2", base::OptStr("gpt-6-sol")},
                     RouteChoice{"ai-9", base::OptStr()}, RouteChoice{"ai-1", base::OptStr("b")},
                     RouteChoice{"ai-1", base::OptStr("c")}};
    // Two choices are written out and the rest counted: 5 - 2 = 3. A choice without an override
    // shows its profile's own model, here qwen4:8b.
    EXPECT_EQ(route_summary(route, profiles), "Local · qwen4:8b\nCloud · gpt-6-sol\n3 more assignments");
    EXPECT_FALSE(route_is_valid(route, profiles));  // names a missing profile
    EXPECT_EQ(profile_assignment_label(route.choices[2], profiles), "Missing profile");
    profiles[1].allowCloud = false;
    EXPECT_EQ(profile_assignment_label(route.choices[1], profiles), "Cloud profile not enabled");
    EXPECT_EQ(route_summary(TaskRoute{}, profiles), "No assignments");

    // The five choices have indexes 0 to 4, so a swap with 5 has to leave the route as it was.
    apply_route_request(route, {RouteRowRequest::Kind::Swap, 0, 5});  // past the end: nothing
    EXPECT_EQ(route.choices[0].profileId, "ai-1");
    apply_route_request(route, {RouteRowRequest::Kind::Swap, 0, 1});
    EXPECT_EQ(route.choices[0].profileId, "ai-2");
    // After the swap the order is ai-2, ai-1, ai-9, ai-1 with b, ai-1 with c. Removing index 2
    // takes out the missing profile, index 9 is ignored, and four remain.
    apply_route_request(route, {RouteRowRequest::Kind::Remove, 2, 0});
    apply_route_request(route, {RouteRowRequest::Kind::Remove, 9, 0});
    EXPECT_EQ(route.choices.size(), 4u);
    // The cloud permission of ai-2 is still off here, and the route counts as valid all the same:
    // the check covers missing profiles and the local-only rule, not that permission.
    EXPECT_TRUE(route_is_valid(route, profiles));
    route.localOnly = true;
    EXPECT_FALSE(route_is_valid(route, profiles));

    AppRoutes app;
    app.defaultProfile = base::OptStr("ai-1");
    app.tasks.insert_or_assign("translate", route);
    app.tasks.insert_or_assign("spell", TaskRoute{true, {RouteChoice{"ai-1", base::OptStr()}}});
    // The profile goes from the default and from both tasks, with or without a model override.
    // Translate keeps its one ai-2 choice, and spell stays in the map with an empty list.
    remove_profile_from_app(app, "ai-1");
    EXPECT_FALSE(app.defaultProfile);
    ASSERT_EQ(app.tasks.find("translate")->second.choices.size(), 1u);
    EXPECT_EQ(app.tasks.find("translate")->second.choices[0].profileId, "ai-2");
    EXPECT_TRUE(app.tasks.find("spell")->second.choices.empty());

    EXPECT_EQ(normalize_function_id("summarize"), "summarize");
    // An unknown function id falls back to spell.
    EXPECT_EQ(normalize_function_id("poetry"), "spell");
    EXPECT_EQ(ai_functions().size(), 7u);
}

TEST_F(AgentsPanel, SavingOneAppKeepsAnothersDraft)
{
    AiAgentsPanelState state;
    start(state);
    EXPECT_FALSE(can_save_app(state, "calvera"));  // nothing unsaved
    // Gives one app a single translate choice and stores the result as its draft. The profile id
    // is not checked at this step, which lets a test store a draft that can't be saved.
    const auto edit = [&](std::string_view app, std::string profile) {
        AppRoutes before = app_draft(state, app);
        AppRoutes working = before;
        working.tasks.insert_or_assign("translate", TaskRoute{false, {RouteChoice{std::move(profile), base::OptStr()}}});
        store_app_draft(state, app, before, working);
    };
    edit("reader", "ai-1");
    edit("calvera", "ai-9");
    EXPECT_FALSE(can_save_app(state, "calvera"));  // names a deleted profile
    // Replaces the translate route in the existing draft, so the missing profile is gone and the
    // save is allowed.
    edit("calvera", "ai-2");
    ASSERT_TRUE(can_save_app(state, "calvera"));
    save_app_assignments(state, "calvera");
    EXPECT_EQ(state.info_message, "App assignments and instructions saved. Other apps were preserved.");
    EXPECT_FALSE(state.dirty_apps.contains("calvera"));
    // The draft was dropped after the save, so this reads the stored routes with their new
    // revision.
    EXPECT_EQ(app_draft(state, "calvera").revision, 1u);
    EXPECT_TRUE(state.dirty_apps.contains("reader"));
    EXPECT_TRUE(state.app_drafts.contains("reader"));

    // Another application saved meanwhile: refused with the reload text, the draft stays.
    edit("calvera", "ai-1");
    // Writes the stored routes back unchanged, which still raises the revision on disk from 1 to
    // 2. The draft was made from revision 1, so its save has to be refused or it would overwrite
    // the other application's work.
    ASSERT_TRUE(update_ai_config(folder(), "calvera", *ai_config_map_get(*load_ai_config(folder()), "calvera")));
    save_app_assignments(state, "calvera");
    EXPECT_EQ(state.error_message, "These AI settings changed in another application. Reload before saving this edit.");
    EXPECT_TRUE(state.dirty_apps.contains("calvera"));
    discard_app_edits(state, "calvera");
    EXPECT_FALSE(state.dirty_apps.contains("calvera"));
    EXPECT_FALSE(state.error_message);
    // With the draft gone the panel shows the other application's save, so the next edit starts
    // from revision 2.
    EXPECT_EQ(app_draft(state, "calvera").revision, 2u);
}

TEST_F(AgentsPanel, GeneralInstructionsAreDraftedThenSaved)
{
    AiAgentsPanelState state;
    start(state);
    take_general_draft(state);
    EXPECT_EQ(state.general_draft.kind, GeneralDraftKind::Default);
    EXPECT_EQ(general_draft_text(state), builtin_general_instructions());
    // Cleared so that the check below shows that the save itself set no message.
    state.info_message.reset();
    save_general_instructions(state);  // nothing edited: nothing to save
    EXPECT_FALSE(state.info_message);

    // Text equal to the built-in instructions still counts as the user's own once it is typed, and
    // is stored as such. A later change to the built-in text would not reach it.
    edit_general_text(state, std::string(builtin_general_instructions()));
    EXPECT_EQ(state.general_draft.kind, GeneralDraftKind::Custom);
    save_general_instructions(state);
    EXPECT_EQ(state.info_message, "General instructions saved. App and profile drafts were preserved.");
    EXPECT_TRUE(load_ai_config(folder())->generalInstructions.text);

    // Changes the draft alone. The stored text stays until the save that follows.
    restore_general_defaults(state);
    EXPECT_EQ(state.info_message, "General defaults restored in the draft. Save general instructions to apply.");
    save_general_instructions(state);
    EXPECT_FALSE(load_ai_config(folder())->generalInstructions.text);  // the absence, not a copy
    EXPECT_FALSE(state.general_dirty);

    // A control character makes the text invalid. The draft stays unsaved so that the user can
    // correct it.
    edit_general_text(state, "Bell\x07");
    save_general_instructions(state);
    EXPECT_EQ(state.error_message, message(AiConfigError::InvalidInstructions));
    EXPECT_TRUE(state.general_dirty);
    discard_general_edits(state);
    EXPECT_FALSE(state.general_dirty);
    // The discard goes back to the stored state, which is the default since the save above.
    EXPECT_EQ(state.general_draft.kind, GeneralDraftKind::Default);
}

TEST_F(AgentsPanel, TheEditorDropsPermissionAndStaleResultsWhenTheConnectionChanges)
{
    AiAgentsPanelState state;
    start(state);
    AiProfile cloud = state.shared->profiles[1];
    open_profile_editor(state, cloud);
    EXPECT_TRUE(state.scroll_to_editor);
    // An outcome is shown only while the profile it was made for still has the draft's connection,
    // so both fields are set together, as a finished test would leave them.
    state.last_tested = cloud;
    state.test_outcome = TestOutcome{true, {}};
    EXPECT_TRUE(visible_test_outcome(state).has_value());

    // The draft as it was before the form ran. after_profile_form compares it with the edited one
    // to see what kind of change was made.
    AiProfile before = *state.editor_draft;
    state.editor_draft->name = "Renamed";
    after_profile_form(state, before, false);
    // A new name does not change where data is sent, so the permission and the test result both
    // stay.
    EXPECT_TRUE(state.editor_draft->allowCloud);
    EXPECT_TRUE(visible_test_outcome(state).has_value());

    before = *state.editor_draft;
    // One trailing slash is enough to count as another connection. The permission was given for
    // the old address, so it has to be given again, and the old test result is forgotten.
    state.editor_draft->baseUrl = "https://api.openai.com/v1/";
    after_profile_form(state, before, false);
    EXPECT_FALSE(state.editor_draft->allowCloud);
    EXPECT_FALSE(visible_test_outcome(state).has_value());
    EXPECT_FALSE(state.last_tested);

    before = *state.editor_draft;
    state.editor_draft->name = "  ";
    after_profile_form(state, before, false);
    // A blank name is replaced by the provider's label.
    EXPECT_EQ(state.editor_draft->name, "OpenAI-compatible");

    AiProfile minimax = cloud;
    minimax.provider = "miniMax";
    open_profile_editor(state, minimax);
    // Opening a MiniMax profile switches this on; the profile itself has no such field set here.
    EXPECT_TRUE(state.minimax_subscription_key);

    add_profile(state);
    EXPECT_EQ(*state.editor_draft, default_ai_profile());
    close_profile_editor(state);
    EXPECT_FALSE(state.editor_draft);
}

TEST_F(AgentsPanel, ChoosingAProviderBringsItsDefaultsAndDropsWhatBelongedToTheOldOne)
{
    AiAgentsPanelState state;
    start(state);
    // The name equals the provider's label, which is how the code tells a name it filled in from
    // one the user typed.
    AiProfile draft = cloud_profile("", "OpenRouter", true);
    draft.provider = "openRouter";
    open_profile_editor(state, draft);
    // Stands for everything tied to the old provider: the typed key, the model search and the last
    // test. All of it has to be gone after the change.
    state.pasted_key = "sk-typed-for-openrouter";
    state.model_search = "gpt";
    state.last_tested = draft;
    state.test_outcome = TestOutcome{true, {}};

    // A name that only repeated the provider follows it; Ollama is local, keyless and modelless.
    choose_profile_provider(state, draft, "ollama");
    EXPECT_EQ(draft.name, "Ollama");
    EXPECT_EQ(draft.destination, Destination::local);
    EXPECT_EQ(draft.protocol, Protocol::ollama);
    EXPECT_TRUE(draft.model.empty());
    EXPECT_TRUE(draft.credentialEnv.empty());
    EXPECT_FALSE(draft.allowCloud);
    EXPECT_TRUE(state.pasted_key.empty()) << "a key typed for one provider is not sent to another";
    EXPECT_TRUE(state.model_search.empty());
    EXPECT_FALSE(state.last_tested);
    EXPECT_FALSE(state.test_outcome);

    // A name of the user's own stays; MiniMax starts on its subscription key and its flash model.
    draft.name = "Team account";
    // Switched off first, so that the check below proves that choosing the provider turns it on.
    state.minimax_subscription_key = false;
    choose_profile_provider(state, draft, "miniMax");
    EXPECT_EQ(draft.name, "Team account");
    EXPECT_EQ(draft.model, "MiniMax-M3.1-Flash");
    EXPECT_EQ(draft.destination, Destination::cloud);
    EXPECT_EQ(draft.credentialEnv, "MINIMAX_API_KEY");
    EXPECT_TRUE(state.minimax_subscription_key);

    // An unknown kind, or the same one again, changes nothing.
    const AiProfile kept = draft;
    choose_profile_provider(state, draft, "someFutureProvider");
    choose_profile_provider(state, draft, "miniMax");
    EXPECT_EQ(draft, kept);
}

TEST_F(AgentsPanel, ADuplicateIsAnUnsavedCopyWithoutCloudPermission)
{
    AiAgentsPanelState state;
    start(state);
    // A copy, because the snapshot's own list is resized further down.
    const AiProfile cloud = state.shared->profiles[1];
    ASSERT_TRUE(cloud.allowCloud);
    open_profile_copy(state, cloud, "Cloud (copy)");
    ASSERT_TRUE(state.editor_draft);
    // With no id and revision 0 the save creates a new profile instead of replacing the one
    // copied.
    EXPECT_TRUE(state.editor_draft->id.empty());
    EXPECT_EQ(state.editor_draft->revision, 0u);
    EXPECT_FALSE(state.editor_draft->allowCloud);
    EXPECT_EQ(state.editor_draft->name, "Cloud (copy)");
    EXPECT_FALSE(profile_connection_changed(*state.editor_draft, cloud)) << "the connection is kept";
    EXPECT_EQ(load_ai_config(folder())->profiles.size(), 2u) << "nothing is saved until the user saves";

    // At the limit of profiles no copy opens.
    state.editor_draft.reset();
    // Fills the list in memory only. The editor was closed first, so a draft found afterwards
    // could only come from the refused copy.
    state.shared->profiles.resize(128, cloud);
    open_profile_copy(state, cloud, "Cloud (copy)");
    EXPECT_FALSE(state.editor_draft);
}

TEST_F(AgentsPanel, SavingLinksAPastedKeyThroughTheSecretStore)
{
    AiAgentsPanelState state;
    start(state);
    open_profile_editor(state, cloud_profile("", "New cloud", true));
    state.pasted_key = "sk-panel-probe";
    // Recorded before the save, while the draft has no id and still names an environment variable.
    state.last_tested = *state.editor_draft;
    state.test_outcome = TestOutcome{true, {}};
    // Saving with a pasted key takes two steps: the profile is stored and gets its id, then the
    // key goes into the secret store and the profile is changed to refer to it. The editor ends up
    // with the result of both.
    save_profile_from_editor(state);
    ASSERT_TRUE(state.editor_draft.has_value());
    EXPECT_EQ(state.editor_draft->id, "ai-3");
    EXPECT_TRUE(state.editor_draft->allowCloud);  // the permission the user gave survives the key link
    // The reference now names an entry in the secret store and no longer the environment variable.
    // The key itself is not in the profile.
    EXPECT_EQ(credential_reference_form(state.editor_draft->credentialEnv), ReferenceForm::Keyring);
    EXPECT_TRUE(state.pasted_key.empty());
    EXPECT_FALSE(state.key_link_failed);
    EXPECT_EQ(state.form_message, "Profile saved in shared AI settings.");
    EXPECT_EQ(*api_key_for_profile(*state.editor_draft), "sk-panel-probe");
    EXPECT_EQ(profile_key_status(state, *state.editor_draft).kind, KeyStatusKind::SecretStore);
    // Tested and saved without a change in between: the result stays shown.
    EXPECT_TRUE(visible_test_outcome(state).has_value());
    // Editor and disk must agree on the reference, or the next save from the editor would lose the
    // link to the key.
    EXPECT_EQ(load_ai_config(folder())->profiles[2].credentialEnv, state.editor_draft->credentialEnv);

    // A locked store: the profile is saved, the key is not, and stays pasted for another try.
    m_store->down = true;
    state.pasted_key = "sk-panel-second";
    save_profile_from_editor(state);
    EXPECT_TRUE(state.key_link_failed);
    EXPECT_EQ(state.form_message, message(KeyStoreError::VaultUnavailable));
    EXPECT_EQ(state.pasted_key, "sk-panel-second");
    EXPECT_FALSE(visible_test_outcome(state).has_value());
    // Refused while the pasted key is still waiting to be stored, since the profile would be used
    // without it.
    use_profile_for_all_functions(state);
    EXPECT_EQ(state.form_message, "Save the profile before applying it to all functions.");
}

TEST_F(AgentsPanel, KeyStatusesAndTheConnectionTestButton)
{
    AiAgentsPanelState state;
    start(state);
    EXPECT_EQ(profile_key_status(state, state.shared->profiles[0]).kind, KeyStatusKind::NotNeeded);
    AiProfile cloud = state.shared->profiles[1];
    EXPECT_EQ(profile_key_status(state, cloud).kind, KeyStatusKind::Missing);
    ASSERT_TRUE(base::env::set("CALVERA_PANEL_TEST_KEY", "sk-env"));
    // The status is kept per connection so that the key sources are not asked again each time it
    // is shown. A variable set in the meantime therefore goes unnoticed until the cache is
    // cleared.
    EXPECT_EQ(profile_key_status(state, cloud).kind, KeyStatusKind::Missing);  // cached for this connection
    state.key_status_cache.reset();
    EXPECT_EQ(profile_key_status(state, cloud).kind, KeyStatusKind::Environment);
    // Another reference makes it another connection, so the new status appears without clearing
    // the cache.
    cloud.credentialEnv = "NORVEL_KEYRING_12";
    EXPECT_EQ(profile_key_status(state, cloud), (KeyStatus{KeyStatusKind::Failed, KeyStoreError::ForeignKey}));

    // A test refused at its start reports at once and remembers what was tested.
    AiProfile incomplete = state.shared->profiles[0];
    incomplete.model.clear();
    open_profile_editor(state, incomplete);
    test_connection(state);
    // Refused for the empty model before any background work starts, so there is nothing to wait
    // for and the outcome is already set.
    EXPECT_FALSE(test_running(state));
    ASSERT_TRUE(state.test_outcome.has_value());
    EXPECT_EQ(state.test_outcome->message, message(AiRequestError::IncompleteProfile));
    EXPECT_EQ(state.last_tested, incomplete);
}

TEST_F(AgentsPanel, OneProfileForEveryFunction)
{
    AiAgentsPanelState state;
    start(state);
    ASSERT_TRUE(save_ai_profile(folder(), cloud_profile("", "Unallowed", false)).has_value());
    // The third profile was saved straight to disk, so the snapshot lacks it until this reload.
    reload_shared_settings(state);
    const AiProfile unallowed = state.shared->profiles[2];

    // An unsaved edit for the same app. Applying a profile rewrites that app's routes on disk, so
    // it is refused until the edit is saved or discarded.
    AppRoutes before = app_draft(state, "calvera");
    AppRoutes working = before;
    set_function_instructions(working, "explain", "Simply.");
    store_app_draft(state, "calvera", before, working);
    open_profile_editor(state, unallowed);
    use_profile_for_all_functions(state);
    EXPECT_EQ(state.form_message,
              "Save or discard Norvel Calvera assignment edits before applying a profile to all functions.");
    // Clears the unsaved mark, and puts the explain text on disk, where the next step has to
    // preserve it.
    save_app_assignments(state, "calvera");

    use_profile_for_all_functions(state);
    EXPECT_EQ(state.form_message, "Profile applied to all Norvel Calvera functions.");
    const AiConfig saved = *load_ai_config(folder());
    // Applying the profile counts as giving the cloud permission, and that is saved with the
    // profile. Without it the new routes would name a profile that is not enabled.
    EXPECT_TRUE(find_profile(saved, unallowed.id)->allowCloud);
    const AppRoutes& routes = saved.apps.find("calvera")->second;
    // One route for each of the seven functions, including those that had no assignment before.
    ASSERT_EQ(routes.tasks.size(), 7u);
    for (const auto& [function, route] : routes.tasks) {
        SCOPED_TRACE(function);
        // The profile is a cloud one, so a local-only route could not use it.
        EXPECT_FALSE(route.localOnly);
        ASSERT_EQ(route.choices.size(), 1u);
        EXPECT_EQ(route.choices[0].profileId, unallowed.id);
    }
    EXPECT_EQ(routes.taskInstructions.find("explain")->second, "Simply.");
    // The open editor has to take over the saved permission as well, or its next save would switch
    // it off again.
    EXPECT_TRUE(state.editor_draft->allowCloud);
    EXPECT_FALSE(state.app_drafts.contains("calvera"));
}

TEST_F(AgentsPanel, AReferenceListIsStoredWhenTheRefreshIsPolled)
{
    AiAgentsPanelState state;
    start(state);
    // Not saved anywhere: a refresh works from the profile it is given, so it can also run for a
    // draft.
    AiProfile glm = cloud_profile("", "GLM", true);
    glm.provider = "glm";
    glm.model = "glm-5.3";
    glm.baseUrl = "https://api.z.ai/api/paas/v4";
    refresh_models(state, glm);
    EXPECT_EQ(state.refreshing_provider, "glm");
    EXPECT_EQ(state.info_message, "Refreshing the provider model list…");
    bool busy = true;
    // The refresh runs in the background, so the wait is bounded: 500 rounds of 10 ms, about 5
    // seconds, before the test fails.
    for (int i = 0; i < 500 && busy; ++i) {
        // Polling is what collects the finished result and writes the list to the settings.
        // Without it the refresh would stay pending.
        busy = poll_agents_panel(state);
        if (busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(busy);
    EXPECT_FALSE(state.refreshing_provider);
    EXPECT_EQ(state.info_message,
              "Official reference model list loaded. This provider has no verified live model-list endpoint.");
    const auto stored = load_ai_config(folder())->catalogs.find("glm");
    ASSERT_NE(stored, load_ai_config(folder())->catalogs.end());

    // The caller supplies the time format. Plain numbers keep the label independent of locale and
    // time zone.
    rebuild_fetched_labels(state, [](std::int64_t at) { return std::optional<std::string>(std::to_string(at)); });
    EXPECT_TRUE(state.fetched_labels.contains("glm"));

    // A host other than the provider's own is refused before a refresh starts, with the error set
    // at once.
    glm.baseUrl = "https://example.com/v4";
    refresh_models(state, glm);
    EXPECT_EQ(state.error_message, message(CatalogError::UnofficialEndpoint));
    glm.model = "has space";
    refresh_models(state, glm);
    // The address is still the unofficial one, so this also shows that the profile itself is
    // checked before its endpoint.
    EXPECT_EQ(state.error_message, message(AiConfigError::InvalidProfile));
}

}
}
