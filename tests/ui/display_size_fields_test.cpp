// The Size groups of the object tabs in the window's own frames: the fields show the selected
// object's size, a drag resizes it as it goes and is taken back by one undo.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "test_paths.h"
#include "ui/ribbon/size_fields.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

class SizeGroups : public RibbonInProcess {
protected:
    void show_tab(std::string_view tab)
    {
        control("ui.tab", json::Value::object({{"tab", tab}}));
        (void)settle();
        ASSERT_EQ(app->state.ribbon_tab, tab);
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
    EXPECT_LT(width->rect.max.y, height->rect.min.y + 1) << "width above height";
    const auto before = selected_object_size(app->state.session);
    ASSERT_TRUE(before);
    const std::size_t steps = app->state.session.undo_stack.size();

    const float y = (width->rect.min.y + width->rect.max.y) / 2;
    const float x = (width->rect.min.x + width->rect.max.x) / 2;
    control("ui.drag", json::Value::object({{"x", x}, {"y", y}, {"toX", x + 40}, {"toY", y}, {"steps", 8}}));
    (void)settle();
    const auto after = selected_object_size(app->state.session);
    ASSERT_TRUE(after);
    EXPECT_GT(after->first, before->first + 10) << "the width follows the drag";
    EXPECT_FLOAT_EQ(after->second, before->second) << "a shape's height stays";
    EXPECT_EQ(app->state.session.undo_stack.size(), steps + 1) << "the whole drag is one undo step";

    ASSERT_TRUE(engine::execute(app->state.session, "edit.undo", json::Value::object()));
    (void)engine::execute(app->state.session, "select.objects", json::Value::object());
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
    EXPECT_LT(height->rect.max.y, width->rect.min.y + 1) << "height above width";
    EXPECT_TRUE(height->enabled);
}

}
}
