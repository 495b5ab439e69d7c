// Pictures and tables on the pages of the window's own frames, under real pointer events: a click
// selects a floating picture and shows its handles, a corner resizes it, a drag moves it, crop
// mode crops it, and a table's column border and move handle work.

#include "display_fixtures.h"
#include "ui/canvas/canvas.h"

#include "base/base64.h"
#include "test_paths.h"
#include "doc/story.h"
#include "engine/cmd/objects/object_refs.h"
#include "engine/cmd/routines.h"
#include "engine/cmd/table/table_pointer.h"
#include "engine/executor.h"
#include "engine/selection.h"
#include "layout/doc_layout.h"
#include "layout/geometry.h"
#include "render/pixmap.h"
#include "ui/canvas/canvas_placement.h"
#include "ui/canvas/content_controls.h"
#include "ui/canvas/context_menu.h"
#include "ui/canvas/object_handles.h"
#include "ui/canvas/object_tools_internal.h"
#include "ui/canvas/picture_crop.h"
#include "ui/dialogs/feedback/local_reports.h"
#include "ui/frame/desktop_app.h"
#include "ui/panes/review_pane.h"
#include "ui/shell/control_dispatch.h"
#include "ui/shell/frame_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

// Makes the test picture in memory, so that no image file is needed: 160 by 120 pixels of upright
// stripes, as PNG in base64. Its 4 to 3 shape is what the resize test's numbers rest on.
std::string picture_png()
{
    render::Pixmap square;
    square.width = 160;
    square.height = 120;
    // One factor is a size_t so that the product is worked out in that type: 160 * 120 * 4 = 76800
    // bytes.
    square.data.assign(std::size_t{160} * 120 * 4, 0);
    for (std::size_t i = 0; i < square.data.size(); i += 4) {
        const std::size_t pixel = i / 4;
        // The stripes are 20 pixels wide and depend on the column alone: pixel 165 is column 5 of
        // the second row, 5 / 20 = 0, so it is in a stripe; column 25 gives 1 and is not.
        const bool stripe = (pixel % 160) / 20 % 2 == 0;
        square.data[i] = stripe ? 40 : 230;
        square.data[i + 1] = 110;
        square.data[i + 2] = stripe ? 200 : 60;
        // The buffer starts as zeros, which would leave each pixel fully transparent.
        square.data[i + 3] = 255;
    }
    return base::base64_encode(render::encode_png(square));
}

// Sets up objects in the document, finds them in the laid-out pages and turns their page
// coordinates into window points for real pointer events. Results are read from two sides:
// placed() tells where the layout put an object, image() what the document stores. Both have to be
// asked again after an edit, and the layout only after a settle.
class CanvasObjectsWindow : public RibbonInProcess {
protected:
    engine::Session& session() { return app->state.session; }

