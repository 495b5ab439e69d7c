// The panes about the document's objects in a real window: the accessibility pane's findings, a click
// going to one and its fix button acting, the check kept while the document stays as it is; the alt
// text pane writing a description when its field lets go of the keyboard, the decorative box, a
// table's title and description; the selection pane listing the objects, selecting one and putting it
// in front of the text or behind it; the properties pane's cards following the selection and its
// buttons running their commands; the SmartArt Text Pane editing the outline; each mirrored in the
// Arabic interface.

#include "display_panes_objects_fixtures.h"
#include "ui/canvas/canvas.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace panes_objects_fixtures;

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
    EXPECT_TRUE(app->state.canvas->has_focus) << "typing goes on in the document";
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

}
}
