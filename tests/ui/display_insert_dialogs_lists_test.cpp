// The multilevel list and Insert Icons dialogs in the window's own frames: each defines or inserts as
// one undo step.

#include "display_insert_dialogs_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace insert_dialogs_window_fixtures;

TEST_F(InsertDialogsInWindow, MultilevelListDialogDefinesTheLevelsAsOneStep)
{
    start_with("First");
    click("para.multilevel/arrow");
    click("menu:list.define:Define New Multilevel List\u2026");
    ASSERT_EQ(open_dialog(), "defineList") << "the Multilevel List menu opens the dialog";
    keep_screenshot("multilevel");
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    auto state = engine::execute(app->state.session, "format.state", json::Value::object());

    const std::size_t before = undo_depth();
    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    ASSERT_EQ(open_dialog(), "defineList");
    const auto level = [&](std::size_t i, std::string_view key) {
        const json::Value* levels = form("levels");
        const json::Value* l = levels ? levels->at(i) : nullptr;
        const json::Value* v = l ? l->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    };
    EXPECT_FALSE(widget("dialog:mll.include")) << "level 1 has no levels above";
    click("dialog:mll.style");
    click("dialog:mll.style.upperRoman");
    EXPECT_EQ(level(0, "format"), "\"upperRoman\"");
    retype("dialog:mll.text", "(%1)");
    EXPECT_EQ(level(0, "text"), "\"(%1)\"");
    click("dialog:mll.bold");
    EXPECT_EQ(level(0, "bold"), "true");
    click("dialog:mll.align.center");
    EXPECT_EQ(level(0, "align"), "\"center\"");
    click("dialog:mll.follow");
    click("dialog:mll.follow.space");
    EXPECT_EQ(level(0, "follow"), "\"space\"");
    // Typed start values are whole numbers held to 0 .. 32767; anything else is refused on OK
    // with the message, and the last good value stays.
    const auto message = [&] {
        const json::Value* m = app->state.dialog ? app->state.dialog->memory.get("message") : nullptr;
        return m && m->is_string() ? std::string(m->str()) : std::string();
    };
    for (const auto& [typed, start, refused] : std::initializer_list<std::tuple<std::string_view, std::string_view, bool>>{
             {"-5", "0", false}, {"99999", "32767", false}, {"1e9", "32767", true}, {"abc", "32767", true}, {"7", "7", false}}) {
        SCOPED_TRACE(typed);
        retype("dialog:mll.start", typed);
        EXPECT_EQ(level(0, "start"), start);
        if (refused) {
            key("Enter");
            ASSERT_EQ(open_dialog(), "defineList");
            EXPECT_EQ(message(), "The start value must be a whole number from 0 to 32767.");
        }
    }
    EXPECT_EQ(message(), "") << "mended, the message goes";
    click_alone("dialog:mll.level.2");
    EXPECT_EQ(form("level")->u64(), 1U);
    click("dialog:mll.link");
    click("dialog:mll.link.Heading2");
    EXPECT_EQ(level(1, "style"), "\"Heading2\"");
    click("dialog:mll.restart");
    EXPECT_EQ(level(1, "restart"), "false");
    click("dialog:mll.include");
    click("dialog:mll.include.1");
    EXPECT_NE(level(1, "text").find("%1"), std::string::npos);
    // A font name the list would cut is refused with the message.
    retype("dialog:mll.font", std::string(10000, 'f'));
    key("Enter");
    ASSERT_EQ(open_dialog(), "defineList");
    EXPECT_EQ(app->state.dialog->memory.get("message")->str(), "The font name is too long.");
    keep_screenshot("multilevel-refused");
    retype("dialog:mll.font", "Amiri");
    keep_screenshot("multilevel-edited");
    key("Enter");
    ASSERT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "OK is one undo step";
    auto defined = engine::execute(app->state.session, "list.get", json::Value::object());
    ASSERT_TRUE(defined) << defined.error().message();
    const json::Value* first = defined->get("levels")->at(0);
    EXPECT_EQ(first->get("format")->str(), "upperRoman");
    EXPECT_EQ(first->get("text")->str(), "(%1)");
    EXPECT_EQ(first->get("start")->u64(), 7U);
    EXPECT_TRUE(first->get("bold")->boolean());
    EXPECT_EQ(first->get("align")->str(), "center");
    EXPECT_EQ(first->get("follow")->str(), "space");
    EXPECT_EQ(defined->get("levels")->at(1)->get("font")->str(), "Amiri");
    EXPECT_EQ(defined->get("levels")->at(1)->get("style")->str(), "Heading2");
    EXPECT_EQ(defined->get("levels")->at(1)->get("restartAfter")->to_compact(), "0") << "restart unticked: never";

    // Opened again, it reads the caret's list; Cancel changes nothing.
    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    EXPECT_EQ(level(0, "format"), "\"upperRoman\"");
    click("dialog:mll.italic");
    key("Escape");
    EXPECT_FALSE(engine::execute(app->state.session, "list.get", json::Value::object())->get("levels")->at(0)->get("italic")->boolean());
    EXPECT_EQ(undo_depth(), before + 1);

    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    run("caret.docStart");
    key("Enter");
    ASSERT_EQ(open_dialog(), "defineList") << "the caret moved behind the dialog";
    EXPECT_EQ(app->state.dialog->memory.get("message")->str(), "The document or selection changed. Reopen this form.");
    EXPECT_EQ(undo_depth(), before + 1);
    key("Escape");

    run("ui.dialog", json::Value::object({{"name", "defineList"}}));
    arabic(true);
    keep_screenshot("multilevel-ar");
    const std::optional<WidgetRecord> picker = widget("dialog:mll.level.1");
    const std::optional<WidgetRecord> preview = widget("dialog:mll.preview");
    ASSERT_TRUE(picker && preview);
    EXPECT_GT(picker->rect.min.x, preview->rect.min.x) << "the level picker stands at the right";
    key("Escape");
    arabic(false);
    (void)state;
}