    // Text, and a picture floating at the start of its first paragraph with square wrapping.
    doc::Pos floating_picture()
    {
        control("ui.focus");
        std::string words;
        // Forty copies of the sentence make a paragraph of several lines, so there is text to flow
        // beside the picture.
        for (int i = 0; i < 40; ++i)
            words += "Words beside a floating picture on the page. ";
        for (int p = 0; p < 3; ++p) {
            EXPECT_TRUE(engine::execute(session(), "text.insert", json::Value::object({{"text", words}})));
            EXPECT_TRUE(engine::execute(session(), "text.newParagraph", json::Value::object()));
        }
        // The very start of the first paragraph; the picture goes in here, and this position is
        // what the tests use to find it again.
        const doc::Pos at = doc::body_pos(0, 0);
        session().selection = engine::selection_caret(at);
        EXPECT_TRUE(engine::execute(session(), "insert.picture",
                                    json::Value::object({{"data", picture_png()}, {"width", 160}})));
        // An object takes up three offsets in its paragraph, so 0 to 3 is exactly the picture, and
        // the size and wrap commands act on it.
        session().selection = engine::Selection{at, doc::body_pos(0, 3)};
        // With the aspect unlocked both numbers are taken as given, so the tests start from
        // exactly 160 by 120.
        EXPECT_TRUE(engine::execute(session(), "picture.size",
                                    json::Value::object({{"width", 160}, {"height", 120}, {"lockAspect", false}})));
        EXPECT_TRUE(engine::execute(session(), "arrange.wrap", json::Value::object({{"wrap", "square"}})));
        // Moves the caret off the picture, so that it is not selected and a test can show that its
        // click does the selecting.
        EXPECT_TRUE(engine::execute(session(), "caret.docStart", json::Value::object()));
        (void)settle();
        return at;
    }
    layout::ObjectPlacement placed(const doc::Pos& pos)
    {
        const auto found = layout::find_object_placement(app->state.canvas->layout->pages, pos, 0);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // The empty placement below keeps a missing object from being dereferenced.
        EXPECT_TRUE(found);
        return found.value_or(layout::ObjectPlacement{});
    }
    // Window units for one layout unit on the first page. Drags multiply by it, so that a move of
    // 40 in the document stays 40 at any zoom.
    float zoom() const
    {
        return page_screen_scale(app->state.page_screen_rects, app->state.canvas->pages, 0, app->state.canvas->scale);
    }
    // From the first page's own coordinates to the window: with the page's left edge at 100 and a
    // zoom of 1.5, x = 40 lands at 160.
    Point2 screen(Point2 local) const
    {
        const Rect& page = app->state.page_screen_rects.at(0);
        return {page.min.x + local.x * zoom(), page.min.y + local.y * zoom()};
    }
    // A point given as a share of the object's rectangle: (0.5, 0.5) is the middle and (1, 1) the
    // bottom-right corner. It reads the current layout, so a point taken before a resize no longer
    // fits after it.
    Point2 at_fraction(const doc::Pos& pos, float fx, float fy)
    {
        const layout::Rect r = placed(pos).rect;
        return screen({r.x + r.w * fx, r.y + r.h * fy});
    }
    // Refers into the document itself, so read a field from it at once and do not keep it across
    // an edit. The object at the position has to be a picture, or std::get throws.
    const doc::InlineObject::Image& image(const doc::Pos& pos)
    {
        const doc::Paragraph* paragraph = doc::paragraph_at(session().document, pos.story, pos.path);
        return std::get<doc::InlineObject::Image>(doc::object_at(*paragraph, pos.off)->value);
    }
    void pointer(std::string_view method, Point2 at, json::Value extra = json::Value::object())
    {
        // The coordinates are set last, over whatever the caller passed along; extra is for things
        // such as a held Shift.
        extra.set("x", at.x);
        extra.set("y", at.y);
        control(method, std::move(extra));
    }
    // Presses, moves in six even steps and releases at the end point. The frame it returns was
    // settled before the release, so it shows the drag in progress, while the document on return
    // has the finished result.
    CapturedFrame drag(Point2 from, Point2 to, json::Value keys = json::Value::object())
    {
        pointer("ui.press", from, keys);
        for (int i = 1; i <= 6; ++i)
            pointer("ui.move", {from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6});
        const CapturedFrame during = settle();
        // The last move already reached this point: for a drag of 60 the steps are 10, 20 and so
        // on up to 60. The release therefore adds no movement.
        pointer("ui.release", to, keys);
        (void)settle();
        return during;
    }
};

