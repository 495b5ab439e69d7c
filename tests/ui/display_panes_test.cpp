// The side panes beside the canvas: the host's strip at the right edge (the left one in the Arabic
// interface) with its header and close button, a width that a drag changes and a restart keeps; the
// navigation pane's headings and their clicks; the styles pane, whose click is "para.style".

#include "chrome_window_fixtures.h"

#include "doc/construct.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/panes/navigation_outline.h"
#include "ui/panes/navigation_pane.h"
#include "ui/panes/side_panes.h"
#include "ui/panes/styles_pane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::ui {
namespace {

void must(engine::Session& session, std::string_view id, json::Value params = json::Value::object())
{
    auto result = engine::execute(session, id, params);
    ASSERT_TRUE(result) << id << ": " << result.error().message();
}

// One paragraph a line, each with its style ("" keeps Normal).
void write_paragraphs(engine::Session& session, const std::vector<std::pair<std::string, std::string>>& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            must(session, "text.newParagraph");
        if (!lines[i].first.empty())
            must(session, "text.insert", json::Value::object({{"text", lines[i].first}}));
        must(session, "para.style",
             json::Value::object({{"style", lines[i].second.empty() ? std::string("Normal") : lines[i].second}}));
    }
}

TEST(NavigationOutline, ListsHeadingsInOrderWithTheirLevels)
{
    engine::Session session = engine::session_new(doc::new_document());
    write_paragraphs(session, {{"Intro", ""},
                               {"Chapter one", "Heading1"},
                               {"Body text", ""},
                               {"  Section  ", "Heading2"},
                               {"   ", "Heading1"},
                               {"Deeper", "Heading3"},
                               {"\u0645\u0642\u062f\u0645\u0629", "Heading1"}});
    const std::vector<HeadingEntry> headings = navigation_headings(session.document);
    const std::vector<HeadingEntry> expected = {
        {{1}, 0, "Chapter one"}, {{3}, 1, "Section"}, {{5}, 2, "Deeper"}, {{6}, 0, "\u0645\u0642\u062f\u0645\u0629"}};
    EXPECT_EQ(headings, expected) << "blank headings drop out, texts are trimmed";
    EXPECT_FALSE(heading_is_rtl(headings[0].text));
    EXPECT_TRUE(heading_is_rtl(headings[3].text));
    EXPECT_TRUE(heading_is_rtl("Part \uFEF5"));  // a presentation form counts too
}

TEST(NavigationOutline, TheCurrentHeadingIsTheLastOneNotAfterTheCaret)
{
    const std::vector<HeadingEntry> headings = {{{1}, 0, "A"}, {{3}, 1, "B"}, {{5, 0, 1, 0}, 1, "In a cell"}};
    struct Case {
        doc::BlockPath caret;
        std::optional<std::size_t> current;
    };
    const Case cases[] = {
        {{0}, std::nullopt},  // before the first heading
        {{1}, 0},             // on it
        {{2}, 0},             // in the paragraph after it
        {{4}, 1},
        {{5}, 1},             // a table's block itself comes before the headings in its cells
        {{5, 0, 0, 0}, 1},    // in a cell before the one with the heading
        {{5, 0, 1, 0}, 2},
        {{6}, 2},             // after the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.caret));
        EXPECT_EQ(current_heading(headings, c.caret), c.current);
    }
}

TEST(NavigationOutline, FindsHeadingsInsideTableCells)
{
    engine::Session session = engine::session_new(doc::new_document());
    write_paragraphs(session, {{"Before", "Heading1"}, {"", ""}});
    must(session, "insert.table", json::Value::object({{"rows", 1}, {"cols", 2}}));
    must(session, "text.insert", json::Value::object({{"text", "Cell heading"}}));
    must(session, "para.style", json::Value::object({{"style", "Heading2"}}));
    const std::vector<HeadingEntry> headings = navigation_headings(session.document);
    ASSERT_EQ(headings.size(), 2u);
    EXPECT_EQ(headings[1].text, "Cell heading");
    EXPECT_EQ(headings[1].level, 1);
    EXPECT_EQ(headings[1].path.size(), 4u) << "table block, row, cell, paragraph";
    EXPECT_EQ(headings[1].path, session.selection.focus.path);
}

