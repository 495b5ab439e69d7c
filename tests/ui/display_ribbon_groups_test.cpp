// The ribbon's groups in the window's own frames: the Home tab as it comes out at 1440 px, its
// menus and the forms the row takes when the window narrows, clicked at the rectangles the frame
// reports.

#include "display_fixtures.h"

#include "doc/story.h"
#include "engine/executor.h"
#include "engine/ribbon_model.h"
#include "ui/chrome/keytips.h"
#include "test_paths.h"
#include "ui/i18n/i18n.h"
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>


namespace calvera::ui {
namespace {

using namespace display_fixtures;

class RibbonGroups : public RibbonInProcess {
protected:
    void click(std::string_view id)
    {
        const std::optional<WidgetRecord> w = widget(id);
        ASSERT_TRUE(w) << "no widget " << id;
        control("ui.click", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                                 {"y", (w->rect.min.y + w->rect.max.y) / 2}}));
        (void)settle();
    }

    void resize(int width)
    {
        control("ui.resize", json::Value::object({{"width", width}, {"height", 800}}));
        for (int i = 0; i < 20; ++i)
            (void)settle();
    }

    std::string format_value(std::string_view key)
    {
        auto state = engine::execute(app->state.session, "format.state", json::Value::object());
        const json::Value* v = state ? state->get(key) : nullptr;
        return v ? v->to_compact() : std::string("(none)");
    }

    // Kept beside the test binary's output, so that a reader can look at how the ribbon came out.
    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", name);
    }
};

TEST_F(RibbonGroups, HomeTabAtFullWidth)
{
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "home-1440");
    float previous = 0;
    for (std::string_view key : {"Clipboard", "Font", "Paragraph", "Tashkeel", "Styles", "Editing", "Editor"}) {
        const auto group = widget("group:" + std::string(key));
        ASSERT_TRUE(group) << key;
        EXPECT_GT(group->rect.min.x, previous) << key;
        previous = group->rect.max.x;
    }
    EXPECT_LE(previous, 1440 - kRibbonMarginX);
    EXPECT_FALSE(widget("nv_ribbon_more"));
    for (std::string_view id : {"edit.paste", "edit.cut", "edit.copy", "edit.formatPainter", "format.bold",
                                "style_tile:Normal", "edit.find", "select.all", "review.spelling",
                                "launcher:Font"})
        EXPECT_TRUE(widget(id)) << id;
}

TEST_F(RibbonGroups, ADropdownOpensItsMenuAndAChoiceRuns)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    click("select.all");
    const auto entry = widget("menu:select.all:Select All");
    ASSERT_TRUE(entry) << "the Select menu is open";
    click("menu:select.all:Select All");
    EXPECT_FALSE(widget("menu:select.all:Select All")) << "the menu closed";
    EXPECT_NE(app->state.session.selection.anchor, app->state.session.selection.focus);

    // The font colour's arrow offers colours; a choice colours the selection.
    click("format.color/arrow");
    ASSERT_TRUE(widget("menu:format.color:C00000"));
    click("menu:format.color:C00000");
    EXPECT_EQ(format_value("color"), "\"C00000\"");
    EXPECT_EQ(app->state.last_font_colour, "C00000") << "the main part applies it next";

    // The rows' menu buttons open theirs too: Change Case turns the selection upper case.
    click("format.changeCase");
    const std::string upper = "menu:format.changeCase:" + std::string(tr("UPPERCASE"));
    ASSERT_TRUE(widget(upper));
    click(upper);
    const doc::Pos& caret = app->state.session.selection.focus;
    const doc::Paragraph* paragraph = doc::paragraph_at(app->state.session.document, caret.story, caret.path);
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->text(), "HELLO WORLD");
}

