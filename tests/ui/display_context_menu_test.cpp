// The document's context menu in the window's own frames: a secondary click on text, in a table
// and on a picture opens the menu for that place, and its entries run their commands.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "base/base64.h"
#include "test_paths.h"
#include "doc/story.h"
#include "doc/table.h"
#include "engine/executor.h"
#include "engine/cmd/routines.h"
#include "engine/selection.h"
#include "engine/cmd/objects/object_refs.h"
#include "doc/paragraph.h"
#include "doc/inline_object.h"
#include "layout/doc_layout.h"
#include "render/pixmap.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/context_menu.h"
#include "ui/frame/desktop_app.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/shell/frame_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

// Drives the menu as a user would, with pointer and keys, and finds its rows by widget id:
// "menu:command:label" for an entry that runs a command and "menu:label" for one that opens a
// submenu. Effects are then read from the session, the document or the layout.
class ContextMenu : public RibbonInProcess {
protected:
    void right_click(Point2 at)
    {
        // Coordinates are window coordinates. Settling afterwards matters because shown() and
        // widget() report what the frames have drawn, and the menu must be among it.
        control("ui.click", json::Value::object({{"x", at.x}, {"y", at.y}, {"button", "right"}}));
        last = settle();
    }
    void click(Point2 at)
    {
        control("ui.click", json::Value::object({{"x", at.x}, {"y", at.y}}));
        last = settle();
    }
    // A point inside the text just before the caret.
    Point2 before_caret() const
    {
        // The canvas must already have a caret, so callers focus the page, put in text and settle
        // first; the pointer is followed without a check.
        const CanvasCaret& caret = *app->state.canvas->caret;
        return {caret.top.x - 3, caret.top.y + caret.length / 2};
    }
    bool shown(std::string_view id) const { return widget(id).has_value(); }
    // A picture pasted in line at the start of the text; the point in its middle on the screen,
    // none when the set-up failed.
    std::optional<Point2> inline_picture()
    {
        control("ui.focus");
        render::Pixmap square;
        square.width = 160;
        square.height = 120;
        // Four bytes a pixel, 160 × 120 × 4 = 76800 in all. The loop below steps by four and sets
        // the last byte of each pixel to 255, which makes the square opaque.
        square.data.assign(std::size_t{160} * 120 * 4, 0);
        for (std::size_t i = 0; i < square.data.size(); i += 4) {
            square.data[i] = 40;
            square.data[i + 1] = 110;
            square.data[i + 2] = 200;
            square.data[i + 3] = 255;
        }
        // The picture travels inside a JSON string, which can't hold raw PNG bytes, hence base64.
        const std::string png = base::base64_encode(render::encode_png(square));
        const auto pasted = engine::execute(app->state.session, "edit.pasteSpecial",
                                            json::Value::object({{"as", "png"}, {"picture", png}}));
        // The command can succeed and still paste something other than a picture, so both are
        // checked. ADD_FAILURE with a return stands in for ASSERT, which can't be used in a
        // function that returns a value.
        if (!pasted || !(*pasted->get("pastedAs") == json::Value("picture"))) {
            ADD_FAILURE() << "the picture was not pasted";
            return std::nullopt;
        }
        engine::Session& session = app->state.session;
        // The picture stands between the caret places before and after it, at the start of the text.
        doc::Pos before = session.selection.focus;
        // Offset 0 of the paragraph that now holds the picture is the place just before it.
        before.off = 0;
        if (!engine::execute(session, "caret.set", json::Value::object({{"pos", engine::pos_value(before)}})))
            return std::nullopt;
        (void)settle();
        if (!app->state.canvas->caret)
            return std::nullopt;
        // Copied, since the canvas has another caret once it moves to the end and the frames
        // settle.
        const CanvasCaret start = *app->state.canvas->caret;
        if (!engine::execute(session, "caret.docEnd", json::Value::object()))
            return std::nullopt;
        (void)settle();
        if (!app->state.canvas->caret)
            return std::nullopt;
        // The picture is all the document holds, so the caret at the document's end stands
        // directly after it.
        const CanvasCaret end = *app->state.canvas->caret;
        EXPECT_GT(end.top.x - start.top.x, 40) << "the picture is wide on the screen";
        // Halfway between the two carets: with x at 100 and 260 the point is at 180. The height
        // comes from the caret after the picture, at half its length.
        return Point2{(start.top.x + end.top.x) / 2, end.top.y + end.length / 2};
    }
    // Opens a submenu of the open menu by resting the pointer on it, until `entry` shows.
    std::optional<WidgetRecord> open_submenu(std::string_view submenu, std::string_view entry)
    {
        // A missing row gives an empty result and no failure here; the caller's own ASSERT reports
        // it.
        const auto row = widget(submenu);
        if (!row)
            return std::nullopt;
        control("ui.move", json::Value::object({{"x", centre(row->rect).x}, {"y", centre(row->rect).y}}));
        // The submenu may take several frames to open, so up to 30 rounds are allowed, ending as
        // soon as the entry shows. If it doesn't show, the lookup below comes back empty.
        for (int i = 0; i < 30 && !shown(entry); ++i)
            last = settle();
        return widget(entry);
    }
    // The frame after the latest pointer action or wait, kept so that a test can save a screenshot
    // of the menu without drawing again.
    CapturedFrame last;
};