TEST(NavigationOutline, TheCacheIsRebuiltOnlyWhenTheBodyOrTheStylesChange)
{
    engine::Session session = engine::session_new(doc::new_document());
    write_paragraphs(session, {{"One", "Heading1"}, {"Body", ""}, {"Two", "Heading2"}});
    HeadingsCache cache;
    EXPECT_EQ(cache.headings(session.document).size(), 2u);
    EXPECT_EQ(cache.headings(session.document).size(), 2u);
    (void)engine::execute(session, "caret.set",
                          json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})}}));
    EXPECT_EQ(cache.headings(session.document).size(), 2u);
    EXPECT_EQ(cache.builds(), 1u) << "moving the caret changes nothing";

    must(session, "text.insert", json::Value::object({{"text", "Chapter "}}));
    EXPECT_EQ(cache.headings(session.document)[0].text, "Chapter One") << "an edit shows at once";
    EXPECT_EQ(cache.builds(), 2u);

    // A change of the style sheet alone: "Normal" gets an outline level, so the body text is a
    // heading now.
    must(session, "styles.modify", json::Value::object({{"style", "Normal"}, {"para", json::Value::object({{"outlineLevel", 2}})}}));
    EXPECT_EQ(cache.headings(session.document).size(), 3u);
    must(session, "edit.undo");
    must(session, "edit.undo");
    EXPECT_EQ(cache.headings(session.document), navigation_headings(session.document)) << "undo restores the outline";
}

TEST(PaneWidths, ReadBackWhatWasStoredAndNeverBelowTheLeast)
{
    UiState ui;
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), 260);
    store_pane_width(ui, "nav_pane", 333.4f);
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), 333);
    EXPECT_EQ(stored_pane_width(ui, "styles_pane", 250), 250) << "each pane keeps its own width";
    store_pane_width(ui, "nav_pane", 20);
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), kPaneMinWidth);
    // What a hand-edited file may hold: a wrong shape gives the default, a small number the least.
    for (const json::Value& stored : {json::Value("wide"), json::Value::object({{"width", "x"}}),
                                      json::Value::object({{"width", -5}})}) {
        ui.kept.set("panes", json::Value::object({{"nav_pane", stored}}));
        EXPECT_GE(stored_pane_width(ui, "nav_pane", 260), kPaneMinWidth) << stored.to_compact();
    }
}

TEST(PaneWidths, WhetherAPaneIsOpenIsKeptBesideItsWidth)
{
    UiState ui;
    EXPECT_FALSE(stored_pane_open(ui, "nav_pane"));
    store_pane_width(ui, "nav_pane", 300);
    store_pane_open(ui, "nav_pane", true);
    EXPECT_TRUE(stored_pane_open(ui, "nav_pane"));
    EXPECT_EQ(stored_pane_width(ui, "nav_pane", 260), 300) << "the width stays";
    EXPECT_FALSE(stored_pane_open(ui, "comments_pane"));
    store_pane_open(ui, "nav_pane", false);
    EXPECT_FALSE(stored_pane_open(ui, "nav_pane"));
    ui.kept.set("panes", json::Value::object({{"nav_pane", json::Value::object({{"open", "yes"}})}}));
    EXPECT_FALSE(stored_pane_open(ui, "nav_pane")) << "only a boolean counts";
}

TEST(StyleList, SkipsHiddenAndTableStylesAndSortsByName)
{
    doc::StyleSheet sheet;
    auto style = [](std::string id, std::string name, doc::StyleKind kind, bool hidden) {
        doc::Style s;
        s.id = std::move(id);
        s.name = std::move(name);
        s.kind = kind;
        s.hidden = hidden;
        return s;
    };
    sheet.styles = {style("b", "beta", doc::StyleKind::Paragraph, false),
                    style("T", "Grid", doc::StyleKind::Table, false),
                    style("A", "Alpha", doc::StyleKind::Character, false),
                    style("h", "Aardvark", doc::StyleKind::Paragraph, true),
                    style("b2", "Beta", doc::StyleKind::Paragraph, false)};
    std::vector<std::string> ids;
    for (const StyleListEntry& entry : style_list_entries(sheet))
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "b", "b2"})) << "equal names keep the sheet's order";
}

