/*
 * Checks the commands that the interface handles or adjusts before the engine sees them. Most
 * calls go through dispatch_command, as a caller would make them, and are judged by the returned
 * JSON together with the AppState they leave behind. Direct calls to intercept_interface_command
 * show when a command is left for the engine. The Developer tab tests also depend on order,
 * because each step starts from the visibility the step before it left.
 */
#include "ui/shell/interface_interception.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/shell/control_dispatch.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

TEST(InterfaceInterception, ShareOpensTheFileTabOnItsSharePage)
{
    AppState state{engine::session_new(doc::new_document())};
    const TabResult shared = dispatch_command(state, "file.share", json::Value::object());
    ASSERT_TRUE(shared) << shared.error();
    EXPECT_EQ(shared->to_compact(), R"({"backstage":true,"page":"share"})");
    EXPECT_TRUE(state.backstage);
    // The page is kept apart from the backstage flag, in the interface's kept values, so both have
    // to be set for the share page to show.
    const json::Value* page = state.ui.kept.get("backstagePage");
    ASSERT_TRUE(page && page->is_string());
    EXPECT_EQ(page->str(), "share");
}

TEST(InterfaceInterception, EditHeaderGoesIntoTheHeaderOnceAndThenStays)
{
    AppState state{engine::session_new(doc::new_document())};
    // The undo depth serves as the measure of whether a command ran on the document.
    const std::size_t depth = state.session.undo_stack.size();
    const TabResult first = dispatch_command(state, "headerFooter.editHeader", json::Value::object());
    ASSERT_TRUE(first) << first.error();
    EXPECT_TRUE(state.session.selection.focus.story.is_part()) << "the caret went into the header";
    const std::size_t after_first = state.session.undo_stack.size();
    // Going into the header may or may not add an undo step, so the first call is only required
    // not to remove one. The exact comparison is kept for the second call.
    EXPECT_GE(after_first, depth);
    const TabResult second = dispatch_command(state, "headerFooter.editHeader", json::Value::object());
    ASSERT_TRUE(second) << second.error();
    EXPECT_EQ(second->to_compact(), R"({"editingHeader":true})");
    EXPECT_EQ(state.session.undo_stack.size(), after_first) << "nothing ran the second time";
}

TEST(InterfaceInterception, RibbonKeysAreRenamedForTheEngineAndOthersGoOnUnchanged)
{
    AppState state{engine::session_new(doc::new_document())};
    // A false answer means the interceptor did not take the call over and it goes on to the
    // engine. That holds for parameters already in the engine's words, for parameters that are not
    // an object and for unrelated commands.
    EXPECT_FALSE(intercept_interface_command(state, "tools.customizeRibbon", json::Value::object({{"hide", "Developer"}})))
        << "the engine's own names need nothing";
    EXPECT_FALSE(intercept_interface_command(state, "tools.customizeRibbon", json::Value("x")));
    EXPECT_FALSE(intercept_interface_command(state, "edit.undo", json::Value::object()));

    const TabResult hidden = dispatch_command(state, "tools.customizeRibbon", json::Value::object({{"hideTab", "Developer"}}));
    ASSERT_TRUE(hidden) << hidden.error();
    bool found = false;
    // The condition looks up tabs on each pass, so a result without that member skips the loop and
    // fails at the found check, which prints the whole result.
    for (std::size_t i = 0; hidden->get("tabs") && i < hidden->get("tabs")->as_array()->size(); ++i) {
        const json::Value* tab = hidden->get("tabs")->at(i);
        if (tab->get("name")->str() == "Developer") {
            found = true;
            // A missing hidden member is compared as the word absent, so the check fails with a
            // readable value instead of following a null pointer.
            EXPECT_EQ(tab->get("hidden") ? tab->get("hidden")->to_compact() : "absent", "true");
        }
    }
    EXPECT_TRUE(found) << hidden->to_compact();
    const TabResult shown = dispatch_command(state, "tools.customizeRibbon", json::Value::object({{"showTab", "Developer"}}));
    ASSERT_TRUE(shown) << shown.error();
    EXPECT_EQ(shown->to_compact().find(R"("name":"Developer","hidden":true)"), std::string::npos) << shown->to_compact();
}

}
}

namespace calvera::ui {
namespace {

TEST(InterfaceInterception, TheDeveloperTabBelongsToTheDocumentItWasShownFor)
{
    AppState state{engine::session_new(doc::new_document())};
    // A failed call is recorded as a test failure and gives back a default JSON value, so the
    // steps after it still run.
    const auto customize = [&](json::Value params) {
        const TabResult result = dispatch_command(state, "tools.customizeRibbon", std::move(params));
        EXPECT_TRUE(result) << result.error();
        return result ? *result : json::Value();
    };
    // Other tests share the process and its generations; start from a hidden tab.
    (void)customize(json::Value::object({{"hide", "Developer"}}));
    EXPECT_FALSE(developer_tab_shown(state));

    const json::Value shown = customize(json::Value::object({{"showTab", "Developer"}}));
    EXPECT_TRUE(developer_tab_shown(state));
    EXPECT_EQ(shown.to_compact().find(R"("name":"Developer","hidden":true)"), std::string::npos)
        << "the engine ran with show: " << shown.to_compact();

    // A document installed afterwards starts with the tab hidden, and showing it again with the
    // engine's own key needs no renaming.
    engine::replace_document(state.session, doc::new_document());
    EXPECT_FALSE(developer_tab_shown(state));
    // The interceptor returns false here and yet the tab is shown afterwards: it notes the
    // Developer tab's visibility even when it leaves the command to the engine. Skipping it for
    // calls that need no renaming would lose that.
    EXPECT_FALSE(intercept_interface_command(state, "tools.customizeRibbon", json::Value::object({{"show", "Developer"}})));
    EXPECT_TRUE(developer_tab_shown(state));

    // A reset hides it; a call that hides and shows at once ends shown.
    (void)customize(json::Value::object({{"reset", true}}));
    EXPECT_FALSE(developer_tab_shown(state));
    (void)customize(json::Value::object({{"hideTab", "Developer"}, {"show", "Developer"}}));
    // Both keys name the same tab in one call, one in the interface's words and one in the
    // engine's, and showing wins.
    EXPECT_TRUE(developer_tab_shown(state));
    // Another tab's name changes nothing here.
    (void)customize(json::Value::object({{"hideTab", "Review"}}));
    EXPECT_TRUE(developer_tab_shown(state));
}

}
}
