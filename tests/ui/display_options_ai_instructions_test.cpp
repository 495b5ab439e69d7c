// File › Options › AI on a virtual display: the Instructions page and its function editor, the default
// profile and the chosen application drafted and saved apart, and a failed move of older profiles
// shown and retried.

#include "display_options_ai_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace options_ai_fixtures;

// The Instructions page lists every function with its instructions' state; "Edit function" opens
// the function's editor, an edit makes its instructions custom and a reset makes them default again.
TEST_F(AiOptionsPage, TheInstructionsPageListsTheFunctionsAndOpensTheirEditor)
{
    open_options("ai");
    open_section("options:ai.instructionsPage");
    for (const ai::AiFunction& task : ai::ai_functions()) {
        SCOPED_TRACE(task.id);
        const std::string id(task.id);
        ASSERT_TRUE(widget("options:ai.editFunction:" + id));
        ASSERT_TRUE(widget("options:ai.instructionsState:" + id));
        EXPECT_FALSE(widget("options:ai.instructionsState:" + id)->checked) << "nothing replaced yet";
    }
    EXPECT_TRUE(drew(tr("Default instructions")));
    EXPECT_FALSE(drew(tr("Custom instructions")));

    reveal("options:ai.editFunction:summarize");
    click("options:ai.editFunction:summarize");
    EXPECT_EQ(ai_settings_page(app->state).function, "summarize");
    EXPECT_TRUE(ai_settings_page(app->state).function_editor_open);
    EXPECT_TRUE(widget("options:ai.editFunction:summarize")->checked);
    EXPECT_FALSE(widget("options:ai.editFunction:translate")->checked) << "one function in the editor";
    ASSERT_TRUE(widget("options:ai.functionText:summarize")) << "the function's instruction editor is open";

    reveal("options:ai.functionText:summarize");
    click("options:ai.functionText:summarize");
    key("End");
    type(" Three lines at most.");
    (void)settle();
    EXPECT_TRUE(widget("options:ai.instructionsState:summarize")->checked);
    EXPECT_FALSE(widget("options:ai.instructionsState:translate")->checked) << "other functions keep theirs";
    EXPECT_TRUE(drew(tr("Custom instructions")));
    reveal("options:ai.editFunction:summarize");
    keep_screenshot(settle(), "options-ai-instructions-page");

    reveal("options:ai.resetFunction:summarize");
    click("options:ai.resetFunction:summarize");
    (void)settle();
    EXPECT_FALSE(widget("options:ai.instructionsState:summarize")->checked) << "default again once reset";

    // In Arabic the button leads its row from the right, the state to its left.
    ASSERT_TRUE(dispatch_command(app->state, "ui.language", json::Value::object({{"value", "ar"}})));
    (void)settle();
    open_section("options:ai.instructionsPage");
    reveal("options:ai.editFunction:summarize");
    (void)settle();
    const auto button = widget("options:ai.editFunction:summarize");
    const auto state = widget("options:ai.instructionsState:summarize");
    ASSERT_TRUE(button && state);
    EXPECT_GT(button->rect.min.x, state->rect.max.x);
    EXPECT_TRUE(drew(tr_for_direction("Default instructions")));
    keep_screenshot(settle(), "options-ai-instructions-page-ar");
}

// A local and a cloud profile, as the settings file of another Norvel program would hold them.
std::vector<ai::AiProfile> two_profiles()
{
    ai::AiProfile local = ai::default_ai_profile();
    local.id = "ai-1";
    local.revision = 1;
    local.name = "Desk";
    local.model = "desk-model";
    ai::AiProfile cloud;
    cloud.id = "ai-2";
    cloud.revision = 1;
    cloud.name = "Remote";
    cloud.provider = "deepSeek";
    cloud.protocol = ai::Protocol::openAiCompatible;
    cloud.model = "deepseek-flash";
    cloud.baseUrl = "https://api.deepseek.com";
    cloud.credentialEnv = "DEEPSEEK_API_KEY";
    cloud.destination = ai::Destination::cloud;
    cloud.allowCloud = true;
    return {local, cloud};
}

