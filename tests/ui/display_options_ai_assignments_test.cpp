// File › Options › AI on a virtual display: the function editor's choices and overrides, the
// assignment table writing back only what a row changed, and the Arabic page.

#include "display_options_ai_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace options_ai_fixtures;

// The settings are seeded on disk first, then the page is driven by clicks. After each step the
// test reads the panel's draft, and only at the end the saved settings, so a wrong draft shows up
// before saving is involved.
TEST_F(AiOptionsPage, TheFunctionEditorOrdersChoicesKeepsOverridesApartAndFlagsCloudInALocalRoute)
{
    // The ids given here must match the ones the route's choices name below. The first profile
    // starts from the built-in default, while the second is filled in field by field and marked as
    // a cloud destination that the user has allowed.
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
    // This has to run before the page is opened, so that the page starts from these profiles. The
    // next id is 3 because ai-1 and ai-2 are taken. The route begins with cloud use allowed, and
    // an empty model in a choice means no override.
    ASSERT_TRUE(ai::edit_ai_config(root(), [&](ai::AiConfig& c) {
        c.profiles = {local, cloud};
        c.nextId = 3;
        ai::TaskRoute route;
        route.localOnly = false;
        route.choices = {ai::RouteChoice{"ai-1", base::OptStr()}, ai::RouteChoice{"ai-2", base::OptStr()}};
        ai::AppRoutes app;
        app.tasks.insert_or_assign("translate", route);
        c.apps.insert_or_assign(std::string(ai::kOwnApp), app);
        return ai::ConfigResult<void>();
    }));
    open_options("ai");
    // Each call fetches the draft again and returns a copy of the route, so every check sees the
    // state after the latest click. It dereferences the lookup unchecked, which relies on the
    // seeded route for this function being there.
    const auto translate = [&] { return *ai::app_draft(panel(), ai::kOwnApp).tasks.get("translate"); };
    reveal("options:ai.removeChoice:translate:1");
    // Ids end in the function and the choice's position counted from zero, so with two choices
    // translate:0 is the top row and translate:1 the bottom one.
    EXPECT_FALSE(widget("options:ai.up:translate:0")->enabled);
    EXPECT_TRUE(widget("options:ai.down:translate:0")->enabled);
    EXPECT_FALSE(widget("options:ai.down:translate:1")->enabled) << "the last choice cannot go lower";
    keep_screenshot(settle(), "options-ai-function-editor");

    // Moving the first choice down turns ai-1, ai-2 into ai-2, ai-1. The steps below depend on
    // this order: position 1 is now the desk profile, whose own model is desk-model, and position
    // 0 is the cloud one.
    click("options:ai.down:translate:0");
    ASSERT_EQ(translate().choices.size(), 2U);
    EXPECT_EQ(translate().choices[0].profileId, "ai-2");
    EXPECT_EQ(translate().choices[1].profileId, "ai-1");

    // An override is kept only while it differs from the profile's own model.
    replace_field("options:ai.choiceModelText:translate:1", "desk-model-large");
    EXPECT_EQ(translate().choices[1].model, std::string_view("desk-model-large"));
    replace_field("options:ai.choiceModelText:translate:1", "desk-model");
    EXPECT_FALSE(translate().choices[1].model.has_value()) << "the profile's own model is no override";

    // Keeping the function local flags the cloud choice and lists cloud profiles as not choosable.
    click("options:ai.allowCloud:translate");
    // The check box is the inverse of localOnly. The route was seeded with it ticked, so this
    // single click unticks it and makes the route local.
    EXPECT_TRUE(translate().localOnly);
    EXPECT_TRUE(drew(tr("Assignment needs review")));
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled) << "a local route naming a cloud profile";
    click("options:ai.choiceProfile:translate:1");
    // The number after the equals sign is the profile's place in the stored list, not in the
    // route: 0 is the desk profile and 1 the cloud one.
    EXPECT_TRUE(widget("options:ai.choiceProfile:translate:1=0")->enabled);
    EXPECT_FALSE(widget("options:ai.choiceProfile:translate:1=1")->enabled);
    EXPECT_TRUE(drew(tr(ai::panel_text::kCloudListedDisabled)));
    keep_screenshot(settle(), "options-ai-local-only-choices");
    click("options:ai.function:translate");  // away from the list, which closes it
    (void)settle();
    reveal("options:ai.removeChoice:translate:0");
    // After the move the cloud choice is at position 0. Removing it leaves only ai-1, which a
    // local route may name, so the warning goes and the assignments can be saved.
    click("options:ai.removeChoice:translate:0");
    ASSERT_EQ(translate().choices.size(), 1U);
    EXPECT_EQ(translate().choices[0].profileId, "ai-1");
    EXPECT_FALSE(drew(tr("Assignment needs review")));
    click("options:ai.saveAssignments");
    // Read from disk instead of from the draft, so the check covers what the save button wrote.
    auto saved = ai::load_ai_config(root());
    ASSERT_TRUE(saved);
    EXPECT_EQ(ai::resolve_task_route(*saved, ai::kOwnApp, "translate").size(), 1U);

    click("options:ai.closeFunction");
    // The button for adding an assignment serves as the sign that the editor is open: its widget
    // is found only while the editor is shown.
    EXPECT_FALSE(widget("options:ai.addAssignment")) << "the editor closed";
    click("options:ai.function:translate");
    EXPECT_TRUE(widget("options:ai.addAssignment"));
}