TEST_F(RibbonGroups, NarrowWindowCollapsesGroupsAndTheirPopupsRun)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    resize(760);
    keep_screenshot(settle(), "home-760");
    // Font is collapsed at this width: one button, whose popup holds the group's items.
    ASSERT_TRUE(widget("group:Font"));
    EXPECT_FALSE(widget("format.bold"));
    EXPECT_FALSE(widget("nv_ribbon_more")) << "at 760 px the Home groups fit in narrower forms";
    click("group:Font");
    ASSERT_TRUE(widget("format.bold")) << "the popup shows the Font group's items";
    EXPECT_GT(widget("format.bold")->rect.min.y, widget("group:Font")->rect.max.y - 1);
    click("format.bold");
    EXPECT_TRUE(bold_at_selection());
    EXPECT_FALSE(widget("format.bold")) << "running an item closes the popup";
}

TEST_F(RibbonGroups, LauncherAsksForItsDialog)
{
    app->state.session.interface_requests.clear();
    (void)settle();
    click("launcher:Font");
    // The launcher's command asks for the dialog; the dialog host takes the request and opens it.
    ASSERT_TRUE(app->state.dialog);
    EXPECT_EQ(app->state.dialog->kind, "font");
    EXPECT_TRUE(app->state.session.interface_requests.empty());
}

// The Arabic interface mirrors the row: each group's box is the English one reflected about the
// window's middle, as far as the translated captions leave the widths alike.
TEST_F(RibbonGroups, ArabicInterfaceMirrorsTheGroups)
{
    (void)settle();
    const auto ltr_font = widget("group:Font"), ltr_styles = widget("group:Styles"), ltr_editor = widget("group:Editor");
    ASSERT_TRUE(ltr_font && ltr_styles && ltr_editor);
    app->state.interface_language = "ar";
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "home-1440-ar");
    const auto font = widget("group:Font"), styles = widget("group:Styles"), editor = widget("group:Editor");
    ASSERT_TRUE(font && styles && editor);
    EXPECT_GT(font->rect.min.x, styles->rect.max.x);
    EXPECT_GT(styles->rect.min.x, editor->rect.max.x);
    // Font follows Clipboard from the leading edge: its trailing side mirrors the English one
    // within the difference the two Clipboard captions make.
    EXPECT_NEAR(font->rect.max.x, 1440 - ltr_font->rect.min.x, 40);
    EXPECT_NEAR(font->rect.width(), ltr_font->rect.width(), 1);
    // A large item's label and a cell's icon sit at the mirrored side of their boxes.
    const auto cut = widget("edit.cut"), paste = widget("edit.paste");
    ASSERT_TRUE(cut && paste);
    EXPECT_LT(cut->rect.max.x, paste->rect.min.x);
    click("edit.paste");
    const auto entry = widget("menu:edit.paste:" + std::string(tr("Paste")));
    ASSERT_TRUE(entry);
    EXPECT_LE(entry->rect.max.x, paste->rect.max.x + 1) << "the menu opens from the right edge of its button";
}


TEST_F(RibbonGroups, TableTabsComeAndGoWithTheCaret)
{
    (void)settle();
    EXPECT_FALSE(widget("tab:Table Design"));
    ASSERT_TRUE(engine::execute(app->state.session, "insert.table",
                                json::Value::object({{"rows", 2}, {"cols", 2}})));
    ASSERT_TRUE(engine::execute(app->state.session, "caret.docStart", json::Value::object()));
    (void)settle();
    ASSERT_GE(app->state.session.selection.focus.path.size(), 4u) << "the caret is in the first cell";
    ASSERT_TRUE(widget("tab:Table Design"));
    ASSERT_TRUE(widget("tab:Table Layout"));
    EXPECT_GT(widget("tab:Table Design")->rect.min.x, widget("tab:Help")->rect.max.x);
    click("tab:Table Layout");
    EXPECT_EQ(app->state.ribbon_tab, "Table Layout");

    ASSERT_TRUE(engine::execute(app->state.session, "caret.docEnd", json::Value::object()));
    (void)settle();
    EXPECT_LT(app->state.session.selection.focus.path.size(), 4u);
    EXPECT_FALSE(widget("tab:Table Design"));
    EXPECT_FALSE(widget("tab:Table Layout"));
    EXPECT_EQ(app->state.ribbon_tab, "Home") << "the selected tab went with the table";
}