TEST_F(InsertDialogsInWindow, IconsDialogSearchesFiltersAndInsertsTheChosenIconAsOneStep)
{
    start_with("ab");
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    click("insert.icon");
    ASSERT_EQ(open_dialog(), "icons") << "the ribbon's Icons opens the dialog";
    const std::size_t before = undo_depth();
    const std::optional<WidgetRecord> results = widget("dialog:ic.results");
    const std::optional<WidgetRecord> query = widget("dialog:ic.query");
    const std::optional<WidgetRecord> cell = widget("dialog:ic.cell.arrow-right");
    ASSERT_TRUE(results && query && cell);
    EXPECT_NEAR(results->rect.max.x - results->rect.min.x, 560, 1);
    EXPECT_NEAR(results->rect.max.y - results->rect.min.y, 300, 1);
    EXPECT_NEAR(query->rect.max.x - query->rect.min.x, 560, 1);
    EXPECT_NEAR(cell->rect.max.x - cell->rect.min.x, 56, 1);
    EXPECT_NEAR(widget("dialog:ic.cell.arrow-left")->rect.min.x - cell->rect.max.x, 6, 1) << "6 px between cells";

    // Typing goes to the search without a click first.
    type("ARROW");
    EXPECT_EQ(form("query")->str(), "ARROW");
    for (std::string_view id : {"arrow-right", "arrow-left", "arrow-up", "arrow-down", "refresh", "swap"})
        EXPECT_TRUE(widget("dialog:ic.cell." + std::string(id))) << id;
    EXPECT_FALSE(widget("dialog:ic.cell.mail")) << "only the Arrows category's six";
    type(" up");
    EXPECT_TRUE(widget("dialog:ic.cell.arrow-up"));
    EXPECT_FALSE(widget("dialog:ic.cell.arrow-down")) << "both words must match";
    click("dialog:ic.cell.arrow-up");
    EXPECT_EQ(form("selected")->str(), "arrow-up");
    click("dialog:ic.category.Weather");
    EXPECT_EQ(form("category")->str(), "Weather");
    EXPECT_TRUE(widget("dialog:ic.category.Weather")->checked);
    EXPECT_FALSE(widget("dialog:ic.category.All")->checked);
    EXPECT_TRUE(widget("dialog:ic.empty")) << "no weather icon is an arrow: the message shows instead";
    EXPECT_EQ(form("selected")->str(), "arrow-up") << "a selection the filter hides stays";
    keep_screenshot("icons-none");

    // Emptied, the search lists the category's seven.
    key("KeyA", true);
    key("Backspace");
    EXPECT_EQ(form("query")->str(), "");
    EXPECT_TRUE(widget("dialog:ic.cell.snowflake"));
    EXPECT_FALSE(widget("dialog:ic.cell.mail"));
    click("dialog:ic.cell.snowflake");
    EXPECT_TRUE(widget("dialog:ic.cell.snowflake")->checked);
    keep_screenshot("icons");
    click("dialog:ic.category.All");
    EXPECT_EQ(form("category")->str(), "");
    EXPECT_TRUE(widget("dialog:ic.cell.mail"));
    key("Escape");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before) << "Escape inserts nothing";

    // By name; Insert with nothing chosen does nothing; a double click inserts that icon at once.
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    ASSERT_EQ(open_dialog(), "icons");
    click("dialog:ic.ok");
    EXPECT_EQ(open_dialog(), "icons");
    // Cells far apart, so the two clicks are never one double click. A cell scrolled out of the
    // results is not reported, so it cannot be clicked where it would be.
    EXPECT_FALSE(widget("dialog:ic.cell.heart"));
    click("dialog:ic.cell.mail");
    EXPECT_EQ(form("selected")->str(), "mail");
    click("dialog:ic.cell.calendar", 2);
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1) << "the icon is one undo step";

    // Cancel leaves the document alone; Insert inserts the selection.
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    click("dialog:ic.cell.sun");
    click("dialog:ic.cancel");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 1);
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    click("dialog:ic.cell.sun");
    click("dialog:ic.ok");
    EXPECT_EQ(open_dialog(), "(none)");
    EXPECT_EQ(undo_depth(), before + 2);

    // In Arabic the rows read from the right: "All" first, the first icon at the right.
    arabic(true);
    run("ui.dialog", json::Value::object({{"name", "icons"}}));
    ASSERT_EQ(open_dialog(), "icons");
    keep_screenshot("icons-ar");
    const std::optional<WidgetRecord> all = widget("dialog:ic.category.All");
    const std::optional<WidgetRecord> arrows = widget("dialog:ic.category.Arrows");
    const std::optional<WidgetRecord> first = widget("dialog:ic.cell.arrow-right");
    const std::optional<WidgetRecord> second = widget("dialog:ic.cell.arrow-left");
    ASSERT_TRUE(all && arrows && first && second);
    EXPECT_GT(all->rect.min.x, arrows->rect.min.x);
    EXPECT_GT(first->rect.min.x, second->rect.min.x);
    EXPECT_GT(widget("dialog:ic.cancel")->rect.min.x, 0);
    EXPECT_LT(widget("dialog:ic.cancel")->rect.min.x, widget("dialog:ic.ok")->rect.min.x) << "Insert at the right";
    key("Escape");
    arabic(false);
}

}
}