TEST_F(AiOptionsPage, TheDefaultProfileAndTheChosenApplicationAreDraftedAndSavedApart)
{
    constexpr std::string_view kOther = "norvel-notes";
    ASSERT_TRUE(ai::edit_ai_config(root(), [&](ai::AiConfig& c) {
        c.profiles = two_profiles();
        c.nextId = 3;
        ai::AppRoutes other;
        other.tasks.insert_or_assign("summarize", ai::TaskRoute{});
        c.apps.insert_or_assign(std::string(kOther), other);
        return ai::ConfigResult<void>();
    }));
    open_options("ai");
    const auto own = [&] { return ai::app_draft(panel(), ai::kOwnApp); };
    reveal("options:ai.appDefault");
    EXPECT_TRUE(drew(tr(ai::panel_text::kChooseProfile))) << "no default yet";
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled);

    // A cloud profile can be the default: the functions' own policies still apply.
    click("options:ai.appDefault");
    ASSERT_TRUE(widget("options:ai.appDefault=1"));
    EXPECT_TRUE(widget("options:ai.appDefault=1")->enabled);
    click("options:ai.appDefault=1");
    EXPECT_EQ(own().defaultProfile, base::OptStr("ai-2"));
    (void)settle();
    EXPECT_TRUE(drew(tr("This app has unsaved assignment or instruction changes.")));
    keep_screenshot(settle(), "options-ai-default-profile");
    click("options:ai.saveAssignments");
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    ASSERT_TRUE(saved->apps.get(std::string(ai::kOwnApp)));
    EXPECT_EQ(saved->apps.get(std::string(ai::kOwnApp))->defaultProfile, base::OptStr("ai-2"));
    (void)settle();
    EXPECT_FALSE(drew(tr("This app has unsaved assignment or instruction changes.")));

    // Clearing is a draft like any other edit, and it stays this program's while another
    // application is edited and saved.
    click("options:ai.clearDefault");
    EXPECT_FALSE(own().defaultProfile);
    click("options:ai.routeApp");
    const auto apps = ai::route_app_choices(&*panel().shared);
    const auto other = std::find_if(apps.begin(), apps.end(), [&](const ai::AppChoice& a) { return a.id == kOther; });
    ASSERT_NE(other, apps.end());
    EXPECT_EQ(other->display_name, kOther) << "an application the list does not know is shown by its id";
    click("options:ai.routeApp=" + std::to_string(other - apps.begin()));
    EXPECT_EQ(panel().route_app, kOther);
    (void)settle();
    EXPECT_TRUE(drew(std::string(kOther)));
    click("options:ai.appDefault");
    click("options:ai.appDefault=0");
    EXPECT_EQ(ai::app_draft(panel(), kOther).defaultProfile, base::OptStr("ai-1"));
    keep_screenshot(settle(), "options-ai-other-app");
    click("options:ai.saveAssignments");
    saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->apps.get(std::string(kOther))->defaultProfile, base::OptStr("ai-1"));
    EXPECT_EQ(saved->apps.get(std::string(ai::kOwnApp))->defaultProfile, base::OptStr("ai-2"))
        << "this program's unsaved edit is not saved with the other application";
    EXPECT_TRUE(panel().dirty_apps.contains(std::string(ai::kOwnApp)));
    EXPECT_FALSE(own().defaultProfile) << "and it is still drafted";
}

TEST_F(AiOptionsPage, AFailedMoveOfOlderProfilesIsShownAndCanBeRetried)
{
    // A profile the interface settings accept (an encrypted endpoint the user let into the cloud)
    // that the shared settings refuse, as it still says it stays on this machine.
    const auto legacy = [](std::string_view destination) {
        return json::Value::object(
            {{"profiles", json::Value::array({json::Value::object({{"id", "profile-1"},
                                                                   {"name", "Remote"},
                                                                   {"model", "remote-model"},
                                                                   {"baseUrl", "https://api.example.com/v1"},
                                                                   {"destination", std::string(destination)},
                                                                   {"allowCloud", true}})})},
             {"nextId", 2}});
    };
    app->state.ui.kept.set(std::string(kAiProfilesKey), legacy("local"));
    open_options("ai");
    ASSERT_TRUE(panel().migration_error);
    EXPECT_TRUE(drew(tr("Legacy profile migration failed. Per-app settings have not been replaced with a fallback.")));
    EXPECT_TRUE(drew(tr(*panel().migration_error)));
    EXPECT_TRUE(panel().shared->profiles.empty()) << "nothing was moved";
    keep_screenshot(settle(), "options-ai-migration-failed");

    app->state.ui.kept.set(std::string(kAiProfilesKey), legacy("cloud"));
    click("options:ai.retryMigration");
    (void)settle();
    EXPECT_FALSE(panel().migration_error);
    EXPECT_FALSE(widget("options:ai.retryMigration"));
    ASSERT_EQ(panel().shared->profiles.size(), 1U);
    EXPECT_EQ(panel().shared->profiles[0].name, "Remote");
    EXPECT_TRUE(drew(tr(ai::panel_text::kMigrated)));
}

}
}
