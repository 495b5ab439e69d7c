// The style inspector and the styles pane's row menu in a real window: the four levels of
// formatting at the selection with their clear buttons enabled as they apply, a click clearing one
// level, the Arabic mirror; and "Update to Match Selection" and "Delete" from a style's menu.

#include "chrome_window_fixtures.h"
#include "ui/canvas/canvas.h"

#include "doc/construct.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "json/value.h"
#include "ui/frame/app_state.h"
#include "ui/i18n/i18n.h"
#include "ui/panes/style_inspector_pane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace calvera::ui {
namespace {

// Feeds inspector_view hand-written data in the shape the "styles.inspect" command answers with,
// so its fallbacks are checked without a window or a document selection.
TEST(InspectorView, NamesFromTheSheetAndFallbacks)
{
    // The expected names are English, so the interface language is fixed before any view is built.
    set_ui_language(language_or_default("en"));
    doc::StyleSheet sheet = *doc::new_document().styles;
    struct Case {
        std::string_view data;
        InspectorView view;
    };
    // In the first case the bare 3 and the entry without a "property" are skipped, a value of true
    // shows as the property's name alone, and other values show as "size: 14". A style the sheet
    // lacks keeps the name from the data, as "Gone away" and "Kept name" do. An empty object still
    // reads as "Normal", but with an empty style id.
    const Case cases[] = {
        {R"({"paragraph": {"style": "Heading1", "styleName": "heading 1", "direct": ["bold", 3]},
             "character": {"style": "Gone", "styleName": "Gone away", "direct": [
                 {"property": "italic", "value": true}, {"property": "size", "value": 14},
                 {"property": "font", "value": "Amiri"}, {"value": 1}]}})",
         {"Heading 1", "heading 1", "Heading1", "Gone away", {"bold"}, {"italic", "size: 14", "font: Amiri"}}},
        {R"({"paragraph": {"style": "Normal", "styleName": "Normal"}, "character": {"style": null, "styleName": null}})",
         {"Normal", "Normal", "Normal", std::nullopt, {}, {}}},
        {R"({"paragraph": {"style": "Missing", "styleName": "Kept name"}, "character": {}})",
         {"Kept name", "Kept name", "Missing", std::nullopt, {}, {}}},
        {R"({})", {"Normal", "Normal", "", std::nullopt, {}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // The parse result is dereferenced unchecked, so each case's text has to be valid JSON.
        EXPECT_EQ(inspector_view(*json::parse(c.data), sheet), c.view);
    }
    // Resetting a paragraph style leads to Normal, so a paragraph already in Normal has nothing to
    // reset.
    EXPECT_FALSE(paragraph_style_resettable({"Normal", "Normal", "Normal", std::nullopt, {}, {}}));
    EXPECT_TRUE(paragraph_style_resettable({"Heading 1", "Heading 1", "Heading1", std::nullopt, {}, {}}));
    // 200 less 26 leaves 174, which is above the least width and is used as it is.
    EXPECT_EQ(inspector_value_width(200), 174);
    EXPECT_EQ(inspector_value_width(60), kInspectorMinValueWidth) << "the 26 px rule would give 34";
}

class StylePanes : public ChromeWindow {
protected:
    // EXPECT_TRUE does not stop the test, so a missing widget is reported with its id and then
    // counts as disabled instead of being dereferenced. An EXPECT_FALSE around this call therefore
    // cannot pass quietly for a widget that was never drawn.
    bool enabled(std::string_view id)
    {
        const auto w = widget(id);
        EXPECT_TRUE(w) << id;
        return w && w->enabled;
    }
};

// Starts from plain text, where there is nothing to clear, then fills three of the four levels and
// clears them by clicks. Each result is read from the engine's own answer or the document, not
// from what the pane draws.
TEST_F(StylePanes, TheInspectorClearsOneLevelAtATime)
{
    run("text.insert", json::Value::object({{"text", "Some words"}}));
    run("styles.inspector", json::Value::object({{"value", true}}));
    (void)settle();
    keep_screenshot(settle(), "panes-inspector-normal");
    const auto pane = widget("pane:style_inspector");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.width(), 240);
    for (std::string_view text : {"Style Inspector", "Paragraph", "Characters", "Direct formatting", "None"})
        EXPECT_TRUE(drew(text)) << text;
    EXPECT_FALSE(enabled("inspector.paragraphStyle")) << "Normal with nothing over it";
    EXPECT_FALSE(enabled("inspector.paragraphFormatting"));
    EXPECT_FALSE(enabled("inspector.characterStyle"));
    EXPECT_FALSE(enabled("inspector.characterFormatting"));

    // The whole text is selected so that italic lands on its characters. Heading1 then fills the
    // paragraph style level, italic the characters' direct formatting and centring the paragraph's
    // direct formatting; no character style is set.
    run("select.all");
    run("para.style", json::Value::object({{"style", "Heading1"}}));
    run("format.italic");
    run("para.align", json::Value::object({{"value", "center"}}));
    (void)settle();
    keep_screenshot(settle(), "panes-inspector");
    EXPECT_TRUE(drew("Heading 1"));
    EXPECT_TRUE(enabled("inspector.paragraphStyle"));
    EXPECT_TRUE(enabled("inspector.paragraphFormatting"));
    EXPECT_TRUE(enabled("inspector.characterFormatting"));

