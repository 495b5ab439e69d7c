// The quick access toolbar on a virtual display: it shows the window's own list of commands in
// order, each button runs its command and is greyed while the command cannot run, the list comes
// back after a restart, and the customise menu and a button's own menu change it with real clicks.

#include "chrome_window_fixtures.h"

#include "engine/executor.h"
#include "ui/chrome/quick_access.h"
#include "ui/frame/app_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using QuickAccessToolbar = ChromeWindow;

bool bold_at_selection(AppState& state)
{
    auto format = engine::execute(state.session, "format.state", json::Value::object());
    const json::Value* bold = format ? format->get("bold") : nullptr;
    return bold && bold->is_bool() && bold->boolean();
}

// The toolbar's button ids as drawn, in the order they read (left to right, or right to left in
// the Arabic interface).
std::vector<std::string> drawn_buttons(const AppState& state, bool rtl = false)
{
    std::vector<WidgetRecord> buttons;
    for (const WidgetRecord& w : state.widgets) {
        if (w.id.starts_with("qat:"))
            buttons.push_back(w);
    }
    std::sort(buttons.begin(), buttons.end(), [&](const WidgetRecord& a, const WidgetRecord& b) {
        return rtl ? a.rect.min.x > b.rect.min.x : a.rect.min.x < b.rect.min.x;
    });
    std::vector<std::string> ids;
    for (const WidgetRecord& w : buttons)
        ids.push_back(w.id.substr(4));
    return ids;
}

TEST_F(QuickAccessToolbar, WithoutACustomisationItShowsNewSaveUndoRedoAndTheMenuButton)
{
    EXPECT_EQ(drawn_buttons(app->state), (std::vector<std::string>{"file.new", "file.save", "edit.undo", "edit.redo"}));
    const auto undo = widget("qat:edit.undo"), arrow = widget("qat_undo_list"), redo = widget("qat:edit.redo"),
               more = widget("qat_menu_button");
    ASSERT_TRUE(undo && arrow && redo && more);
    // The history arrow sits between Undo and Redo, the menu button last; with nothing done both
    // Undo and its arrow are greyed.
    EXPECT_LT(undo->rect.max.x, arrow->rect.min.x);
    EXPECT_LT(arrow->rect.max.x, redo->rect.min.x);
    EXPECT_LT(redo->rect.max.x, more->rect.min.x);
    EXPECT_FALSE(undo->enabled);
    EXPECT_FALSE(arrow->enabled);
    EXPECT_FALSE(redo->enabled);
    EXPECT_TRUE(widget("qat:file.save")->enabled);
}

TEST_F(QuickAccessToolbar, AnImportedListIsShownInOrderRunsGreysAndSurvivesARestart)
{
    const json::Value list = json::Value::array({"format.bold", "edit.undo", "table.deleteRow", "file.save"});
    run("ui.customizations.import",
        json::Value::object({{"data", json::Value::object({{"ribbon", json::Value::object({{"qat", list}})}})}}));
    (void)settle();
    const std::vector<std::string> expected{"file.new", "format.bold", "edit.undo", "table.deleteRow", "file.save"};
    ASSERT_EQ(drawn_buttons(app->state), expected);
    EXPECT_FALSE(widget("qat:edit.redo")) << "Redo is no longer on the list";
    // Outside a table its row command cannot run: the button is greyed and a click does nothing.
    EXPECT_FALSE(widget("qat:table.deleteRow")->enabled);
    EXPECT_TRUE(widget("qat:format.bold")->enabled);

    run("text.insert", json::Value::object({{"text", "Some text"}}));
    run("select.all");
    (void)settle();
    ASSERT_FALSE(bold_at_selection(app->state));
    click("qat:format.bold");
    EXPECT_TRUE(bold_at_selection(app->state)) << "the button runs its command";
    keep_screenshot(settle(), "quick-access-custom");
    const std::size_t steps = app->state.session.undo_stack.size();
    click("qat:table.deleteRow");
    EXPECT_EQ(app->state.session.undo_stack.size(), steps);

    restart();
    EXPECT_EQ(drawn_buttons(app->state), expected) << "the list is the window's and is kept";

    // In Arabic the row starts at the right edge and reads the same order from there.
    run("ui.language", json::Value::object({{"value", "ar"}}));
    (void)settle();
    const CapturedFrame frame = settle();
    EXPECT_EQ(drawn_buttons(app->state, true), expected);
    EXPECT_LT(widget("qat_menu_button")->rect.max.x, widget("qat:file.save")->rect.min.x);
    keep_screenshot(frame, "quick-access-custom-ar");
}

