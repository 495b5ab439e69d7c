// The Size groups of the object tabs in the window's own frames: the fields show the selected
// object's size, a drag resizes, crops or turns it as it goes and is taken back by one undo, and
// the alternative text goes to the picture it was typed for and no other.

#include "display_fixtures.h"

#include "base/base64.h"
#include "engine/cmd/routines.h"
#include "engine/executor.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/ribbon/size_fields.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// Drives the Size groups through recorded widget rectangles: a test looks up a field, sends
// pointer or key input at its place, lets the frames settle, then reads the session to see what
// changed. Shapes, charts and pictures are set up by engine commands directly, so only the fields
// under test go through the window. The size, crop, rotation and alternative text are read from
// the current selection, so an object has to be selected before its values are read. Undo depth is
// taken after the setup, which keeps the insertion's own steps out of the count.
class SizeGroups : public RibbonInProcess {
protected:
    void show_tab(std::string_view tab)
    {
        control("ui.tab", json::Value::object({{"tab", tab}}));
        (void)settle();
        // A failed assertion leaves only this helper, not the test that called it, so a test still
        // checks that its widgets exist before using them.
        ASSERT_EQ(app->state.ribbon_tab, tab);
    }

    // Pastes a picture at the end and selects it, as the three bytes of its anchor; returns the
    // anchor's end.
    doc::Pos paste_picture()
    {
        engine::Session& s = app->state.session;
        render::Pixmap square;
        square.width = 40;
        square.height = 30;
        // Four bytes a pixel, 40 x 30 x 4 = 4800 in all, every one 200, so the buffer fits the
        // width and height given to the encoder.
        square.data.assign(std::size_t{40} * 30 * 4, 200);
        const std::string png = base::base64_encode(render::encode_png(square));
        EXPECT_TRUE(engine::execute(s, "caret.docEnd", json::Value::object()));
        EXPECT_TRUE(engine::execute(s, "edit.pasteSpecial", json::Value::object({{"as", "png"}, {"picture", png}})));
        // Copied before the selection changes: the caret stands just after the pasted anchor, and
        // that place is what later calls need to select this picture again.
        const doc::Pos end = s.selection.focus;
        select_picture(end);
        return end;
    }

    void select_picture(const doc::Pos& end)
    {
        doc::Pos start = end;
        // `end` must stand directly after an anchor. With an anchor ending at offset 3 the
        // selection runs from 0 to 3; any other position would select something else.
        start.off -= 3;
        EXPECT_TRUE(engine::execute(app->state.session, "select.range",
                                    json::Value::object({{"anchor", engine::pos_value(start)},
                                                         {"focus", engine::pos_value(end)}})));
        (void)settle();
    }

    // A drag of the field's middle by `dx` pixels.
    void drag(const WidgetRecord& w, float dx)
    {
        // The height stays the same from start to finish, so only the horizontal movement can
        // change the value.
        const float y = (w.rect.min.y + w.rect.max.y) / 2;
        const float x = (w.rect.min.x + w.rect.max.x) / 2;
        control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x + dx}, {"toY", y}, {"steps", 8}}));
        (void)settle();
    }

    void click_at(const WidgetRecord& w)
    {
        // The rectangle comes from the frame in which the widget was looked up, so a record is
        // good only while the layout has not moved it.
        control("ui.click", json::Value::object({{"x", (w.rect.min.x + w.rect.max.x) / 2},
                                                 {"y", (w.rect.min.y + w.rect.max.y) / 2}}));
        (void)settle();
    }

    std::string picture_alt() const
    {
        const auto text = selected_picture_text(app->state.session);
        // The marker keeps a lost selection apart from a picture with empty text, so a check
        // against "" cannot pass when no picture is selected.
        return text ? text->alt : std::string("(no picture)");
    }

    void insert_shape()
    {
        engine::Session& s = app->state.session;
        ASSERT_TRUE(engine::execute(s, "insert.shape", json::Value::object({{"kind", "rectangle"}})));
        (void)engine::execute(s, "select.objects", json::Value::object());
        (void)settle();
    }
};

TEST_F(SizeGroups, ADragResizesTheShapeAsItGoesAndOneUndoTakesItBack)
{
    insert_shape();
    show_tab("Shape Format");
    const CapturedFrame frame = settle();
    keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", "size-group-shape");
    const auto width = widget("size:shape.width");
    const auto height = widget("size:shape.height");
    ASSERT_TRUE(width && height);
    EXPECT_TRUE(width->enabled);
    EXPECT_FLOAT_EQ(width->rect.min.y, height->rect.min.y) << "width and height share the first row";
    EXPECT_LT(width->rect.max.x, height->rect.min.x) << "width before height";
    const auto before = selected_object_size(app->state.session);
    ASSERT_TRUE(before);
    const std::size_t steps = app->state.session.undo_stack.size();

    const float y = (width->rect.min.y + width->rect.max.y) / 2;
    const float x = (width->rect.min.x + width->rect.max.x) / 2;
    control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x + 40}, {"toY", y}, {"steps", 8}}));
    (void)settle();
    const auto after = selected_object_size(app->state.session);
    ASSERT_TRUE(after);
    // The margin of 10 asks for a real change, so a rounding difference would not pass for a
    // resize.
    EXPECT_GT(after->first, before->first + 10) << "the width follows the drag";
    EXPECT_FLOAT_EQ(after->second, before->second) << "a shape's height stays";
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1) << "the whole drag is one undo step";

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    (void)engine::execute(app->state.session, "select.objects", json::Value::object());
    // The size is read from the selection, so the shape is selected again after the undo and
    // before this reading.
    EXPECT_FLOAT_EQ(selected_object_size(app->state.session)->first, before->first);
}