    // Only the characters' direct formatting goes; the paragraph keeps its style and alignment.
    const engine::Session before = app->state.session;
    click("inspector.characterFormatting");
    // Asked for after the click, so both lists describe the same moment: the characters' one must
    // be empty while the paragraph's still holds the centring.
    const json::Value inspected = run("styles.inspect");
    EXPECT_TRUE(inspected.get("character")->get("direct")->as_array()->empty());
    EXPECT_FALSE(inspected.get("paragraph")->get("direct")->as_array()->empty());
    EXPECT_EQ(app->state.session.document.body[0]->paragraph()->props().style.view(), "Heading1");
    EXPECT_TRUE(app->state.canvas->has_focus);

    click("inspector.paragraphStyle");
    EXPECT_EQ(run("styles.inspect").get("paragraph")->get("style")->str(), "Normal");
    // A single undo must bring Heading1 back, so the button may not spread its work over several
    // history steps.
    run("edit.undo");
    EXPECT_EQ(run("styles.inspect").get("paragraph")->get("style")->str(), "Heading1") << "one undo step";

    // Opening the styles pane leaves the inspector open, which is why its close button can still
    // be clicked next.
    click("inspector.stylesPane");
    EXPECT_TRUE(app->state.session.view.stylesPane);
    click("pane:style_inspector.close");
    EXPECT_FALSE(app->state.session.view.styleInspector);
}

// The same pane under a right-to-left interface: it docks at the left edge, and its contents swap
// sides too.
TEST_F(StylePanes, InTheArabicInterfaceTheInspectorMirrors)
{
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("styles.inspector", json::Value::object({{"value", true}}));
    (void)settle();
    keep_screenshot(settle(), "panes-inspector-arabic");
    const auto pane = widget("pane:style_inspector");
    const auto clear = widget("inspector.paragraphStyle");
    ASSERT_TRUE(pane && clear);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0);
    // Compared with the middle of the pane rather than a fixed position, so the check holds for
    // other pane widths.
    EXPECT_LT(clear->rect.max.x, pane->rect.min.x + pane->rect.width() / 2) << "the clear buttons at the left";
    const auto clear_all = widget("inspector.clearAll"), styles = widget("inspector.stylesPane");
    ASSERT_TRUE(clear_all && styles);
    EXPECT_GT(clear_all->rect.min.x, styles->rect.max.x) << "the buttons run from the right";
}

// Goes through one style's whole life from its row: created from the selection, updated from it,
// then deleted. The row's widget is named after the style's id, not its display name, so the id
// has to be found first.
TEST_F(StylePanes, AStylesRowMenuUpdatesAndDeletesThatStyle)
{
    run("text.insert", json::Value::object({{"text", "Styled words"}}));
    run("styles.create", json::Value::object({{"name", "Abstract note"}}));
    const auto& styles = app->state.session.document.styles->styles;
    const auto found = std::find_if(styles.begin(), styles.end(), [](const doc::Style& s) { return s.name == "Abstract note"; });
    ASSERT_NE(found, styles.end());
    // The id is copied out because the commands below change the style sheet, after which the
    // iterator may no longer be valid.
    const std::string id = found->id;
    run("view.stylesPane", json::Value::object({{"value", true}}));
    (void)settle();
    EXPECT_TRUE(drew("New Style…"));
    const std::string row = "styles.entry:" + id;
    ASSERT_TRUE(widget(row));

    // Italic at the selection, then the style takes it over from its menu.
    run("select.all");
    // Italic is direct formatting at this point and the style knows nothing of it; that difference
    // is what the menu's update has to carry over.
    run("format.italic");
    const auto w = widget(row);
    // The menu opens on a right click, so the click is sent with its button named, at the centre
    // of the row's rectangle.
    control("ui.click", json::Value::object({{"x", (w->rect.min.x + w->rect.max.x) / 2},
                                             {"y", (w->rect.min.y + w->rect.max.y) / 2}, {"button", "right"}}));
    (void)settle();
    keep_screenshot(settle(), "panes-styles-menu");
    EXPECT_TRUE(drew("Modify…"));
    EXPECT_TRUE(drew("Update to Match Selection"));
    click("styles.menu.update");
    // Looked up afresh through the application state, by id, since the update may have replaced
    // the sheet.
    const auto updated = std::find_if(app->state.session.document.styles->styles.begin(),
                                      app->state.session.document.styles->styles.end(),
                                      [&](const doc::Style& s) { return s.id == id; });
    ASSERT_NE(updated, app->state.session.document.styles->styles.end());
    // The field is optional, so the comparison asks for italic set to true in the style itself; an
    // unset value would fail.
    EXPECT_EQ(updated->chr.italic, std::optional<bool>(true)) << "the style took the selection's italic";
    EXPECT_FALSE(widget("styles.menu.update")) << "the menu closed";

    // The row's place is read again, as the update may have moved it, and the second right click
    // must hit the same style.
    const auto again = widget(row);
    ASSERT_TRUE(again);
    control("ui.click", json::Value::object({{"x", (again->rect.min.x + again->rect.max.x) / 2},
                                             {"y", (again->rect.min.y + again->rect.max.y) / 2}, {"button", "right"}}));
    (void)settle();
    click("styles.menu.delete");
    // Bound after the delete click, so it refers to the sheet as the command left it.
    const auto& after = app->state.session.document.styles->styles;
    EXPECT_TRUE(std::none_of(after.begin(), after.end(), [&](const doc::Style& s) { return s.id == id; }));
    (void)settle();
    EXPECT_FALSE(widget(row));
}

}
}
