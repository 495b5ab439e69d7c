// The selection pane hiding, showing and renaming objects, the properties pane and the SmartArt text
// pane in a real window, and the Arabic interface mirroring them.

#include "display_panes_objects_fixtures.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace panes_objects_fixtures;

TEST_F(ObjectPanes, TheSelectionPaneHidesShowsAndRenamesTheObjects)
{
    two_paragraphs_and_a_shape();
    // Going to the end and opening a paragraph there gives the ellipse a paragraph of its own, so
    // the two objects have different paths.
    run("caret.docEnd");
    run("text.newParagraph");
    run("insert.shape", json::Value::object({{"kind", "ellipse"}, {"width", 60}, {"height", 60}}));
    // Takes the caret away from the new ellipse so that no object is selected. The check after the
    // first eye click and the one on the greyed "Rename" button both need this.
    run("caret.docStart");
    run("arrange.selectionPane");
    (void)settle();
    // The rows are numbered as in this list, the rectangle 0 and the ellipse 1. The positions can
    // be kept for the whole test because hiding and renaming change no text.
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
    // The ellipse is hidden already, so this changes only the rectangle. After it nothing visible
    // is left, which is why the button goes grey.
    click("selection.hideAll");
    EXPECT_TRUE(placement_at(rectangle).hidden);
    EXPECT_FALSE(widget("selection.hideAll")->enabled);
    click("selection.showAll");
    EXPECT_FALSE(placement_at(rectangle).hidden || placement_at(ellipse).hidden);
    // One undo must hide both objects again; with a step for each object, one of them would stay
    // visible.
    run("edit.undo");
    EXPECT_TRUE(placement_at(rectangle).hidden && placement_at(ellipse).hidden) << "Show All was one step";
    // Only the rectangle is shown again. The ellipse stays hidden, so the screenshot below has a
    // row of each kind.
    click("selection.eye:0");
    EXPECT_FALSE(placement_at(rectangle).hidden);

    // "Rename" edits the selected row in place: Enter keeps the name, Escape drops what was typed.
    EXPECT_FALSE(widget("selection.rename")->enabled) << "greyed until an object is selected";
    click("selection.item:0");
    click("selection.rename");
    ASSERT_TRUE(widget("selection.name"));
    // The field is not cleared first, so the exact name expected below shows that typing replaces
    // whatever the field opened with.
    type("Logo");
    key("Enter");
    EXPECT_EQ(placement_at(rectangle).name.view(), "Logo");
    EXPECT_FALSE(widget("selection.name"));
    EXPECT_TRUE(drew("Logo"));
    keep_screenshot(settle(), "panes-selection-hidden-renamed");
    // The row is still selected after Enter, so "Rename" can be clicked again without selecting it
    // anew.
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
    // In the mirrored window the pane is docked at the left edge.
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    EXPECT_GT(forward->rect.min.x, backward->rect.max.x) << "the buttons run from the right";
}

TEST(PaneCommandDefaults, GiveTheParametersOfTheTableAndAnEmptyObjectOtherwise)
{
    EXPECT_EQ(pane_command_defaults("shape.outline"), parse(R"({"color": "333333", "width": 1.0})"));
    EXPECT_EQ(pane_command_defaults("para.lineSpacing"), parse(R"({"multiple": 1.15})"));
    EXPECT_EQ(pane_command_defaults("arrange.position"), parse(R"({"x": 72.0, "y": 72.0})"));
    EXPECT_EQ(pane_command_defaults("para.alignLeft"), json::Value::object());
    // Casts each number from 0 up, so OutlineOrEquation has to stay the last enumerator and the
    // values must have no gaps. A context added after it would not be tested here.
    for (int c = 0; c <= static_cast<int>(PropertiesContext::OutlineOrEquation); ++c)
        EXPECT_FALSE(properties_sections(static_cast<PropertiesContext>(c)).empty());
}

TEST_F(ObjectPanes, ThePropertiesPaneFollowsTheSelection)
{
    using C = PropertiesContext;
    // The context is asked of the session directly, with no pane open. Each step builds on the one
    // before, so their order matters.
    EXPECT_EQ(properties_context(session()), C::Doc) << "one empty paragraph";
    run("text.insert", json::Value::object({{"text", "Plain words."}}));
    EXPECT_EQ(properties_context(session()), C::Para);
    run("para.rtl");
    EXPECT_EQ(properties_context(session()), C::ArabicPara);
    // Back to left to right, so that the steps after this do not run on an Arabic paragraph.
    run("para.ltr");
    run("text.newParagraph");
    run("insert.table", json::Value::object({{"rows", 2}, {"cols", 2}}));
    EXPECT_EQ(properties_context(session()), C::InTable);
    // Leaves the table first; otherwise the shape would be inserted in a cell.
    run("caret.docStart");
    run("insert.shape", json::Value::object({{"kind", "rectangle"}, {"width", 80}, {"height", 40}}));
    EXPECT_EQ(properties_context(session()), C::Shape);
    // Takes the selection off the shape, so that the outline view decides the last context.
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
    // The buttons fill the grid row by row: left and centre share the first row, and right starts
    // the next one below.
    EXPECT_LT(left->rect.max.x, centre->rect.min.x) << "two columns, the first at the left";
    EXPECT_FLOAT_EQ(left->rect.min.y, centre->rect.min.y);
    EXPECT_GT(right->rect.min.y, left->rect.max.y);
    keep_screenshot(settle(), "panes-properties");
    click("props.cmd:0:para.alignCenter");
    const doc::Paragraph* paragraph = doc::paragraph_at(session().document, doc::StoryRef::body(), {0});
    ASSERT_TRUE(paragraph);
    // Read back from the document, so the click must have run the command on the paragraph with
    // the caret.
    EXPECT_EQ(paragraph->props().align, doc::ParaAlign::Center);

    // The pane is not opened again after this, so finding it below shows that its open state was
    // kept.
    restart();
    run("text.insert", json::Value::object({{"text", "\u0643\u0644\u0645\u0627\u062a"}}));
    run("ui.language", json::Value::object({{"value", "ar"}}));
    // The direction buttons checked below are on the Arabic paragraph's card, so the paragraph has
    // to run right to left first.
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
    // Closing must also clear the stored state, not only take the pane off the screen.
    EXPECT_FALSE(properties_pane_open(app->state));
}

