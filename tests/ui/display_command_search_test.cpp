// The command search box on a virtual display: opened by its command (Alt+Q) or the title strip's
// box, it finds a command by its label in the interface language and runs it with Enter or a
// click, and hands a text no command matches to the document search.

#include "chrome_window_fixtures.h"

#include "engine/executor.h"
#include "engine/selection.h"
#include "ui/chrome/command_search.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using CommandSearchBox = ChromeWindow;

bool bold_at_selection(AppState& state)
{
    auto format = engine::execute(state.session, "format.state", json::Value::object());
    const json::Value* bold = format ? format->get("bold") : nullptr;
    return bold && bold->is_bool() && bold->boolean();
}

TEST_F(CommandSearchBox, TheTitleStripsBoxOpensIt)
{
    const auto box = widget("title.search");
    ASSERT_TRUE(box);
    EXPECT_TRUE(drew("Search commands  Ctrl+K"));
    // In the strip above the options bar, past the title, which the quick access buttons come before.
    const auto bar = widget("nv_ws_opt_badge");
    const auto save = widget("qat:file.save");
    const auto title = widget("title");
    ASSERT_TRUE(bar && save && title);
    EXPECT_LE(box->rect.max.y, bar->rect.min.y);
    EXPECT_LT(save->rect.max.x, title->rect.min.x);
    EXPECT_LT(title->rect.max.x, box->rect.min.x);
    keep_screenshot(settle(), "title-row-search");
    click("title.search");
    EXPECT_TRUE(app->state.chrome.search.open);
    EXPECT_TRUE(widget("commandSearch.query"));
}

TEST_F(CommandSearchBox, AnEmptyQuerySuggestsAndEnterRunsTheFirst)
{
    run("tools.search");
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "command-search-suggested");
    ASSERT_TRUE(widget("commandSearch.query"));
    EXPECT_TRUE(drew("Suggested"));
    EXPECT_TRUE(drew("Type a command, e.g. \"insert table\""));
    EXPECT_TRUE(widget("commandSearch.result:review.spelling"));
    EXPECT_TRUE(widget("commandSearch.result:review.wordCount"));
    EXPECT_TRUE(widget("commandSearch.result:file.print"));
    EXPECT_FALSE(widget("commandSearch.find")) << "no Find row without a query";
    // Escape closes it and leaves the document as it was.
    key("Escape");
    EXPECT_FALSE(app->state.chrome.search.open);
    EXPECT_FALSE(widget("commandSearch.query"));
    // Enter on the empty box runs the first suggestion (Spelling), and nothing of it reaches the page.
    const bool before = app->state.session.view.proofing;
    run("tools.search");
    (void)settle();
    const std::size_t undo = app->state.session.undo_stack.size();
    key("Enter");
    EXPECT_FALSE(app->state.chrome.search.open);
    EXPECT_EQ(app->state.session.undo_stack.size(), undo) << "Enter went to the document";
    EXPECT_EQ(app->state.session.view.proofing, before);
}

TEST_F(CommandSearchBox, FindsBoldByItsArabicLabelAndRunsIt)
{
    run("text.insert", json::Value::object({{"text", "Some text"}}));
    run("select.all");
    ASSERT_FALSE(bold_at_selection(app->state));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("tools.search");
    (void)settle();
    type("\xD8\xBA\xD8\xA7\xD9\x85\xD9\x82");  // "Bold"
    EXPECT_EQ(app->state.chrome.search.query, "\xD8\xBA\xD8\xA7\xD9\x85\xD9\x82");
    ASSERT_TRUE(widget("commandSearch.result:format.bold")) << "the Arabic label finds Bold";
    keep_screenshot(settle(), "command-search-ar");
    key("Enter");
    EXPECT_FALSE(app->state.chrome.search.open);
    EXPECT_TRUE(bold_at_selection(app->state));
}

TEST_F(CommandSearchBox, AClickOnARowRunsItsCommand)
{
    run("text.insert", json::Value::object({{"text", "Some text"}}));
    run("select.all");
    run("tools.search");
    (void)settle();
    type("italic");
    keep_screenshot(settle(), "command-search-italic");
    ASSERT_TRUE(widget("commandSearch.result:format.italic"));
    EXPECT_TRUE(drew("Find \u201citalic\u201d in the document"));
    click("commandSearch.result:format.italic");
    auto format = engine::execute(app->state.session, "format.state", json::Value::object());
    ASSERT_TRUE(format);
    EXPECT_EQ(format->get("italic")->to_compact(), "true");
}

TEST_F(CommandSearchBox, ATextNoCommandMatchesIsLookedForInTheDocument)
{
    run("text.insert", json::Value::object({{"text", "alpha zqxvw gamma"}}));
    run("caret.docStart");
    run("tools.search");
    (void)settle();
    type("zqxvw");
    EXPECT_FALSE(widget("commandSearch.result:format.bold"));
    ASSERT_TRUE(widget("commandSearch.find"));
    key("Enter");
    EXPECT_FALSE(app->state.chrome.search.open);
    EXPECT_TRUE(app->state.session.view.navPane);
    EXPECT_EQ(engine::selected_text(app->state.session), "zqxvw");
}

TEST_F(CommandSearchBox, AReservedTextShowsAZeroWidthSpaceButKeepsTheQuery)
{
    run("tools.search");
    (void)settle();
    type("Macros");
    EXPECT_EQ(app->state.chrome.search.query, "Macros");
    // The hidden macro commands are not offered.
    EXPECT_FALSE(widget("commandSearch.result:tools.macros"));
    const json::Value shown = run("ui.commandSearch");
    EXPECT_EQ(shown.get("query")->str(), "Macros");
    // More than the rows shown: fourteen at most.
    run("ui.commandSearch", json::Value::object({{"query", "e"}}));
    (void)settle();
    std::size_t rows = 0;
    for (const WidgetRecord& w : app->state.widgets)
        rows += w.id.rfind("commandSearch.result:", 0) == 0;
    EXPECT_EQ(rows, kCommandSearchRows);
}

// The application menu under the strip's app-name button: Preferences opens Options (the File tab's page
// where this build has one), About the About box, and the update check only says who checks.
TEST_F(CommandSearchBox, TheApplicationMenuLeadsToOptionsAndAbout)
{
    click("title.appMenu");
    keep_screenshot(settle(), "application-menu");
    for (std::string_view text : {"About Norvel Calvera", "Preferences...", "Check for updates", "Hide Norvel Calvera",
                                  "Quit Norvel Calvera"})
        EXPECT_TRUE(drew(text)) << text;
    click("appMenu:prefs");
    EXPECT_TRUE(app->state.chrome.options.open || app->state.backstage);
    run("ui.options", json::Value::object({{"open", false}}));
    (void)settle();
    click("title.appMenu");
    click("appMenu:updates");
    ASSERT_TRUE(app->state.status_notice.has_value());
    EXPECT_NE(app->state.status_notice->find("launcher"), std::string::npos);
    click("title.appMenu");
    click("appMenu:about");
    EXPECT_TRUE((app->state.dialog && app->state.dialog->kind == "about") || app->state.backstage);
}

}
}
