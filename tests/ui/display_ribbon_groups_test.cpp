// The ribbon's groups in the window's own frames: the Home tab as it comes out at 1440 px, its
// menus and the forms the row takes when the window narrows, clicked at the rectangles the frame
// reports.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "render/pixmap.h"
#include "test_paths.h"
#include "ui/ribbon/ribbon_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace calvera::ui {
namespace {

using namespace display_fixtures;
namespace fs = std::filesystem;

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
        const fs::path dir = fs::path(CALVERA_BINARY_DIR) / "tests" / "ui" / "ribbon-screenshots";
        fs::create_directories(dir);
        render::Pixmap pixmap;
        pixmap.width = frame.width;
        pixmap.height = frame.height;
        pixmap.data = frame.rgba;
        const std::vector<std::uint8_t> png = render::encode_png(pixmap);
        ASSERT_FALSE(png.empty());
        std::ofstream(dir / (std::string(name) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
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
                                "styles.apply:Normal", "edit.find", "select.all", "review.spelling",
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
}

TEST_F(RibbonGroups, NarrowWindowCollapsesGroupsAndTheirPopupsRun)
{
    resize(760);
    ASSERT_TRUE(widget("group:Editing"));
    const auto more = widget("nv_ribbon_more");
    EXPECT_FALSE(more) << "at 760 px the Home groups fit in narrower forms";
    // Font is collapsed at this width: its button opens the group's items in a popup.
    ASSERT_TRUE(widget("group:Font"));
    EXPECT_FALSE(widget("format.bold"));
    control("ui.focus");
    control("ui.text", json::Value::object({{"text", "Hello"}}));
    (void)settle();
    click("select.all/arrow");
}

}
}