TEST_F(QuickAccessToolbar, TheCustomiseMenuSwitchesCommandsAndStaysOpen)
{
    click("qat_menu_button");
    ASSERT_TRUE(widget("qat_menu_row:file.print"));
    EXPECT_TRUE(drew("Customize Quick Access Toolbar"));
    // Every candidate the table has, in the menu's order.
    std::vector<std::string> rows;
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id.starts_with("qat_menu_row:"))
            rows.push_back(w.id.substr(13));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"file.new", "file.open", "file.save", "file.print", "edit.undo",
                                              "edit.redo", "edit.repeat", "review.spelling", "view.readMode",
                                              "insert.table"}));
    keep_screenshot(settle(), "quick-access-menu");

    click("qat_menu_row:file.print");
    ASSERT_TRUE(widget("qat_menu_row:file.open")) << "the menu stays open for the next switch";
    EXPECT_EQ(drawn_buttons(app->state),
              (std::vector<std::string>{"file.new", "file.save", "edit.undo", "edit.redo", "file.print"}));
    // New was only put in front; once on the list it stands at its place and not twice.
    click("qat_menu_row:file.new");
    EXPECT_EQ(drawn_buttons(app->state),
              (std::vector<std::string>{"file.save", "edit.undo", "edit.redo", "file.print", "file.new"}));
    click("qat_menu_row:file.print");
    click("qat_menu_row:edit.redo");
    EXPECT_EQ(drawn_buttons(app->state), (std::vector<std::string>{"file.save", "edit.undo", "file.new"}));
    EXPECT_EQ(quick_access_buttons(app->state), (std::vector<std::string>{"file.save", "edit.undo", "file.new"}));

    click("qat_menu_more");
    EXPECT_FALSE(widget("qat_menu_row:file.open")) << "More Commands… closes the menu";
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, "customizeRibbon");
    EXPECT_EQ(*app->state.dialog->form.get("page"), json::Value("quickAccess"));
}

TEST_F(QuickAccessToolbar, AButtonsOwnMenuTakesItOffTheToolbar)
{
    const auto save = widget("qat:file.save");
    ASSERT_TRUE(save);
    control("ui.click", json::Value::object({{"x", (save->rect.min.x + save->rect.max.x) / 2},
                                             {"y", (save->rect.min.y + save->rect.max.y) / 2},
                                             {"button", "right"}}));
    (void)settle();
    ASSERT_TRUE(widget("qat_item_remove:file.save"));
    EXPECT_TRUE(drew("Remove from Quick Access Toolbar"));
    keep_screenshot(settle(), "quick-access-item-menu");
    click("qat_item_remove:file.save");
    EXPECT_FALSE(widget("qat:file.save"));
    EXPECT_FALSE(widget("qat_item_remove:file.save")) << "the menu closes";
    EXPECT_EQ(drawn_buttons(app->state), (std::vector<std::string>{"file.new", "edit.undo", "edit.redo"}));
}

TEST_F(QuickAccessToolbar, ARibbonButtonsMenuPutsItsCommandOnTheToolbar)
{
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    const auto italic = widget("format.italic");
    ASSERT_TRUE(italic);
    control("ui.click", json::Value::object({{"x", (italic->rect.min.x + italic->rect.max.x) / 2},
                                             {"y", (italic->rect.min.y + italic->rect.max.y) / 2},
                                             {"button", "right"}}));
    (void)settle();
    ASSERT_TRUE(widget("qat_item_add:format.italic"));
    EXPECT_TRUE(drew("Add to Quick Access Toolbar"));
    EXPECT_TRUE(drew("Customize Quick Access Toolbar\u2026"));
    keep_screenshot(settle(), "quick-access-ribbon-menu");
    click("qat_item_add:format.italic");
    EXPECT_EQ(drawn_buttons(app->state),
              (std::vector<std::string>{"file.new", "file.save", "edit.undo", "edit.redo", "format.italic"}));
    restart();
    EXPECT_TRUE(widget("qat:format.italic"));
}

}
}