// Every step by keyboard alone: Alt shows the tabs' tips, a letter opens a tab and shows its
// items' tips, the next letters run an item or open its menu, and Escape walks back.
TEST_F(RibbonGroups, KeyTipsReachTabsAndItems)
{
    (void)settle();
    control("ui.key", json::Value::object({{"key", "alt"}}));
    (void)settle();
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
    ASSERT_TRUE(widget("keytip:H"));
    ASSERT_TRUE(widget("keytip:N"));
    control("ui.key", json::Value::object({{"key", "KeyN"}}));
    (void)settle();
    EXPECT_EQ(app->state.ribbon_tab, "Insert");
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Commands);
    control("ui.key", json::Value::object({{"key", "escape"}}));
    (void)settle();
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Tabs);
    control("ui.key", json::Value::object({{"key", "KeyG"}}));
    (void)settle();
    ASSERT_EQ(app->state.ribbon_tab, "Design");

    // The tip of "Page Color", typed letter by letter, opens its menu; a choice there runs.
    const std::vector<KeyTipTarget> targets = keytip_targets("Design");
    const std::vector<std::string> tips = keytips_letters(*app->state.session.commands, targets);
    std::string tip;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i].command == "design.pageColor")
            tip = tips[i];
    }
    ASSERT_FALSE(tip.empty());
    ASSERT_TRUE(widget("keytip:" + tip));
    keep_screenshot(settle(), "keytips-design");
    for (char c : tip)
        control("ui.key", json::Value::object({{"key", "Key" + std::string(1, c)}}));
    (void)settle();
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Off);
    ASSERT_TRUE(widget("menu:design.pageColor:" + std::string(tr("No Color")))) << "the menu opened";

    // Typed letters never reach the document while the mode is on.
    control("ui.key", json::Value::object({{"key", "escape"}}));
    (void)settle();
    control("ui.focus");
    (void)settle();
    const std::uint64_t revision = app->state.session.revision;
    control("ui.key", json::Value::object({{"key", "alt"}}));
    control("ui.key", json::Value::object({{"key", "KeyQ"}}));
    control("ui.key", json::Value::object({{"key", "escape"}}));
    (void)settle();
    EXPECT_EQ(app->state.keytips.phase, KeyTipPhase::Off);
    EXPECT_EQ(app->state.session.revision, revision);
}

// The saved arrangement decides the strip and adds the user's groups: a hidden tab is gone, the
// user's tab shows its own group alone, and a built-in tab shows the user's group after its own.
TEST_F(RibbonGroups, SavedArrangementShapesTheStripAndAddsGroups)
{
    const engine::CommandTable& table = *app->state.session.commands;
    engine::RibbonCustomization record;
    ASSERT_TRUE(engine::set_tab_hidden(record, "Draw", true));
    ASSERT_TRUE(engine::new_custom_tab(record, "Mine", std::nullopt));
    ASSERT_TRUE(engine::add_group_command(record, table, "Mine", "New Group", "format.bold", std::nullopt));
    ASSERT_TRUE(engine::new_custom_group(record, "Home", "Extra"));
    ASSERT_TRUE(engine::add_group_command(record, table, "Home", "Extra", "format.italic", std::nullopt));
    app->state.ui.kept.set("ribbon", engine::ribbon_customization_to_json(record));
    (void)settle();
    EXPECT_FALSE(widget("tab:Draw"));
    ASSERT_TRUE(widget("tab:Mine"));
    EXPECT_GT(widget("tab:Mine")->rect.min.x, widget("tab:Help")->rect.max.x);
    ASSERT_TRUE(widget("group:Extra"));
    EXPECT_GT(widget("group:Extra")->rect.min.x, widget("group:Editor")->rect.max.x);

    click("tab:Mine");
    EXPECT_EQ(app->state.ribbon_tab, "Mine");
    ASSERT_TRUE(widget("group:New Group"));
    EXPECT_FALSE(widget("group:Clipboard"));
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hi"}}));
    (void)settle();
    ASSERT_TRUE(engine::execute(app->state.session, "select.all", json::Value::object()));
    click("format.bold");
    EXPECT_TRUE(bold_at_selection());
}

}
}