TEST_F(CanvasObjectsWindow, AConnectorsEndDraggedOntoARectangleGluesThere)
{
    control("ui.focus");
    EXPECT_TRUE(engine::execute(session(), "text.insert", json::Value::object({{"text", "Two shapes and a line"}})));
    session().selection = engine::selection_caret(doc::body_pos(0, 0));
    ASSERT_TRUE(engine::execute(session(), "insert.shape", json::Value::object({{"width", 100}, {"height", 60}})));
    // Acts on the rectangle just inserted, with no selection made in between.
    ASSERT_TRUE(engine::execute(session(), "arrange.wrap", json::Value::object({{"wrap", "inFrontOfText"}})));
    // The rectangle takes offsets 0 to 3, so the caret goes just behind it and the connector is
    // stored at offset 3, where it is read back at the end.
    session().selection = engine::selection_caret(doc::body_pos(0, 3));
    ASSERT_TRUE(engine::execute(session(), "insert.shape",
                                json::Value::object({{"kind", "straightConnector"}, {"width", 80}, {"height", 40}})));
    ASSERT_TRUE(engine::execute(session(), "arrange.wrap", json::Value::object({{"wrap", "inFrontOfText"}})));
    ASSERT_TRUE(engine::execute(session(), "arrange.position",
                                json::Value::object({{"x", 250}, {"y", 200}})));
    CapturedFrame frame = settle();
    keep_screenshot(frame, "objects-connector-selected.png");
    // The ends are in the page's coordinates, so they are converted below before the pointer can
    // go to them.
    const auto ends = selected_connector_ends(app->state);
    ASSERT_TRUE(ends) << "the connector is selected and shows its ends";
    // Kept from before the drag, as the place where the glued end is expected.
    const layout::Rect target = placed(doc::body_pos(0, 0)).rect;

    // The end onto the rectangle's right side: released there, it glues to the site on that side.
    const float z = zoom();
    const Rect& page = app->state.page_screen_rects.at(0);
    const Point2 from{page.min.x + ends->end.x * z, page.min.y + ends->end.y * z};
    // The middle of the right side: for a rectangle at (72, 72) of 100 by 60, that is (172, 102)
    // on the page.
    const Point2 to{page.min.x + (target.x + target.w) * z, page.min.y + (target.y + target.h / 2) * z};
    // Written out here, not sent through drag(), because the state has to be checked between the
    // last move and the release.
    control("ui.press", json::Value::object({{"x", from.x}, {"y", from.y}}));
    for (int i = 1; i <= 6; ++i)
        control("ui.move", json::Value::object({{"x", from.x + (to.x - from.x) * i / 6}, {"y", from.y + (to.y - from.y) * i / 6}}));
    frame = settle();
    keep_screenshot(frame, "objects-connector-end-drag.png");
    EXPECT_TRUE(app->state.canvas->objects.connector_end) << "the end is being dragged";
    control("ui.release", json::Value::object({{"x", to.x}, {"y", to.y}}));
    frame = settle();
    frame = settle();
    keep_screenshot(frame, "objects-connector-glued.png");
    const doc::Paragraph* paragraph = doc::paragraph_at(session().document, doc::StoryRef::body(), {0});
    // The connector's record is read from the document, so that the glue is shown to be stored and
    // not just drawn.
    const auto& connector = std::get<doc::InlineObject::Shape>(doc::object_at(*paragraph, 3)->value);
    ASSERT_TRUE(connector.extra.end) << "the end glued to the rectangle";
    const auto after = selected_connector_ends(app->state);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->start.x, ends->start.x, 0.5f) << "the start stayed";
    EXPECT_NEAR(after->end.x, target.x + target.w, 2);
}

TEST_F(CanvasObjectsWindow, AClickSelectsAPictureItsCornerResizesItAndADragMovesIt)
{
    const doc::Pos picture = floating_picture();
    // Shows that nothing is selected beforehand, so the selection below can only come from the
    // click.
    EXPECT_FALSE(engine::selected_inline_object(session()));
    pointer("ui.click", at_fraction(picture, 0.5f, 0.5f));
    CapturedFrame frame = settle();
    ASSERT_EQ(engine::selected_inline_object(session()), picture) << "the click selected the picture";
    keep_screenshot(frame, "objects-picture-selected.png");
    // The handle at the bottom-right corner is drawn white over the picture's edge.
    const Point2 corner = at_fraction(picture, 1, 1);
    // Pixels for one window unit: a frame 2880 wide of a window 1440 wide gives 2. The handle's
    // place is in window units and the frame is indexed in pixels.
    const float ppp = static_cast<float>(frame.width) / app->state.window_size.x;
    expect_near(frame, static_cast<int>(corner.x * ppp), static_cast<int>(corner.y * ppp), {255, 255, 255}, 30);

    const std::size_t undo_before = session().undo_stack.size();
    const float z = zoom();
    (void)drag(corner, {corner.x + 40 * z, corner.y + 5 * z});
    // The width grows by 40, from 160 to 200, which is a factor of 1.25, so the height becomes 120
    // * 1.25 = 150, although the pointer went down by only 5.
    EXPECT_NEAR(image(picture).w, 200, 1);
    EXPECT_NEAR(image(picture).h, 150, 1) << "the corner keeps the picture's proportions";
    // The six moves of the drag must not each leave an undo step.
    EXPECT_EQ(session().undo_stack.size(), undo_before + 1) << "the resize is one undo step";

    json::Value shift = json::Value::object({{"shift", true}});
    // Taken again, as the first resize moved the corner.
    const Point2 corner2 = at_fraction(picture, 1, 1);
    (void)drag(corner2, {corner2.x - 40 * z, corner2.y}, shift);
    EXPECT_NEAR(image(picture).w, 160, 1);
    // The width goes back from 200 to 160; with the proportions kept, the height would have
    // returned to 120.
    EXPECT_NEAR(image(picture).h, 150, 1) << "with Shift the height stays";

    const layout::Rect before = placed(picture).rect;
    // The middle is away from the handles on the edges, so the drag moves the picture and does not
    // resize it.
    const Point2 middle = at_fraction(picture, 0.5f, 0.5f);
    frame = drag(middle, {middle.x + 90 * z, middle.y + 60 * z});
    keep_screenshot(frame, "objects-picture-moving.png");
    const layout::Rect after = placed(picture).rect;
    // The pointer went 90 times the zoom in the window, which is 90 in the layout's own units.
    EXPECT_NEAR(after.x, before.x + 90, 1.5);
    EXPECT_NEAR(after.y, before.y + 60, 1.5);
    // Two resizes and one move, one step each.
    EXPECT_EQ(session().undo_stack.size(), undo_before + 3);
    keep_screenshot(settle(), "objects-picture-moved.png");
}