class Panes : public ChromeWindow {
protected:
    void write(const std::vector<std::pair<std::string, std::string>>& lines)
    {
        write_paragraphs(app->state.session, lines);
        (void)settle();
    }
};

TEST_F(Panes, TheNavigationPaneDocksRightListsHeadingsAndClosesByItsButton)
{
    write({{"Chapter one", "Heading1"}, {"Body text", ""}, {"Section", "Heading2"}, {"More", ""}});
    const float canvas_width_before = app->state.canvas.view_rect ? app->state.canvas.view_rect->width() : 0;
    run("view.navigationPane");
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "panes-navigation");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.max.x, app->state.window_size.x) << "docked at the right edge";
    EXPECT_FLOAT_EQ(pane->rect.width(), 260);
    ASSERT_TRUE(app->state.canvas.view_rect);
    EXPECT_LE(app->state.canvas.view_rect->max.x, pane->rect.min.x + 0.5f) << "the canvas stands beside the pane";
    EXPECT_LT(app->state.canvas.view_rect->width(), canvas_width_before);
    EXPECT_TRUE(drew("Navigation"));
    EXPECT_TRUE(drew("Chapter one"));
    EXPECT_TRUE(drew("Section"));
    const auto first = widget("nav.heading:0");
    const auto second = widget("nav.heading:1");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(second->checked) << "the caret is in the last paragraph, under the second heading";
    EXPECT_FALSE(first->checked);
    const auto close = widget("pane:nav_pane.close");
    ASSERT_TRUE(close);
    EXPECT_GT(close->rect.min.x, pane->rect.min.x + pane->rect.width() / 2) << "the close button at the far edge";

    click("nav.heading:0");
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{0});
    EXPECT_EQ(app->state.session.selection.focus.off, 0u);
    EXPECT_TRUE(app->state.canvas.has_focus) << "typing goes on at the heading";
    ASSERT_TRUE(widget("nav.heading:0"));
    EXPECT_TRUE(widget("nav.heading:0")->checked);
    type("X");
    EXPECT_EQ(app->state.session.document.body[0]->paragraph()->text(), "XChapter one");

    click("pane:nav_pane.close");
    EXPECT_FALSE(app->state.session.view.navPane);
    EXPECT_FALSE(widget("pane:nav_pane"));
    ASSERT_TRUE(app->state.canvas.view_rect);
    EXPECT_FLOAT_EQ(app->state.canvas.view_rect->width(), canvas_width_before) << "the canvas has its width back";
}

TEST_F(Panes, AClickOnAFarHeadingScrollsItIntoTheView)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < 120; ++i)
        lines.push_back({i % 40 == 0 ? "Part " + std::to_string(i / 40 + 1) : "Line " + std::to_string(i), i % 40 == 0 ? "Heading1" : ""});
    write(lines);
    run("caret.set", json::Value::object({{"pos", engine::pos_value(doc::Pos{doc::StoryRef::body(), {0}, 0})}}));
    run("view.navigationPane", json::Value::object({{"value", true}}));
    (void)settle();
    const float scrolled_before = app->state.canvas.scroll_offset.y;
    click("nav.heading:2");
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-jump");
    EXPECT_EQ(app->state.session.selection.focus.path, doc::BlockPath{80});
    EXPECT_GT(app->state.canvas.scroll_offset.y, scrolled_before + 200) << "the view went down to the heading";
    ASSERT_TRUE(app->state.canvas.caret);
    ASSERT_TRUE(app->state.canvas.view_rect);
    EXPECT_GE(app->state.canvas.caret->top.y, app->state.canvas.view_rect->min.y);
    EXPECT_LT(app->state.canvas.caret->top.y, app->state.canvas.view_rect->min.y + app->state.canvas.view_rect->height() / 2)
        << "the heading's line near the top of the view";
}

