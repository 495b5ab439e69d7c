// The panes about the document's objects in a real window: the accessibility pane's findings, a
// click going to one and its fix button acting, the check kept while the document stays as it is;
// the alt text pane writing a description when its field lets go of the keyboard, the decorative
// box, a table's title and description; the selection pane listing the objects, selecting one and
// putting it in front of the text or behind it; the properties pane's cards following the selection
// and its buttons running their commands; the SmartArt Text Pane editing the outline; each mirrored
// in the Arabic interface.

#include "chrome_window_fixtures.h"

#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "ui/frame/app_state.h"
#include "ui/panes/accessibility_pane.h"
#include "ui/panes/alt_text_pane.h"
#include "ui/panes/pane_memory.h"
#include "ui/panes/properties_pane.h"
#include "ui/panes/selection_pane.h"
#include "ui/panes/smart_art_pane.h"
#include "ui/ribbon/contextual_tabs.h"

#include <gtest/gtest.h>

#include <string>

namespace calvera::ui {
namespace {

json::Value parse(std::string_view text) { return *json::parse(text); }

TEST(AccessibilityClick, GoesToThePlaceFirstThenRunsTheAction)
{
    const json::Value range = parse(R"({"anchor": {"block": 1}, "focus": {"block": 1, "off": 3}})");
    const json::Value pos = parse(R"({"block": 2, "off": 0})");
    struct Case {
        const char* name;
        const char* issue;
        bool action;
        std::vector<PaneCommand> expected;
    };
    const Case cases[] = {
        {"select wins over pos",
         R"({"issue": "x", "select": {"anchor": {"block": 1}, "focus": {"block": 1, "off": 3}}, "pos": {"block": 2, "off": 0},
             "action": {"label": "Fix", "command": "object.altText", "params": {"decorative": true}}})",
         true,
         {{"select.range", range}, {"object.altText", parse(R"({"decorative": true})")}}},
        {"a click on the text runs no action",
         R"({"issue": "x", "pos": {"block": 2, "off": 0}, "action": {"label": "Fix", "command": "a.b"}})", false,
         {{"caret.set", json::Value::object({{"pos", pos}})}}},
        {"an action without params gets an empty object",
         R"({"issue": "x", "pos": {"block": 2, "off": 0}, "action": {"label": "Fix", "command": "a.b"}})", true,
         {{"caret.set", json::Value::object({{"pos", pos}})}, {"a.b", json::Value::object()}}},
        {"members of the wrong type count as absent",
         R"({"issue": "x", "select": "here", "pos": 3, "action": {"label": "Fix", "command": 7}})", true, {}},
        {"a finding without a place still runs its action",
         R"({"issue": "Document has no title", "action": {"command": "file.properties", "params": {"title": "T"}}})", true,
         {{"file.properties", parse(R"({"title": "T"})")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessibility_click_commands(parse(c.issue), c.action), c.expected);
    }
    EXPECT_TRUE(accessibility_click_commands(json::Value("not an object"), true).empty());
}

class ObjectPanes : public ChromeWindow {
protected:
    engine::Session& session() { return app->state.session; }

    void two_paragraphs_and_a_shape()
    {
        run("text.insert", json::Value::object({{"text", "Text before the shapes."}}));
        run("text.newParagraph");
        run("insert.shape", json::Value::object({{"kind", "rectangle"}, {"width", 80}, {"height", 40}}));
    }

    const doc::Float& placement_at(const doc::Pos& pos)
    {
        const doc::Paragraph* paragraph = doc::paragraph_at(session().document, pos.story, pos.path);
        const doc::InlineObject* object = paragraph ? doc::object_at(*paragraph, pos.off) : nullptr;
        EXPECT_TRUE(object);
        return *engine::placement_of(*object);
    }