TEST_F(CanvasObjectsWindow, TheRotationKnobTurnsThePictureInOneUndoStep)
{
    const doc::Pos picture = floating_picture();
    pointer("ui.click", at_fraction(picture, 0.5f, 0.5f));
    (void)settle();
    ASSERT_EQ(engine::selected_inline_object(session()), picture);
    const std::size_t undo_before = session().undo_stack.size();
    // The knob stands above the middle of the top edge; carried round to the right of the centre,
    // at the centre's height, the picture turns a quarter clockwise.
    const Point2 top = at_fraction(picture, 0.5f, 0);
    const Point2 centre = at_fraction(picture, 0.5f, 0.5f);
    // The knob's distance is in window units and is not multiplied by the zoom, unlike the
    // distances inside the page.
    const CapturedFrame during = drag({top.x, top.y - kKnobDistance}, {centre.x + 120, centre.y});
    keep_screenshot(during, "objects-picture-turning.png");
    // From straight above the centre to straight right of it is a quarter turn clockwise, so 90
    // degrees.
    EXPECT_NEAR(layout::normalised_degrees(placed(picture).transform.deg), 90, 1);
    EXPECT_EQ(session().undo_stack.size(), undo_before + 1) << "the turn is one undo step";
    keep_screenshot(settle(), "objects-picture-turned.png");
}

TEST_F(CanvasObjectsWindow, CropModeShowsTheMarksAndADraggedMarkCropsThePicture)
{
    const doc::Pos picture = floating_picture();
    pointer("ui.click", at_fraction(picture, 0.5f, 0.5f));
    (void)settle();
    // Crop mode works on the selected picture, which is why the click comes first.
    ASSERT_TRUE(dispatch_command(app->state, "ui.crop", json::Value::object()));
    keep_screenshot(settle(), "objects-crop-mode.png");
    const float z = zoom();
    const Point2 bottom = at_fraction(picture, 0.5f, 1);
    const CapturedFrame during = drag(bottom, {bottom.x, bottom.y - 30 * z});
    keep_screenshot(during, "objects-crop-dragging.png");
    // The mark goes up by 30 of the picture's 120, so 30 / 120 = 0.25 is cut from the bottom, and
    // 120 - 30 = 90 of the height is left. The rest of the picture is not squeezed.
    EXPECT_NEAR(image(picture).crop[3], 0.25, 0.01);
    EXPECT_NEAR(image(picture).h, 90, 1);
    keep_screenshot(settle(), "objects-crop-done.png");
    control("ui.key", json::Value::object({{"key", "Escape"}}));
    (void)settle();
    EXPECT_FALSE(crop_target(app->state)) << "Escape ends crop mode";
}