TEST(SmartArtItems, EditsAndRemovalsKeepTheOutline)
{
    // The outline is a flat list in which the level gives the depth: A1 is under A, A2 under A1,
    // and B starts a new branch.
    const std::vector<doc::SmartArtItem> items = {{"A", 0}, {"A1", 1}, {"A2", 2}, {"B", 0}};
    // The whole list is returned, not just the change, so the other texts and all levels must come
    // through unaltered.
    EXPECT_EQ(smart_art_items_edited(items, 1, "Changed"),
              parse(R"({"items": [{"text": "A", "level": 0}, {"text": "Changed", "level": 1},
                                  {"text": "A2", "level": 2}, {"text": "B", "level": 0}]})"));
    // Removing A takes one off each level of its subtree: A1 goes from 1 to 0 and A2 from 2 to 1.
    // B lies outside the subtree and keeps 0.
    EXPECT_EQ(smart_art_items_removed(items, 0),
              parse(R"({"items": [{"text": "A1", "level": 0}, {"text": "A2", "level": 1}, {"text": "B", "level": 0}]})"))
        << "the subtree moves up a level";
    EXPECT_EQ(smart_art_items_removed(items, 9), smart_art_items_edited(items, 9, "")) << "beyond the list: unchanged";
    // A subtree ends at the first later item that is no deeper than its root. From A and from A2
    // that is B, at index 3. Nothing follows B, so the result there is the size of the list, 4,
    // while an index past the list gives 0.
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
    // The pane works on the selected graphic, and later lines dereference this result, so the test
    // stops here without one.
    ASSERT_TRUE(selected_smart_art_spec(session())) << "the new graphic is selected";
    run("smartArt.textPane", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:smart_art_pane"));
    EXPECT_TRUE(drew("One line per item. Enter adds an item."));
    const auto one = widget("smartart.item:0"), under = widget("smartart.item:1");
    ASSERT_TRUE(one && under && widget("smartart.item:2"));
    EXPECT_GT(under->rect.min.x, one->rect.min.x) << "a deeper item is indented";
    EXPECT_FALSE(widget("smartart.remove")->enabled) << "no current item yet";

    // Taken after the insertion and the opening of the pane, so the difference below counts the
    // typing alone.
    const std::size_t depth = session().undo_stack.size();
    click("smartart.item:0");
    // Two separate calls, so a single undo step can come only from joining edits that follow each
    // other in the same line.
    type("!");
    type("?");
    EXPECT_EQ(selected_smart_art_spec(session())->items.at(0).text, "One!?");
    EXPECT_EQ(session().undo_stack.size(), depth + 1) << "a run of typing is one undo step";
    keep_screenshot(settle(), "panes-smartart");

    // Enter opens a line below the item's subtree, with the keyboard in it.
    key("Enter");
    (void)settle();
    // "Under one" at index 1 belongs to "One", so the new line goes in at index 2 with the level
    // of "One", and "Two" moves on to index 3.
    ASSERT_EQ(selected_smart_art_spec(session())->items.size(), 4u);
    EXPECT_EQ(selected_smart_art_spec(session())->items.at(2).level, 0u);
    ASSERT_TRUE(widget("smartart.item:2"));
    EXPECT_TRUE(widget("smartart.item:2")->checked) << "the new line has the keyboard";

    // The keyboard is in the new line, and the button removes the current item, so "One" has to be
    // made current first.
    click("smartart.item:0");
    click("smartart.remove");
    const auto& items = selected_smart_art_spec(session())->items;
    // Left are "Under one", the empty line and "Two". "Under one" has lost its parent and goes
    // from level 1 to 0.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items.at(0).text, "Under one");
    EXPECT_EQ(items.at(0).level, 0u);

    click("pane:smart_art_pane.close");
    // Both are checked: the session's flag, which the command set to true above, and the pane on
    // the screen.
    EXPECT_FALSE(session().smart_art_text_pane);
    EXPECT_FALSE(widget("pane:smart_art_pane"));
}

TEST_F(ObjectPanes, InTheArabicInterfaceTheTextPaneMirrors)
{
    // No items are given, since only the places of the pane and its buttons are checked.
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