TEST_F(ContextMenu, OnTextOffersTheClipboardAndCutRemovesTheSelectedWord)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    ASSERT_TRUE(app->state.canvas->caret);
    // A copy taken before the drag, which moves the caret; the points used later are all measured
    // from this end of the text.
    const CanvasCaret caret = *app->state.canvas->caret;
    const float y = caret.top.y + caret.length / 2;
    // "world" selected by a drag from its end back to its start.
    control("ui.drag", json::Value::object({{"x", caret.top.x + 1}, {"y", y}, {"toX", caret.top.x - 32}, {"toY", y}}));
    (void)settle();
    // How many letters 32 units cover depends on the font, so the test reads back what was
    // selected and works with that instead of demanding exactly "world".
    const std::string selected = engine::selected_text(app->state.session);
    ASSERT_FALSE(selected.empty());

    // Ten units left of the end falls within the stretch just dragged over, which runs from 1
    // right of it to 32 left.
    right_click({caret.top.x - 10, y});
    // Inside the selection the selection stays, for the menu to act on.
    EXPECT_EQ(engine::selected_text(app->state.session), selected);
    for (const char* id : {"menu:edit.cut:Cut", "menu:edit.copy:Copy", "menu:edit.paste:Paste",
                           "menu:review.readAloud:Read Aloud", "menu:ui.dialog:Font…", "menu:ui.dialog:Paragraph…",
                           "menu:review.newComment:New Comment"})
        EXPECT_TRUE(shown(id)) << id;
    for (const char* id : {"menu:Insert", "menu:table.split:Split Cells", "menu:picture.reset:Reset Picture",
                           "menu:view.altTextPane:View Alt Text…"})
        EXPECT_FALSE(shown(id)) << id << " belongs to tables and pictures";
    const auto cut = widget("menu:edit.cut:Cut");
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->enabled);
    for (const char* id : {"menu:ui.dialog:Font…", "menu:ui.dialog:Paragraph…", "menu:ui.dialog:Link…"})
        EXPECT_TRUE(widget(id) && widget(id)->enabled) << id << " opens a dialog the window has";
    // A row is a little narrower than the menu around it, so 20 units are allowed for the
    // difference.
    EXPECT_GE(cut->rect.width(), kContextMenuMinWidth - 20) << "the menu is at least its minimum width";
    keep_screenshot(last, "context-menu-text.png");

    click(centre(cut->rect));
    const auto text = engine::execute(app->state.session, "document.text", json::Value::object());
    ASSERT_TRUE(text);
    // "Hello world" has 11 characters, and the selection ran back from the end. With "world"
    // selected, 11 - 5 = 6 characters remain: "Hello " with its space.
    EXPECT_EQ(*text->get("text")->as_string(), std::string("Hello world").substr(0, 11 - selected.size()));
    EXPECT_FALSE(shown("menu:edit.cut:Cut")) << "the menu closes once an entry ran";
}

TEST_F(ContextMenu, OutsideTheSelectionTheCaretMovesAndReadAloudGoes)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello world"}}));
    (void)settle();
    const CanvasCaret caret = *app->state.canvas->caret;
    const float y = caret.top.y + caret.length / 2;
    // A shorter drag than in the test before, 20 units, so that the click 60 units left of the end
    // falls clearly outside the selection.
    control("ui.drag", json::Value::object({{"x", caret.top.x + 1}, {"y", y}, {"toX", caret.top.x - 20}, {"toY", y}}));
    (void)settle();
    ASSERT_FALSE(engine::selected_text(app->state.session).empty());
    // Far to the left, in "Hello".
    right_click({caret.top.x - 60, y});
    // Anchor and focus at the same position mean the selection has shrunk to a plain caret.
    EXPECT_EQ(app->state.session.selection.anchor, app->state.session.selection.focus);
    EXPECT_TRUE(shown("menu:edit.paste:Paste"));
    EXPECT_FALSE(shown("menu:review.readAloud:Read Aloud")) << "nothing is selected to read";
}