TEST_F(CanvasObjectsWindow, ATablesColumnBorderResizesItAndItsMoveHandleSelectsIt)
{
    control("ui.focus");
    ASSERT_TRUE(engine::execute(session(), "insert.table", json::Value::object({{"rows", 3}, {"cols", 3}})));
    (void)settle();
    // Reads the first page's layout on each call, so the same lambda gives the table before and
    // after the drag. It counts on the table being the first one on that page.
    auto table = [&] {
        const auto tables = engine::tables_on_page(app->state.canvas->layout->pages.at(0), session().document);
        EXPECT_FALSE(tables.empty());
        return tables.empty() ? engine::TableDragGeometry{} : tables.front();
    };
    const engine::TableDragGeometry before = table();
    // Three columns have four borders, numbered 0 to 3 from the left. This has to hold before the
    // borders are indexed below.
    ASSERT_EQ(before.columns.size(), 4u);
    // Halfway down the second row, so the pointer meets the column border away from the row
    // borders.
    const float y = (before.rows.at(1).top + before.rows.at(1).bottom) / 2;
    // Hovering the table shows its move handle.
    pointer("ui.move", screen({before.columns[1] + 20, y}));
    keep_screenshot(settle(), "objects-table-hover.png");

    const std::size_t undo_before = session().undo_stack.size();
    // Border 2 lies between the second and the third column. Moving it right by 36 widens the
    // second and narrows the third by as much, so border 3, the table's right edge, stays.
    const Point2 border = screen({before.columns[2], y});
    (void)drag(border, {border.x + 36 * zoom(), border.y});
    const engine::TableDragGeometry after = table();
    EXPECT_NEAR(after.columns[2], before.columns[2] + 36, 0.5) << "the border follows the drag";
    EXPECT_NEAR(after.columns[3], before.columns[3], 0.5) << "the table keeps its width";
    EXPECT_EQ(session().undo_stack.size(), undo_before + 1);

    // The move handle lies just outside the table, so the click goes 6 units above and to the left
    // of its top-left corner.
    pointer("ui.click", screen({before.columns[0] - 6, before.rows.at(0).top - 6}));
    (void)settle();
    EXPECT_EQ(table_selection_shape(session()), TableSelectionShape::WholeTable) << "the move handle selects it";
}

TEST_F(CanvasObjectsWindow, TheControlAtTheCaretIsOutlinedWithItsTitleAndDropDownButton)
{
    control("ui.focus");
    ASSERT_TRUE(engine::execute(session(), "text.insert", json::Value::object({{"text", "Colour: "}})));
    ASSERT_TRUE(engine::execute(session(), "developer.comboBox",
                                json::Value::object({{"title", "Favourite colour"}, {"items", json::Value::array({"Red", "Green"})}})));
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "objects-content-control.png");
    const auto painted = painted_content_controls(app->state);
    // Exactly one control is expected, and painted[0] is read next.
    ASSERT_EQ(painted.size(), 1u);
    const auto button = control_button_rect(painted[0]);
    ASSERT_TRUE(button) << "a combo box at the caret shows its button";
    const float ppp = static_cast<float>(frame.width) / app->state.window_size.x;
    // The button's arrow is drawn in the text colour at its middle.
    const int cx = static_cast<int>((button->min.x + button->max.x) / 2 * ppp);
    const int cy = static_cast<int>((button->min.y + button->max.y) / 2 * ppp);
    // The offset of the pixel's first byte: whole rows above it, then the columns, at four bytes a
    // pixel.
    const std::size_t at = (static_cast<std::size_t>(cy) * frame.width + static_cast<std::size_t>(cx)) * 4;
    // Checks the last byte that is read, so a button outside the frame fails the test and does not
    // read past the buffer.
    ASSERT_LT(at + 2, frame.rgba.size());
    // The limit of 480 means an average below 160 for each colour, well under a light button's
    // fill.
    EXPECT_LT(frame.rgba[at] + frame.rgba[at + 1] + frame.rgba[at + 2], 3 * 160) << "a dark arrow";

    // The button opens the list; a choice fills the control in and closes it.
    pointer("ui.click", {(button->min.x + button->max.x) / 2, (button->min.y + button->max.y) / 2});
    (void)settle();
    keep_screenshot(settle(), "objects-content-control-list.png");
    const auto green = widget("control-item:Green");
    // The entry exists as a widget only while the list is drawn, so finding it shows the list is
    // open, and missing it later shows it is closed.
    ASSERT_TRUE(green) << "the list is open";
    pointer("ui.click", {(green->rect.min.x + green->rect.max.x) / 2, (green->rect.min.y + green->rect.max.y) / 2});
    (void)settle();
    (void)settle();
    EXPECT_FALSE(widget("control-item:Green")) << "the choice closed it";
    // The text is asked of the engine, so the choice has to have reached the document and not just
    // the drawing.
    const auto text = engine::execute(session(), "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(*text->get("text")->as_string()).find("Green"), std::string::npos) << text->to_compact();
}