    // A click on the pane's empty lower part: a field there lets go of the keyboard and nothing
    // else changes.
    void click_pane_blank(std::string_view pane)
    {
        const auto w = widget(pane);
        ASSERT_TRUE(w);
        control("ui.click", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2}, {"y", w->rect.max.y - 30}}));
        (void)settle();
    }
};

TEST_F(ObjectPanes, CheckAccessibilityOpensThePaneAndItsFixActs)
{
    two_paragraphs_and_a_shape();
    const doc::Pos shape = engine::selection_pane_objects(session()).at(0).pos;
    run("caret.docStart");
    (void)settle();
    // The ribbon's "Check Accessibility" runs the checker and shows the pane.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    click("tab:Review");
    click("file.accessibility");
    ASSERT_TRUE(session().view.accessibilityPane);
    (void)settle();
    const auto pane = widget("pane:accessibility_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x);
    EXPECT_FLOAT_EQ(pane->rect.width(), 280);
    EXPECT_TRUE(drew("Missing alternative text"));
    EXPECT_TRUE(drew("Document has no title"));
    keep_screenshot(settle(), "panes-accessibility");

    // Frames without a change keep the findings.
    const std::uint64_t runs = pane_memory(app->state).accessibility.runs;
    (void)settle();
    (void)settle();
    EXPECT_EQ(pane_memory(app->state).accessibility.runs, runs);

    // The finding goes to its object: it is selected.
    ASSERT_TRUE(widget("a11y.issue:0"));
    click("a11y.issue:0");
    EXPECT_EQ(engine::selected_inline_object(session()), shape);
    EXPECT_TRUE(app->state.canvas.has_focus) << "typing goes on in the document";
    // No action button for the title finding, which has none.
    EXPECT_FALSE(widget("a11y.action:1"));
    ASSERT_TRUE(widget("a11y.action:0"));
    click("a11y.action:0");
    EXPECT_TRUE(placement_at(shape).alt.decorative);
    (void)settle();
    EXPECT_FALSE(drew("Missing alternative text")) << "the fixed finding leaves the list";
    EXPECT_GT(pane_memory(app->state).accessibility.runs, runs);

    run("file.properties", json::Value::object({{"title", "A title"}}));
    (void)settle();
    EXPECT_TRUE(drew("No accessibility issues found."));
    click("pane:accessibility_pane.close");
    EXPECT_FALSE(session().view.accessibilityPane);
}

TEST_F(ObjectPanes, InTheArabicInterfaceTheAccessibilityPaneMirrors)
{
    two_paragraphs_and_a_shape();
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("file.accessibility");
    (void)settle();
    keep_screenshot(settle(), "panes-accessibility-arabic");
    const auto pane = widget("pane:accessibility_pane");
    const auto issue = widget("a11y.issue:0"), action = widget("a11y.action:0");
    ASSERT_TRUE(pane && issue && action);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    EXPECT_GT(action->rect.max.x, issue->rect.max.x - 10) << "the button at the right edge";
    EXPECT_TRUE(drew("\u0648\u0636\u0639 \u0639\u0644\u0627\u0645\u0629 \u0643\u0639\u0646\u0635\u0631 \u0632\u062e\u0631\u0641\u064a"));
}

TEST_F(ObjectPanes, TheAltTextPaneWritesWhenItsFieldLetsGo)
{
    run("view.altTextPane", json::Value::object({{"value", true}}));
    (void)settle();
    EXPECT_TRUE(drew("Select a picture, shape, chart or table to describe it."));
    two_paragraphs_and_a_shape();
    const doc::Pos shape = engine::selection_pane_objects(session()).at(0).pos;
    (void)settle();
    ASSERT_TRUE(widget("alt.object") && widget("alt.decorative"));
    EXPECT_TRUE(widget("alt.object")->enabled);

    click("alt.object");
    type("A red box");
    EXPECT_EQ(placement_at(shape).alt.text, "") << "nothing is written while the field has the keyboard";
    keep_screenshot(settle(), "panes-alt-text");
    click_pane_blank("pane:alt_text_pane");
    EXPECT_EQ(placement_at(shape).alt.text, "A red box");

    // An edit that ends where it began sends nothing.
    const std::uint64_t revision = session().revision;
    click("alt.object");
    type("!");
    key("Backspace");
    click_pane_blank("pane:alt_text_pane");
    EXPECT_EQ(session().revision, revision);

    click("alt.decorative");
    EXPECT_TRUE(placement_at(shape).alt.decorative);
    EXPECT_FALSE(widget("alt.object")->enabled) << "a decorative object needs no description";
    click("alt.decorative");
    EXPECT_FALSE(placement_at(shape).alt.decorative);
    EXPECT_TRUE(widget("alt.object")->enabled);
}

TEST_F(ObjectPanes, WithTheCaretInATableThePaneEditsItsTitleAndDescription)
{
    run("insert.table", json::Value::object({{"rows", 2}, {"cols", 2}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("view.altTextPane", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_GE(session().selection.focus.path.size(), 4u) << "the caret in a cell";
    const doc::BlockPath table_path(session().selection.focus.path.begin(), session().selection.focus.path.end() - 3);
    ASSERT_TRUE(widget("alt.tableTitle") && widget("alt.tableText"));
    EXPECT_FLOAT_EQ(widget("pane:alt_text_pane")->rect.min.x, 0);
    const std::string title = "\u0627\u0644\u0623\u0633\u0639\u0627\u0631";  // the prices
    click("alt.tableTitle");
    type(title);
    click("alt.tableText");
    type("Prices by year");
    click_pane_blank("pane:alt_text_pane");
    keep_screenshot(settle(), "panes-alt-text-table-arabic");
    const doc::Table* table = doc::block_at(session().document, doc::StoryRef::body(), table_path)->table();
    ASSERT_TRUE(table);
    EXPECT_EQ(*table->props.caption, title);
    EXPECT_EQ(*table->props.description, "Prices by year");
    // Without the keyboard a field shows its text shaped, through the text layer: the toolkit's
    // own field has no Arabic letters.
    EXPECT_TRUE(drew(title)) << "the title is not drawn shaped";
    const auto field = widget("alt.tableTitle");
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->checked) << "the field let go of the keyboard";
}

TEST_F(ObjectPanes, TheSelectionPaneListsSelectsAndLayersTheObjects)
{
    two_paragraphs_and_a_shape();
    run("caret.docEnd");
    run("text.newParagraph");
    run("insert.shape", json::Value::object({{"kind", "ellipse"}, {"width", 60}, {"height", 60}}));
    run("caret.docStart");
    // The menu's "Selection Pane" opens the pane and still answers the list.
    const json::Value listed = run("arrange.selectionPane");
    ASSERT_TRUE(listed.is_array());
    EXPECT_EQ(listed.as_array()->size(), 2u);
    (void)settle();
    ASSERT_TRUE(widget("pane:selection_pane"));
    ASSERT_TRUE(widget("selection.item:0") && widget("selection.item:1"));
    EXPECT_LT(widget("selection.item:0")->rect.max.y, widget("selection.item:1")->rect.min.y + 1);
    EXPECT_TRUE(drew("Rectangle 1"));
    EXPECT_TRUE(drew("Ellipse 2"));
    EXPECT_FALSE(widget("selection.forward")->enabled) << "greyed until an object is selected";

    click("selection.item:1");
    const doc::Pos ellipse = engine::selection_pane_objects(session()).at(1).pos;
    EXPECT_EQ(engine::selected_inline_object(session()), ellipse);
    EXPECT_TRUE(widget("selection.item:1")->checked);
    EXPECT_TRUE(widget("selection.forward")->enabled);
    keep_screenshot(settle(), "panes-selection");
    click("selection.backward");
    EXPECT_EQ(placement_at(ellipse).wrap, doc::WrapKind::BehindText);
    click("selection.forward");
    EXPECT_EQ(placement_at(ellipse).wrap, doc::WrapKind::InFrontOfText);

    click("pane:selection_pane.close");
    EXPECT_FALSE(selection_pane_open(app->state));
    EXPECT_FALSE(widget("pane:selection_pane"));
}

TEST_F(ObjectPanes, TheSelectionPaneHidesShowsAndRenamesTheObjects)
{
    two_paragraphs_and_a_shape();
    run("caret.docEnd");
    run("text.newParagraph");
    run("insert.shape", json::Value::object({{"kind", "ellipse"}, {"width", 60}, {"height", 60}}));
    run("caret.docStart");
    run("arrange.selectionPane");
    (void)settle();
    const doc::Pos rectangle = engine::selection_pane_objects(session()).at(0).pos;
    const doc::Pos ellipse = engine::selection_pane_objects(session()).at(1).pos;
    ASSERT_TRUE(widget("selection.showAll") && widget("selection.hideAll") && widget("selection.eye:1"));
    EXPECT_FALSE(widget("selection.showAll")->enabled) << "nothing is hidden yet";
    EXPECT_TRUE(widget("selection.eye:1")->checked) << "an open eye";
    const auto row = widget("selection.item:1");
    EXPECT_GT(widget("selection.eye:1")->rect.min.x, row->rect.min.x + row->rect.width() / 2) << "at the end edge";

    // The eye hides the object without selecting it.
    click("selection.eye:1");
    EXPECT_TRUE(placement_at(ellipse).hidden);
    EXPECT_FALSE(engine::selected_inline_object(session()));
    EXPECT_FALSE(widget("selection.eye:1")->checked);
    EXPECT_TRUE(widget("selection.showAll")->enabled);
    click("selection.hideAll");
    EXPECT_TRUE(placement_at(rectangle).hidden);
    EXPECT_FALSE(widget("selection.hideAll")->enabled);
    click("selection.showAll");
    EXPECT_FALSE(placement_at(rectangle).hidden || placement_at(ellipse).hidden);
    run("edit.undo");
    EXPECT_TRUE(placement_at(rectangle).hidden && placement_at(ellipse).hidden) << "Show All was one step";
    click("selection.eye:0");
    EXPECT_FALSE(placement_at(rectangle).hidden);

    // "Rename" edits the selected row in place: Enter keeps the name, Escape drops what was typed.
    EXPECT_FALSE(widget("selection.rename")->enabled) << "greyed until an object is selected";
    click("selection.item:0");
    click("selection.rename");
    ASSERT_TRUE(widget("selection.name"));
    type("Logo");
    key("Enter");
    EXPECT_EQ(placement_at(rectangle).name.view(), "Logo");
    EXPECT_FALSE(widget("selection.name"));
    EXPECT_TRUE(drew("Logo"));
    keep_screenshot(settle(), "panes-selection-hidden-renamed");
    click("selection.rename");
    type("Nope");
    key("Escape");
    (void)settle();
    EXPECT_EQ(placement_at(rectangle).name.view(), "Logo");
    EXPECT_FALSE(widget("selection.name"));
}

TEST_F(ObjectPanes, InTheArabicInterfaceTheSelectionPaneMirrors)
{
    two_paragraphs_and_a_shape();
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("arrange.selectionPane");
    (void)settle();
    keep_screenshot(settle(), "panes-selection-arabic");
    const auto pane = widget("pane:selection_pane");
    const auto forward = widget("selection.forward"), backward = widget("selection.backward");
    ASSERT_TRUE(pane && forward && backward);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    EXPECT_GT(forward->rect.min.x, backward->rect.max.x) << "the buttons run from the right";
}

TEST(PaneCommandDefaults, GiveTheParametersOfTheTableAndAnEmptyObjectOtherwise)
{
    EXPECT_EQ(pane_command_defaults("shape.outline"), parse(R"({"color": "333333", "width": 1.0})"));
    EXPECT_EQ(pane_command_defaults("para.lineSpacing"), parse(R"({"multiple": 1.15})"));
    EXPECT_EQ(pane_command_defaults("arrange.position"), parse(R"({"x": 72.0, "y": 72.0})"));
    EXPECT_EQ(pane_command_defaults("para.alignLeft"), json::Value::object());
    for (int c = 0; c <= static_cast<int>(PropertiesContext::OutlineOrEquation); ++c)
        EXPECT_FALSE(properties_sections(static_cast<PropertiesContext>(c)).empty());
}

TEST_F(ObjectPanes, ThePropertiesPaneFollowsTheSelection)
{
    using C = PropertiesContext;
    EXPECT_EQ(properties_context(session()), C::Doc) << "one empty paragraph";
    run("text.insert", json::Value::object({{"text", "Plain words."}}));
    EXPECT_EQ(properties_context(session()), C::Para);
    run("para.rtl");
    EXPECT_EQ(properties_context(session()), C::ArabicPara);
    run("para.ltr");
    run("text.newParagraph");
    run("insert.table", json::Value::object({{"rows", 2}, {"cols", 2}}));
    EXPECT_EQ(properties_context(session()), C::InTable);
    run("caret.docStart");
    run("insert.shape", json::Value::object({{"kind", "rectangle"}, {"width", 80}, {"height", 40}}));
    EXPECT_EQ(properties_context(session()), C::Shape);
    run("caret.docStart");
    run("view.outline");
    EXPECT_EQ(properties_context(session()), C::OutlineOrEquation);
}

TEST_F(ObjectPanes, ThePropertiesPaneRunsItsButtonsAndStaysOpenAfterARestart)
{
    run("text.insert", json::Value::object({{"text", "Words to align."}}));
    // The interface command that the i'rab picker and the control channel use.
    run("ui.propertiesPane");
    (void)settle();
    const auto pane = widget("pane:properties_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x);
    EXPECT_FLOAT_EQ(pane->rect.width(), 230);
    EXPECT_TRUE(drew("Paragraph"));
    EXPECT_TRUE(drew("Style"));
    const auto left = widget("props.cmd:0:para.alignLeft"), centre = widget("props.cmd:0:para.alignCenter");
    const auto right = widget("props.cmd:0:para.alignRight");
    ASSERT_TRUE(left && centre && right && widget("props.cmd:1:format.clear"));
    EXPECT_LT(left->rect.max.x, centre->rect.min.x) << "two columns, the first at the left";
    EXPECT_FLOAT_EQ(left->rect.min.y, centre->rect.min.y);
    EXPECT_GT(right->rect.min.y, left->rect.max.y);
    keep_screenshot(settle(), "panes-properties");
    click("props.cmd:0:para.alignCenter");
    const doc::Paragraph* paragraph = doc::paragraph_at(session().document, doc::StoryRef::body(), {0});
    ASSERT_TRUE(paragraph);
    EXPECT_EQ(paragraph->props().align, doc::ParaAlign::Center);

    restart();
    run("text.insert", json::Value::object({{"text", "\u0643\u0644\u0645\u0627\u062a"}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("para.rtl");
    (void)settle();
    ASSERT_TRUE(widget("pane:properties_pane")) << "the pane comes back open";
    EXPECT_FLOAT_EQ(widget("pane:properties_pane")->rect.min.x, 0);
    const auto rtl = widget("props.cmd:0:para.rtl"), ltr = widget("props.cmd:0:para.ltr");
    ASSERT_TRUE(rtl && ltr) << "the Arabic paragraph's card";
    EXPECT_GT(rtl->rect.min.x, ltr->rect.max.x) << "the first column at the right";
    keep_screenshot(settle(), "panes-properties-arabic");
    click("pane:properties_pane.close");
    EXPECT_FALSE(widget("pane:properties_pane"));
    EXPECT_FALSE(properties_pane_open(app->state));
}

TEST(SmartArtItems, EditsAndRemovalsKeepTheOutline)
{
    const std::vector<doc::SmartArtItem> items = {{"A", 0}, {"A1", 1}, {"A2", 2}, {"B", 0}};
    EXPECT_EQ(smart_art_items_edited(items, 1, "Changed"),
              parse(R"({"items": [{"text": "A", "level": 0}, {"text": "Changed", "level": 1},
                                  {"text": "A2", "level": 2}, {"text": "B", "level": 0}]})"));
    EXPECT_EQ(smart_art_items_removed(items, 0),
              parse(R"({"items": [{"text": "A1", "level": 0}, {"text": "A2", "level": 1}, {"text": "B", "level": 0}]})"))
        << "the subtree moves up a level";
    EXPECT_EQ(smart_art_items_removed(items, 9), smart_art_items_edited(items, 9, "")) << "beyond the list: unchanged";
    EXPECT_EQ(smart_art_item_after_subtree(items, 0), 3u);
    EXPECT_EQ(smart_art_item_after_subtree(items, 2), 3u);
    EXPECT_EQ(smart_art_item_after_subtree(items, 3), 4u);
    EXPECT_EQ(smart_art_item_after_subtree(items, 7), 0u);
}

TEST_F(ObjectPanes, TheTextPaneEditsTheSmartArtOutline)
{
    run("insert.smartArt", json::Value::object({{"layout", "basicList"},
                                                {"items", parse(R"([{"text": "One"}, {"text": "Under one", "level": 1},
                                                                   {"text": "Two"}])")}}));
    ASSERT_TRUE(selected_smart_art_spec(session())) << "the new graphic is selected";
    run("smartArt.textPane", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:smart_art_pane"));
    EXPECT_TRUE(drew("One line per item. Enter adds an item."));
    const auto one = widget("smartart.item:0"), under = widget("smartart.item:1");
    ASSERT_TRUE(one && under && widget("smartart.item:2"));
    EXPECT_GT(under->rect.min.x, one->rect.min.x) << "a deeper item is indented";
    EXPECT_FALSE(widget("smartart.remove")->enabled) << "no current item yet";

    const std::size_t depth = session().undo_stack.size();
    click("smartart.item:0");
    type("!");
    type("?");
    EXPECT_EQ(selected_smart_art_spec(session())->items.at(0).text, "One!?");
    EXPECT_EQ(session().undo_stack.size(), depth + 1) << "a run of typing is one undo step";
    keep_screenshot(settle(), "panes-smartart");

    // Enter opens a line below the item's subtree, with the keyboard in it.
    key("Enter");
    (void)settle();
    ASSERT_EQ(selected_smart_art_spec(session())->items.size(), 4u);
    EXPECT_EQ(selected_smart_art_spec(session())->items.at(2).level, 0u);
    ASSERT_TRUE(widget("smartart.item:2"));
    EXPECT_TRUE(widget("smartart.item:2")->checked) << "the new line has the keyboard";

    click("smartart.item:0");
    click("smartart.remove");
    const auto& items = selected_smart_art_spec(session())->items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.at(0).text, "Under one");
    EXPECT_EQ(items.at(0).level, 0u);

    click("pane:smart_art_pane.close");
    EXPECT_FALSE(session().smart_art_text_pane);
    EXPECT_FALSE(widget("pane:smart_art_pane"));
}

TEST_F(ObjectPanes, InTheArabicInterfaceTheTextPaneMirrors)
{
    run("insert.smartArt", json::Value::object({{"layout", "process"}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("smartArt.textPane", json::Value::object({{"value", true}}));
    (void)settle();
    keep_screenshot(settle(), "panes-smartart-arabic");
    const auto pane = widget("pane:smart_art_pane"), add = widget("smartart.add"), promote = widget("smartart.promote");
    ASSERT_TRUE(pane && add && promote);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    EXPECT_GT(add->rect.min.x, promote->rect.max.x) << "the buttons run from the right";
}

}
}