// Nothing is seeded here, so the draft starts without routes and any entry found later comes from
// a click in this test.
TEST_F(AiOptionsPage, TheAssignmentTableWritesBackOnlyWhatARowChanged)
{
    open_options("ai");
    const auto draft = [&] { return ai::app_draft(panel(), ai::kOwnApp); };
    // The rows are taken from the program's own function list, so a function added there is
    // checked too. The assertion comes first because the next line dereferences the widget.
    for (const ai::AiFunction& task : ai::ai_functions()) {
        ASSERT_TRUE(widget("options:ai.function:" + std::string(task.id))) << task.id;
        EXPECT_FALSE(widget("options:ai.allowCloud:" + std::string(task.id))->checked) << "local only by default";
    }
    EXPECT_TRUE(draft().tasks.empty()) << "drawing the table adds no route";
    EXPECT_FALSE(widget("options:ai.saveAssignments")->enabled);
    keep_screenshot(settle(), "options-ai-table");

    click("options:ai.allowCloud:grammar");
    ai::AppRoutes now = draft();
    const ai::TaskRoute* grammar = now.tasks.get("grammar");
    ASSERT_TRUE(grammar);
    // The first click creates the route with cloud use allowed but no choices, since the row
    // changed nothing else.
    EXPECT_FALSE(grammar->localOnly);
    EXPECT_TRUE(grammar->choices.empty());
    EXPECT_EQ(now.tasks.size(), 1U) << "the other rows are left alone";
    click("options:ai.allowCloud:grammar");
    // The pointer leads into the old copy of the draft, so it must be looked up again whenever
    // that copy is replaced.
    now = draft();
    grammar = now.tasks.get("grammar");
    ASSERT_TRUE(grammar) << "unticking keeps the route";
    EXPECT_TRUE(grammar->localOnly);

    click("options:ai.function:summarize");
    EXPECT_TRUE(widget("options:ai.function:summarize")->checked) << "the row chosen for new assignments";
    click("options:ai.instructions:summarize");
    type("Three sentences at most.");
    (void)settle();
    now = draft();
    // Instructions are kept in a map of their own beside the routes, so they are looked up there
    // and not in the tasks.
    const std::string* instructions = now.taskInstructions.get("summarize");
    ASSERT_TRUE(instructions);
    EXPECT_EQ(*instructions, "Three sentences at most.");
    EXPECT_TRUE(widget("options:ai.saveAssignments")->enabled);
}

TEST_F(AiOptionsPage, TheArabicPageMirrorsAndTranslates)
{
    open_options("language");
    click("options:language");
    const auto& languages = interface_languages();
    const auto arabic = std::find_if(languages.begin(), languages.end(), [](const auto& l) { return l.code == "ar"; });
    ASSERT_NE(arabic, languages.end());
    // Entries in the drop-down are numbered one higher than in the language vector: a language at
    // index 4 is picked with "=5".
    click("options:language=" + std::to_string(arabic - languages.begin() + 1));
    ASSERT_EQ(app->state.interface_language, "ar");
    open_options("ai");
    click("options:ai.add");
    (void)settle();
    keep_screenshot(settle(), "options-ai-ar");
    EXPECT_TRUE(drew(tr("Easy profile setup")));
    // The drawn text is compared with whatever the lookup returns, which would also match if that
    // were still English. This second check rules that out.
    EXPECT_NE(std::string(tr("Easy profile setup")), "Easy profile setup");
    open_section("options:ai.advanced");
    reveal("options:ai.refreshModels");
    keep_screenshot(settle(), "options-ai-ar-advanced");
    EXPECT_TRUE(drew(tr("Connection profiles")));
    EXPECT_NE(std::string(tr("Connection profiles")), "Connection profiles") << "the page is translated";
    // The list of pages at the right edge, the page's fields to its left.
    const auto nav = widget("options.nav:ai");
    const auto name = widget("options:ai.name");
    ASSERT_TRUE(nav && name);
    EXPECT_GT(nav->rect.min.x, name->rect.max.x);

    // The default-profile row and its hint read from the right too.
    click("options:ai.close");
    reveal("options:ai.clearDefault");
    keep_screenshot(settle(), "options-ai-ar-default-profile");
    EXPECT_TRUE(drew(tr_for_direction("Default profile for this app")));
    EXPECT_NE(std::string(tr("Clear default")), "Clear default");

    // The assignment table: the data policy's check box fits its column whole, and the drop-downs
    // above it have their arrows at the left, where a right-to-left box ends.
    reveal("options:ai.allowCloud:translate");
    keep_screenshot(settle(), "options-ai-ar-assignments");
    const auto policy = widget("options:ai.column:1"), check = widget("options:ai.allowCloud:translate");
    ASSERT_TRUE(policy && check);
    // Half a unit of slack absorbs rounding: a column from 100 to 200 accepts a box from 99.5 to
    // 200.5.
    EXPECT_GE(check->rect.min.x, policy->rect.min.x - 0.5f);
    EXPECT_LE(check->rect.max.x, policy->rect.max.x + 0.5f) << "the check box's words are cut by the next column";
    const auto chooser = widget("options:ai.routeApp"), arrow = widget("options:ai.routeApp.arrow");
    ASSERT_TRUE(chooser && arrow);
    EXPECT_NEAR(arrow->rect.min.x, chooser->rect.min.x, 0.5f) << "the arrow stands at the left";
    // A rectangle covering the whole drop-down would also start at its left edge, so the width is
    // checked as well.
    EXPECT_LT(arrow->rect.width(), chooser->rect.width() / 2);
}

}
}