// One transient panel owns the screen at a time: a control's open list and a report window of
// the dialog slot. The one that owns keeps it while it is open, a panel that opens meanwhile is
// closed at once (but a report asked for takes the screen from a list), and the owner closes on a
// press outside it or when the ribbon tab changes. Every step waits for the state it expects, never
// for a time: the page's word "Colour" is flagged in US English, and no menu of its own may open
// over the page while a report owns the screen.
TEST_F(CanvasObjectsWindow, OneTransientPanelOwnsTheScreenAndAListClosesOnAPressOutsideOrATabChange)
{
    control("ui.focus");
    ASSERT_TRUE(engine::execute(session(), "text.insert", json::Value::object({{"text", "Colour: "}})));
    ASSERT_TRUE(engine::execute(session(), "developer.comboBox",
                                json::Value::object({{"title", "Favourite colour"}, {"items", json::Value::array({"Red", "Green"})}})));
    (void)settle();
    // The button stands at the control while the caret is in it, and moves with the control's text.
    const auto button = [&]() -> std::optional<Rect> {
        const auto painted = painted_content_controls(app->state);
        // No rectangle unless exactly one control is drawn. It is worked out on each call, because
        // the button moves when the control's text changes.
        return painted.size() == 1 ? control_button_rect(painted[0]) : std::nullopt;
    };
    ASSERT_TRUE(button());
    const auto owner = [&] { return app->state.popup_surface.owner; };
    const auto list_open = [&] { return widget("control-item:Green").has_value(); };
    // Waits for both the drawn list and the recorded owner, so that the steps after it start with
    // the two in agreement. An ASSERT in here leaves only the lambda, not the test.
    const auto open_list = [&] {
        const std::optional<Rect> at = button();
        ASSERT_TRUE(at) << "the caret is in the control";
        control("ui.click", json::Value::object({{"x", centre(*at).x}, {"y", centre(*at).y}}));
        (void)settle_until([&] { return list_open() && owner() == PopupOwner::ContentControl; });
        ASSERT_TRUE(list_open()) << "the list is open";
        EXPECT_EQ(owner(), PopupOwner::ContentControl);
    };
    const auto report_open = [&] { return app->state.dialog && app->state.dialog->kind == kLocalReportDialog; };
    // Asks and waits but checks nothing itself, so each caller states what it expects of the
    // report.
    const auto ask_report = [&] {
        control("ui.dialog", json::Value::object({{"name", "localReport"}}));
        (void)settle_until([&] { return report_open() && owner() == PopupOwner::LocalReportConfirmation; });
    };

    // A report asked for while the list owns the screen takes it: the list gives way.
    open_list();
    ask_report();
    EXPECT_TRUE(report_open()) << "the report is not refused";
    EXPECT_FALSE(list_open()) << "the list closed";
    EXPECT_EQ(owner(), PopupOwner::LocalReportConfirmation);
    // Empties the dialog slot directly, without its Cancel button, and then waits until the owner
    // has followed.
    app->state.dialog.reset();
    (void)settle_until([&] { return owner() == PopupOwner::None; });

    // A ribbon tab change drops the list, and nothing takes the screen in that frame.
    open_list();
    // Makes sure the tab is drawn before it is clicked, as the change of tab is the point of this
    // step.
    ASSERT_TRUE(widget("tab:Insert"));
    click_widget("tab:Insert");
    (void)settle();
    // Looks at the stored popup and not just at its widgets, so a list that is hidden but still
    // held would fail here.
    EXPECT_FALSE(app->state.canvas->objects.control_popup) << "the tab changed";
    EXPECT_EQ(owner(), PopupOwner::None);

    // On the new tab the button opens the list again, and a choice from it fills the control in.
    open_list();
    keep_screenshot(settle(), "popup-surface-list-after-tab-change.png");
    const std::optional<WidgetRecord> green = widget("control-item:Green");
    ASSERT_TRUE(green);
    control("ui.click", json::Value::object({{"x", centre(green->rect).x}, {"y", centre(green->rect).y}}));
    (void)settle_until([&] { return !list_open() && owner() == PopupOwner::None; });
    EXPECT_FALSE(list_open()) << "the choice closed it";
    const auto text = engine::execute(session(), "document.text", json::Value::object());
    ASSERT_TRUE(text);
    EXPECT_NE(std::string(*text->get("text")->as_string()).find("Green"), std::string::npos) << text->to_compact();

    // With nothing else open the report owns the screen; a press inside it keeps it, and so does a
    // press on the page beside it, which must not throw away what was typed.
    ask_report();
    ASSERT_TRUE(report_open());
    EXPECT_EQ(owner(), PopupOwner::LocalReportConfirmation);
    keep_screenshot(settle(), "popup-surface-report-owns.png");
    // Found by its id to give a point inside the report window; the same button closes the window
    // at the end.
    const std::optional<WidgetRecord> cancel = widget("dialog:report.cancel");
    ASSERT_TRUE(cancel);
    // Just under the window's last button, in its margin.
    control("ui.click", json::Value::object({{"x", centre(cancel->rect).x}, {"y", cancel->rect.max.y + 2}}));
    (void)settle();
    (void)settle();
    EXPECT_TRUE(report_open()) << "a press inside the window keeps it";
    // The press inside the window did not reach the ribbon either: the tab is still the one chosen
    // earlier.
    EXPECT_EQ(app->state.ribbon_tab, "Insert");
    ASSERT_FALSE(app->state.page_screen_rects.empty());
    // A copy, not a reference, so the point is worked out from the page as it stood before the
    // click.
    const Rect page = app->state.page_screen_rects.front();
    control("ui.click", json::Value::object({{"x", page.min.x + 12}, {"y", page.min.y + 12}}));
    (void)settle();
    (void)settle();
    EXPECT_TRUE(report_open()) << "a press beside it keeps it";
    EXPECT_EQ(owner(), PopupOwner::LocalReportConfirmation);
    // The press on the page must not leave a click stored for later, or a proofing menu could open
    // once a frame gets to it.
    EXPECT_FALSE(proofing_ui(app->state).pending_click) << "no menu of the page waits to open over the report";
    click_widget("dialog:report.cancel");
    (void)settle_until([&] { return !report_open() && owner() == PopupOwner::None; });
    EXPECT_FALSE(report_open()) << "its own Cancel closes it";
    EXPECT_EQ(owner(), PopupOwner::None);

    // Once the report is gone the list opens from its button again, the caret back in the control
    // ("Colour: ", the control's start and a letter of its text).
    ASSERT_TRUE(engine::execute(session(), "caret.set", json::Value::object({{"pos", engine::pos_value(doc::body_pos(0, 8 + 3 + 1))}})));
    (void)settle();
    open_list();
}