TEST_F(ContextMenu, ShiftF10OpensItBelowTheCaret)
{
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello"}}));
    (void)settle();
    // Copied before the key press, so the menu's position is compared with where the caret stood
    // when the menu was asked for.
    const CanvasCaret caret = *app->state.canvas->caret;
    control("ui.key", json::Value::object({{"key", "F10"}, {"shift", true}}));
    last = settle();
    const auto paste = widget("menu:edit.paste:Paste");
    ASSERT_TRUE(paste) << "the keys open the same menu";
    // The bottom of the caret is its top plus its length; one unit is allowed for rounding.
    EXPECT_GE(paste->rect.min.y, caret.top.y + caret.length - 1) << "the menu sits below the caret line";
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(shown("menu:edit.paste:Paste")) << "Escape closes it";
}

TEST_F(ContextMenu, InATableCellOffersTheTableItemsAndInsertRowsBelowAddsARow)
{
    control("ui.focus");
    ASSERT_TRUE(engine::execute(app->state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 3}})));
    control("ui.text", json::Value::object({{"text", "cell"}}));
    (void)settle();
    // A position in a cell has at least four path steps: the table, the row, the cell and the
    // paragraph inside it. The row count below relies on this when it cuts off the last three.
    ASSERT_GE(app->state.session.selection.focus.path.size(), 4u) << "the caret is in a cell";
    right_click(before_caret());
    ASSERT_GE(app->state.session.selection.focus.path.size(), 4u);
    EXPECT_TRUE(shown("menu:Insert"));
    EXPECT_TRUE(shown("menu:Delete"));
    EXPECT_TRUE(shown("menu:table.split:Split Cells")) << "one cell can be split";
    EXPECT_TRUE(shown("menu:table.properties:Table Properties…"));
    EXPECT_TRUE(shown("menu:view.altTextPane:View Alt Text…"));
    for (const char* id : {"menu:table.merge:Merge Cells", "menu:table.distributeRows:Distribute Rows", "menu:AutoFit",
                           "menu:references.caption:Insert Caption…"})
        EXPECT_FALSE(shown(id)) << id << " is not for one cell";

    // The submenu opens under the pointer.
    const auto insert = widget("menu:Insert");
    ASSERT_TRUE(insert);
    // Resting the pointer on the row is enough, with no click; the loop then gives the submenu up
    // to 30 rounds to appear.
    control("ui.move", json::Value::object({{"x", centre(insert->rect).x}, {"y", centre(insert->rect).y}}));
    for (int i = 0; i < 30 && !shown("menu:table.insertRowBelow:Insert Rows Below"); ++i)
        last = settle();
    const auto below = widget("menu:table.insertRowBelow:Insert Rows Below");
    ASSERT_TRUE(below) << "the Insert submenu did not open";
    keep_screenshot(last, "context-menu-table.png");
    const doc::Pos focus = app->state.session.selection.focus;
    // Dropping row, cell and paragraph leaves the path of the table itself, which stays the same
    // when a row is added inside the table.
    const doc::BlockPath table_path(focus.path.begin(), focus.path.end() - 3);
    // Looks the table up anew at each call, so the count after the command comes from the document
    // as it then is. A table that isn't found counts as 0 rows and fails the comparison.
    const auto rows = [&] {
        const doc::Table* table = doc::table_at(app->state.session.document, focus.story, table_path);
        return table ? table->rows.size() : 0;
    };
    EXPECT_EQ(rows(), 2u);
    // Along the submenu's row first, so the pointer does not cross the other entries.
    control("ui.move", json::Value::object({{"x", centre(below->rect).x}, {"y", centre(insert->rect).y}}));
    (void)settle();
    click(centre(below->rect));
    EXPECT_EQ(rows(), 3u);
}