TEST_F(SizeGroups, TheChartsFieldsReadHeightFirst)
{
    engine::Session& s = app->state.session;
    ASSERT_TRUE(engine::execute(s, "insert.chart", json::Value::object({{"type", "column"}})));
    (void)settle();
    show_tab("Chart Design");
    const auto height = widget("size:chart.height");
    const auto width = widget("size:chart.width");
    ASSERT_TRUE(height && width);
    // The one pixel of slack lets the rows touch: a bottom of 50 passes with a top of 50, but not
    // with a top of 49.
    EXPECT_LT(height->rect.max.y, width->rect.min.y + 1) << "height above width";
    EXPECT_TRUE(height->enabled);
}

TEST_F(SizeGroups, ThePictureRowsCropFromAnEdgeResetEveryEdgeAndTakeAltText)
{
    (void)paste_picture();
    show_tab("Picture Format");
    const CapturedFrame frame = settle();
    keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", "size-group-picture");
    const auto width = widget("size:picture.width");
    const auto left = widget("size:crop.left");
    const auto bottom = widget("size:crop.bottom");
    const auto alt = widget("size:picture.altText");
    const auto crop = widget("ui.crop");
    ASSERT_TRUE(width && left && bottom && alt && crop);
    EXPECT_LT(width->rect.max.y, left->rect.min.y) << "the crop row under the size row";
    EXPECT_LT(left->rect.max.y, alt->rect.min.y) << "the alt text row under the crop row";
    EXPECT_LT(crop->rect.max.x, left->rect.min.x) << "the Crop button leads its row";
    EXPECT_TRUE(left->enabled && alt->enabled);

    // Past 45 % the edge stops at 45 %; the whole drag is one undo step and the other edges stay.
    const std::size_t steps = app->state.session.undo_stack.size();
    drag(*left, 120);
    const auto cropped = selected_picture_crop(app->state.session);
    ASSERT_TRUE(cropped);
    EXPECT_NEAR((*cropped)[0], 0.45f, 1e-4f);
    EXPECT_FLOAT_EQ((*cropped)[1], 0);
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1);

    // The button is looked up by its command together with the arguments, so this text has to
    // match its id to the letter, including the order of the edges.
    const auto reset = widget(R"(picture.crop{"left":0,"top":0,"right":0,"bottom":0})");
    ASSERT_TRUE(reset);
    click_at(*reset);
    // The value-initialised array is four zeros, so this compares all the edges at once, the left
    // one having stood at 0.45.
    EXPECT_EQ(*selected_picture_crop(app->state.session), (std::array<float, 4>{})) << "Reset uncrops every edge";

    // Typed text reaches the picture when the field lets the keyboard go.
    click_at(*alt);
    // Text goes to the field that has the keyboard, so the click on it comes first.
    control("ui.text", json::Value::object({{"text", "A grey square"}}));
    (void)settle();
    EXPECT_EQ(picture_alt(), "") << "nothing is applied while typing";
    control("ui.key", json::Value::object({{"key", "Enter"}}));
    (void)settle();
    EXPECT_EQ(picture_alt(), "A grey square");
}

TEST_F(SizeGroups, AltTextTypedForOnePictureNeverReachesAnother)
{
    const doc::Pos first = paste_picture();
    const doc::Pos second = paste_picture();
    // Pasting left the second picture selected. The first one's position still holds because the
    // second went in at the document's end, after it.
    select_picture(first);
    show_tab("Picture Format");
    const auto alt = widget("size:picture.altText");
    ASSERT_TRUE(alt);
    click_at(*alt);
    control("ui.text", json::Value::object({{"text", "Meant for the first"}}));
    (void)settle();
    // The selection moves while the field still has the keyboard; then a click away from any
    // control takes the keyboard from whatever field holds it.
    select_picture(second);
    control("ui.click", json::Value::object({{"x", 2}, {"y", 2}}));
    (void)settle();
    EXPECT_EQ(picture_alt(), "") << "the second picture keeps its own text";
    // Going back to the first picture shows whether the draft was kept and applied once its own
    // picture was selected again.
    select_picture(first);
    EXPECT_EQ(picture_alt(), "") << "the draft was dropped, not applied later";
}

TEST_F(SizeGroups, TheShapesRotationTurnsItAsTheDragGoes)
{
    insert_shape();
    show_tab("Shape Format");
    const auto rotation = widget("size:shape.rotation");
    const auto width = widget("size:shape.width");
    ASSERT_TRUE(rotation && width);
    EXPECT_GT(rotation->rect.min.y, width->rect.max.y) << "the rotation row under the size row";
    const std::size_t steps = app->state.session.undo_stack.size();
    drag(*rotation, 30);
    const auto turned = selected_object_rotation(app->state.session);
    ASSERT_TRUE(turned);
    // The two bounds bracket the angle for a 30 pixel drag without fixing the exact degrees per
    // pixel.
    EXPECT_GT(*turned, 10.0f) << "the angle follows the drag";
    EXPECT_LT(*turned, 60.0f);
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1) << "the whole drag is one undo step";
}

}
}