TEST_F(CanvasObjectsWindow, ADateControlsButtonOpensItsMonthAndADayOrTodaySetsTheDate)
{
    control("ui.focus");
    ASSERT_TRUE(engine::execute(session(), "text.insert", json::Value::object({{"text", "Due: "}})));
    ASSERT_TRUE(engine::execute(session(), "developer.datePicker",
                                json::Value::object({{"title", "Due date"}, {"format", "yyyy-MM-dd"}})));
    // A fixed date, so that the month shown and its days do not depend on the day the test runs.
    ASSERT_TRUE(engine::execute(session(), "developer.setDate", json::Value::object({{"date", "2025-02-10"}})));
    // The caret into the date ("Due: ", the control's start, two digits), where the button shows.
    const auto into_date = [&] {
        ASSERT_TRUE(engine::execute(session(), "caret.set",
                                    json::Value::object({{"pos", engine::pos_value(doc::body_pos(0, 5 + 3 + 2))}})));
        (void)settle();
    };
    into_date();
    const auto painted = painted_content_controls(app->state);
    // A failure prints where the caret stood, since the control is drawn with its button only
    // while the caret is in it.
    ASSERT_EQ(painted.size(), 1u) << engine::pos_value(session().selection.focus).to_compact();
    const auto button = control_button_rect(painted[0]);
    ASSERT_TRUE(button) << "a date control at the caret shows its button";
    const Point2 middle{(button->min.x + button->max.x) / 2, (button->min.y + button->max.y) / 2};
    pointer("ui.click", middle);
    (void)settle();
    keep_screenshot(settle(), "objects-date-calendar.png");
    // February 2025: 28 days, and the 1st a Saturday, five empty cells after Monday's column.
    ASSERT_TRUE(widget("calendar:2025-02")) << "the calendar opens on the control's month";
    // Day 28 is there and day 29 is not, so the grid ends with the month's own length.
    ASSERT_TRUE(widget("calendar-day:28"));
    EXPECT_FALSE(widget("calendar-day:29"));
    const auto first = widget("calendar-day:1"), third = widget("calendar-day:3");
    ASSERT_TRUE(first && third);
    // Saturday's column is to the right of Monday's, so the 1st has the larger x although it is
    // the earlier day.
    EXPECT_GT(first->rect.min.x, third->rect.min.x) << "the 1st stands at the row's end, Monday the 3rd starts the next";

    // The arrow goes on to March; a day there sets the date and closes the calendar.
    const auto next = widget("calendar:next");
    ASSERT_TRUE(next);
    pointer("ui.click", centre(next->rect));
    (void)settle();
    ASSERT_TRUE(widget("calendar:2025-03"));
    // February has no 31st, so this day can only come from the month the arrow led to.
    const auto day = widget("calendar-day:31");
    ASSERT_TRUE(day);
    pointer("ui.click", centre(day->rect));
    (void)settle();
    (void)settle();
    EXPECT_FALSE(widget("calendar:2025-03")) << "the choice closed it";
    const auto text = engine::execute(session(), "document.text", json::Value::object());
    ASSERT_TRUE(text);
    // The date is written in the yyyy-MM-dd form that the control was given when it was made.
    EXPECT_NE(std::string(*text->get("text")->as_string()).find("2025-03-31"), std::string::npos) << text->to_compact();

    // A click on the button opens it and a second click closes it again.
    into_date();
    // Asked for again, because the new date was written into the control and the caret was set
    // anew; the rectangle from before the change is not reused.
    const auto again = painted_content_controls(app->state);
    ASSERT_EQ(again.size(), 1u) << "the caret stays in the control";
    const auto button2 = control_button_rect(again[0]);
    ASSERT_TRUE(button2);
    const Point2 middle2 = centre(*button2);
    pointer("ui.click", middle2);
    (void)settle();
    EXPECT_TRUE(widget("calendar:today"));
    // The same point as the click before. The button must close its open calendar, not close it
    // and open it again within one click.
    pointer("ui.click", middle2);
    (void)settle();
    (void)settle();
    EXPECT_FALSE(widget("calendar:today"));
}