TEST_F(Panes, WithoutHeadingsThePaneSaysHowToMakeThem)
{
    write({{"Only body text", ""}});
    run("view.navigationPane");
    keep_screenshot(settle(), "panes-navigation-empty");
    EXPECT_TRUE(drew("Create an interactive outline of your document.\n\nIt's a great way to keep track of where you "
                     "are or quickly move your content around.\n\nTo get started, go to the Home tab and apply Heading "
                     "styles to the headings in your document."));
    EXPECT_FALSE(widget("nav.heading:0"));
}

TEST_F(Panes, ADragOfTheInnerEdgeResizesAndARestartKeepsTheWidth)
{
    run("view.navigationPane");
    (void)settle();
    const auto grip = widget("pane:nav_pane.resize");
    ASSERT_TRUE(grip);
    const float x = (grip->rect.min.x + grip->rect.max.x) / 2, y = (grip->rect.min.y + grip->rect.max.y) / 2;
    control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x - 80}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    EXPECT_NEAR(widget("pane:nav_pane")->rect.width(), 340, 2);
    // Dragged past the least width, it stops there.
    const auto moved = widget("pane:nav_pane.resize");
    ASSERT_TRUE(moved);
    const float x2 = (moved->rect.min.x + moved->rect.max.x) / 2;
    control("ui.drag", json::Value::object({{"x", x2}, {"y", y}, {"toX", app->state.window_size.x - 10}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    EXPECT_FLOAT_EQ(widget("pane:nav_pane")->rect.width(), kPaneMinWidth);
    control("ui.drag", json::Value::object({{"x", app->state.window_size.x - kPaneMinWidth + 3}, {"y", y},
                                            {"toX", app->state.window_size.x - 300}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    const float width = widget("pane:nav_pane")->rect.width();
    EXPECT_NEAR(width, 300, 4);

    restart();
    run("view.navigationPane", json::Value::object({{"value", true}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    EXPECT_FLOAT_EQ(widget("pane:nav_pane")->rect.width(), std::round(width)) << "the settings kept the width";
}

TEST_F(Panes, ARestartOpensThePanesThatWereOpen)
{
    run("view.navigationPane", json::Value::object({{"value", true}}));
    run("view.commentsPane", json::Value::object({{"value", true}}));
    (void)settle();
    restart();
    EXPECT_TRUE(app->state.session.view.navPane);
    EXPECT_TRUE(app->state.session.view.commentsPane);
    EXPECT_FALSE(app->state.session.view.stylesPane);
    EXPECT_TRUE(widget("pane:nav_pane") && widget("pane:comments_pane"));
    keep_screenshot(settle(), "panes-after-restart");

    click("pane:nav_pane.close");
    restart();
    EXPECT_FALSE(app->state.session.view.navPane) << "closed before the restart, closed after it";
    EXPECT_TRUE(app->state.session.view.commentsPane);
    // A document opened later shows the same panes.
    run("file.new", json::Value::object({{"template", "blank"}}));
    (void)settle();
    EXPECT_TRUE(app->state.session.view.commentsPane);
    EXPECT_FALSE(app->state.session.view.navPane);
}

TEST_F(Panes, InTheArabicInterfaceThePaneDocksLeftAndMirrors)
{
    write({{"Chapter one", "Heading1"}, {"\u0627\u0644\u0641\u0635\u0644 \u0627\u0644\u0623\u0648\u0644", "Heading2"}});
    run("ui.language", json::Value::object({{"value", "ar"}}));
    run("view.navigationPane");
    (void)settle();
    keep_screenshot(settle(), "panes-navigation-arabic");
    const auto pane = widget("pane:nav_pane");
    ASSERT_TRUE(pane);
    EXPECT_FLOAT_EQ(pane->rect.min.x, 0) << "docked at the left edge";
    ASSERT_TRUE(app->state.canvas.view_rect);
    EXPECT_GE(app->state.canvas.view_rect->min.x, pane->rect.max.x - 0.5f);
    const auto close = widget("pane:nav_pane.close");
    ASSERT_TRUE(close);
    EXPECT_LT(close->rect.max.x, pane->rect.width() / 2) << "the close button at the left, the far edge here";
    EXPECT_TRUE(drew("\u0627\u0644\u062a\u0646\u0642\u0644")) << "the title in Arabic";
    // The resize grip is the pane's right edge now: dragging it right widens the pane.
    const auto grip = widget("pane:nav_pane.resize");
    ASSERT_TRUE(grip);
    const float x = (grip->rect.min.x + grip->rect.max.x) / 2, y = (grip->rect.min.y + grip->rect.max.y) / 2;
    control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x + 40}, {"toY", y}}));
    (void)settle();
    ASSERT_TRUE(widget("pane:nav_pane"));
    EXPECT_NEAR(widget("pane:nav_pane")->rect.width(), 300, 2);
}

TEST_F(Panes, BothPanesStandSideBySideTheStylesPaneFurtherIn)
{
    run("view.navigationPane");
    run("view.stylesPane");
    keep_screenshot(settle(), "panes-both");
    const auto nav = widget("pane:nav_pane");
    const auto styles = widget("pane:styles_pane");
    ASSERT_TRUE(nav && styles);
    EXPECT_FLOAT_EQ(styles->rect.max.x, nav->rect.min.x);
    EXPECT_FLOAT_EQ(styles->rect.width(), 250);
}

TEST_F(Panes, ApplyingAStyleFromThePaneEqualsParaStyle)
{
    write({{"First", ""}, {"Second", ""}});
    engine::Session expected = app->state.session;
    const doc::ParaProps before = app->state.session.document.body[1]->paragraph()->props();
    must(expected, "para.style", json::Value::object({{"style", "Heading2"}}));
    run("view.stylesPane");
    (void)settle();
    keep_screenshot(settle(), "panes-styles");
    EXPECT_TRUE(drew("Styles"));
    EXPECT_TRUE(drew("Current style: Normal"));
    ASSERT_TRUE(widget("styles.entry:Normal"));
    EXPECT_TRUE(widget("styles.entry:Normal")->checked);
    ASSERT_TRUE(widget("styles.entry:Heading2")) << "the built-in heading style is listed";
    click("styles.entry:Heading2");
    EXPECT_EQ(app->state.session.document.body[1]->paragraph()->props(), expected.document.body[1]->paragraph()->props());
    EXPECT_EQ(run("document.text").get("text")->str(), "First\nSecond");
    (void)settle();
    EXPECT_TRUE(drew("Current style: Heading 2"));
    ASSERT_TRUE(widget("styles.entry:Heading2"));
    EXPECT_TRUE(widget("styles.entry:Heading2")->checked);
    run("edit.undo");
    EXPECT_EQ(app->state.session.document.body[1]->paragraph()->props(), before) << "one undo step takes it back";
    click("pane:styles_pane.close");
    EXPECT_FALSE(app->state.session.view.stylesPane);
}

TEST_F(Panes, TheStylesPaneButtonsRunTheirCommands)
{
    write({{"Some text", "Heading1"}});
    run("view.stylesPane");
    (void)settle();
    for (std::string_view text : {"Update to Match", "Clear", "Manage Styles…", "Style Inspector"})
        EXPECT_TRUE(drew(text)) << text;
    ASSERT_TRUE(widget("styles.inspector"));
    EXPECT_FALSE(widget("styles.inspector")->checked);
    click("styles.inspector");
    EXPECT_TRUE(app->state.session.view.styleInspector);
    ASSERT_TRUE(widget("styles.inspector"));
    EXPECT_TRUE(widget("styles.inspector")->checked) << "shown selected while the inspector is on";
    keep_screenshot(settle(), "panes-styles-buttons");
    run("select.all");
    engine::Session expected = app->state.session;
    must(expected, "format.clear");
    // The ribbon's button, in the layout that has the ribbon.
    run("ui.layout", json::Value::object({{"value", "classic"}}));
    (void)settle();
    click("format.clear");
    EXPECT_EQ(app->state.session.document.body[0]->paragraph()->props(), expected.document.body[0]->paragraph()->props());
    EXPECT_NE(app->state.session.document.body[0]->paragraph()->props().style.view(), "Heading1");
}

}
}