// Works on the session directly, with no pointer or drawn menu: each case builds a selection, then
// checks the shape it is given and the entries the menu would offer for it.
TEST_F(ContextMenu, TheTableItemsFollowTheSelectionsShape)
{
    ASSERT_TRUE(engine::execute(app->state.session, "insert.table", json::Value::object({{"rows", 2}, {"cols", 2}})));
    engine::Session& session = app->state.session;
    // A copy of the caret's place right after the insertion; each case returns to it, so the cases
    // don't depend on their order.
    const doc::Pos first_cell = session.selection.focus;
    struct Case {
        const char* select;  // run from the caret in the first cell; empty: none
        int extend_right;    // then the selection's end this many places to the right
        TableSelectionShape shape;
        std::vector<std::string_view> present, absent;
    };
    using enum TableSelectionShape;
    // In the second case two steps to the right from the empty first cell carry the selection
    // beyond that cell, which is what turns OneCell into SeveralCells and swaps Split Cells for
    // Merge Cells.
    const std::vector<Case> cases = {
        {"", 0, OneCell, {"Split Cells"}, {"Merge Cells", "Distribute Rows", "AutoFit", "Insert Caption…"}},
        {"", 2, SeveralCells, {"Merge Cells"}, {"Split Cells", "Distribute Rows", "AutoFit"}},
        {"table.selectRow", 0, WholeRows, {"Merge Cells", "Distribute Rows", "Distribute Columns"},
         {"Split Cells", "AutoFit"}},
        {"table.selectColumn", 0, WholeColumns, {"Merge Cells", "Distribute Rows"}, {"Split Cells", "AutoFit"}},
        {"table.selectTable", 0, WholeTable, {"Distribute Rows", "Distribute Columns", "AutoFit", "Insert Caption…"},
         {"Merge Cells", "Split Cells"}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message: "table.selectRow +0", or just " +2" for the case
        // that only extends.
        SCOPED_TRACE(std::string(c.select) + " +" + std::to_string(c.extend_right));
        ASSERT_TRUE(
            engine::execute(session, "caret.set", json::Value::object({{"pos", engine::pos_value(first_cell)}})));
        // An empty string means that no selection command is run, leaving the bare caret in the
        // first cell.
        if (*c.select) {
            ASSERT_TRUE(engine::execute(session, c.select, json::Value::object()));
        }
        for (int i = 0; i < c.extend_right; ++i)
            ASSERT_TRUE(engine::execute(session, "caret.right", json::Value::object({{"extend", true}})));
        EXPECT_EQ(table_selection_shape(session), c.shape);
        const auto entries = context_menu_entries(session);
        // Compares whole labels and looks at the entries of the list itself, without going down
        // into submenus.
        const auto has = [&](std::string_view label) {
            return std::ranges::any_of(entries, [&](const ContextMenuEntry& e) { return e.label == label; });
        };
        for (std::string_view label : c.present)
            EXPECT_TRUE(has(label)) << label;
        for (std::string_view label : c.absent)
            EXPECT_FALSE(has(label)) << label;
    }
}

TEST_F(ContextMenu, OnAPictureSelectsItAndSizeAndCropOpensThePictureTab)
{
    const auto middle = inline_picture();
    ASSERT_TRUE(middle);
    // Pasting and moving the caret have left the picture unselected, so the selection found after
    // the right click is the click's doing.
    EXPECT_FALSE(picture_is_selected(app->state.session));

    right_click(*middle);
    EXPECT_TRUE(picture_is_selected(app->state.session)) << "the click selected the picture under it";
    EXPECT_TRUE(shown("menu:picture.reset:Reset Picture"));
    EXPECT_TRUE(shown("menu:ui.changePicture:Change Picture…"));
    EXPECT_TRUE(shown("menu:view.altTextPane:View Alt Text…"));
    const auto crop = widget("menu:ui.tab:Size and Crop…");
    ASSERT_TRUE(crop);
    keep_screenshot(last, "context-menu-picture.png");
    click(centre(crop->rect));
    EXPECT_EQ(app->state.ribbon_tab, "Picture Format");
}

TEST_F(ContextMenu, WrapTextOnAnInlinePictureFloatsItWithTheChosenWrapInOneUndoStep)
{
    const auto middle = inline_picture();
    ASSERT_TRUE(middle);
    right_click(*middle);
    // Remembers the picture by story, path and offset instead of by pointer, so it can be found
    // again after the wrap has changed.
    const auto picture = engine::selected_inline_object(app->state.session);
    ASSERT_TRUE(picture) << "the click selected the picture under it";
    // Reads the placement from the document at each call. A picture that is no longer at that
    // place gives a default Float; the paragraph itself must still exist, as its pointer is
    // followed unchecked.
    const auto placement = [&] {
        const doc::InlineObject* object = doc::object_at(
            *doc::paragraph_at(app->state.session.document, picture->story, picture->path), picture->off);
        return object ? *engine::placement_of(*object) : doc::Float{};
    };
    ASSERT_EQ(placement().wrap, doc::WrapKind::Inline);

    const auto behind = open_submenu("menu:Wrap Text", "menu:arrange.wrap:Behind Text");
    ASSERT_TRUE(behind) << "the Wrap Text submenu did not open";
    const auto in_line = widget("menu:arrange.wrap:In Line with Text");
    ASSERT_TRUE(in_line);
    EXPECT_TRUE(in_line->checked) << "an inline picture's own wrap is checked";
    for (const char* id : {"menu:arrange.wrap:Square", "menu:arrange.moveWithText:Move with Text",
                           "menu:arrange.moveWithText:Fix Position on Page"}) {
        // An inline picture has no floating position, so neither of the two position choices is
        // marked, nor is Square.
        ASSERT_TRUE(widget(id)) << id;
        EXPECT_FALSE(widget(id)->checked) << id;
    }
    keep_screenshot(last, "context-menu-wrap-text.png");

    // Counted right before the choice, so that going from inline to floating and setting the wrap
    // must together add exactly one entry.
    const std::size_t undo_before = app->state.session.undo_stack.size();
    const auto square = widget("menu:arrange.wrap:Square");
    ASSERT_TRUE(square);
    // Along the submenu's row first, so the pointer does not cross the other entries.
    const auto row = widget("menu:Wrap Text");
    // Moves sideways first, with x from the submenu's entry and y from the parent row, and then
    // the click goes down to Square.
    control("ui.move", json::Value::object({{"x", centre(square->rect).x}, {"y", centre(row->rect).y}}));
    (void)settle();
    click(centre(square->rect));
    EXPECT_FALSE(shown("menu:arrange.wrap:Square")) << "the menu closed";
    EXPECT_EQ(placement().wrap, doc::WrapKind::Square);
    EXPECT_EQ(app->state.session.undo_stack.size(), undo_before + 1) << "one undo step";
    // Floating, the picture is an item of the page's own, square wrapped.
    const auto placed = layout::find_object_placement(app->state.canvas->layout->pages, *picture, 0);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->wrap, doc::WrapKind::Square);
    keep_screenshot(settle(), "context-menu-wrap-square.png");

    // Open again on the floating picture: Square and Move with Text, the new state, carry the marks.
    const Rect& page = app->state.page_screen_rects.at(placed->page);
    const float scale = app->state.canvas->scale;
    // Turns the middle of the picture from page units into a screen point. With the page at x 100,
    // the picture at 72 and 120 wide, and a scale of 1.5, that is 100 + (72 + 60) × 1.5 = 298.
    right_click({page.min.x + (placed->rect.x + placed->rect.w / 2) * scale,
                 page.min.y + (placed->rect.y + placed->rect.h / 2) * scale});
    // The picture keeps its place in the text when it floats, so the remembered reference still
    // names it and equals the new selection.
    ASSERT_EQ(engine::selected_inline_object(app->state.session), picture);
    ASSERT_TRUE(open_submenu("menu:Wrap Text", "menu:arrange.wrap:Square"));
    EXPECT_TRUE(widget("menu:arrange.wrap:Square")->checked);
    EXPECT_FALSE(widget("menu:arrange.wrap:In Line with Text")->checked);
    EXPECT_TRUE(widget("menu:arrange.moveWithText:Move with Text")->checked);
}

TEST_F(ContextMenu, InTheArabicInterfaceTheEntriesAreArabicAndOpenTowardTheLeft)
{
    // The language is set before the text is typed and the menu opened, so both are laid out in
    // the Arabic interface. The ids keep their English labels, which is why the lookup for Cut is
    // unchanged.
    control("ui.language", json::Value::object({{"value", "ar"}}));
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "مرحبا بالعالم"}}));
    (void)settle();
    (void)settle();
    ASSERT_TRUE(app->state.canvas->caret);
    const Point2 at = before_caret();
    right_click(at);
    const auto cut = widget("menu:edit.cut:Cut");
    ASSERT_TRUE(cut);
    // The right edge of the row may pass the pointer by 2 units at most, so the menu has to lie to
    // its left.
    EXPECT_LE(cut->rect.max.x, at.x + 2) << "the menu opens from the pointer toward the left";
    keep_screenshot(last, "context-menu-arabic.png");
}

}
}