TEST_F(CanvasObjectsWindow, TheShapesMenuShowsItsGalleryAndAButtonInsertsItsShape)
{
    control("ui.focus");
    // The shapes button belongs to the Insert tab, and it can be found only after a frame has been
    // drawn with that tab.
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    const auto shapes = widget("insert.shape");
    ASSERT_TRUE(shapes);
    pointer("ui.click", {(shapes->rect.min.x + shapes->rect.max.x) / 2, (shapes->rect.min.y + shapes->rect.max.y) / 2});
    (void)settle();
    const CapturedFrame menu = settle();
    keep_screenshot(menu, "objects-shapes-menu.png");
    // A sample from different parts of the menu: plain shapes, connectors and the drawing canvas
    // entry below them.
    for (const char* id : {"shape:Rectangle", "shape:Oval", "shape:Straight Arrow Connector", "shape:Curved Arrow Connector",
                           "menu:insert.canvas:New Drawing Canvas"})
        EXPECT_TRUE(widget(id)) << id;
    const auto rectangle = widget("shape:Rectangle"), triangle = widget("shape:Triangle");
    ASSERT_TRUE(rectangle && triangle);
    // Checks the side-by-side order: the rectangle's button ends before the triangle's begins.
    EXPECT_LT(rectangle->rect.max.x, triangle->rect.min.x) << "the first row runs from the left";
    EXPECT_NEAR(rectangle->rect.width(), 40, 1);
    const auto oval = widget("shape:Oval");
    ASSERT_TRUE(oval);
    pointer("ui.click", {(oval->rect.min.x + oval->rect.max.x) / 2, (oval->rect.min.y + oval->rect.max.y) / 2});
    (void)settle();
    (void)settle();
    EXPECT_FALSE(widget("shape:Oval")) << "the menu closed";
    const auto selected = engine::selected_inline_object(session());
    ASSERT_TRUE(selected) << "the new shape is selected";
    const doc::Paragraph* paragraph = doc::paragraph_at(session().document, selected->story, selected->path);
    // get_if gives null for an object of another kind, which the ASSERT reports; std::get would
    // throw instead.
    const auto* shape = std::get_if<doc::InlineObject::Shape>(&doc::object_at(*paragraph, selected->off)->value);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, doc::ShapeKind::Ellipse);
    // If the focus stayed with the menu, the next keys would not reach the new shape or the text.
    EXPECT_TRUE(app->state.canvas->has_focus) << "the keyboard is back on the document";
}

}
}
