// The SmartArt Design tab's Change Layout and Change Colors menus on a virtual display: the layouts
// as tiles drawn in the document's theme colours, the colour variants with the graphic drawn in
// each and their swatches; a choice changes the selected graphic as one undo step, the current
// choice adds none; mirrored in the Arabic interface.

#include "chrome_window_fixtures.h"

#include "doc/document.h"
#include "engine/executor.h"
#include "engine/session.h"
#include "ui/frame/app_state.h"
#include "ui/ribbon/contextual_tabs.h"
#include "ui/ribbon/ribbon_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace calvera::ui {
namespace {

class SmartArtMenusWindow : public ChromeWindow {
protected:
    void SetUp() override
    {
        ChromeWindow::SetUp();
        // The tabbed ribbon, where the Design tab comes with its graphic.
        run("ui.layout", json::Value::object({{"value", "classic"}}));
        ASSERT_TRUE(engine::execute(app->state.session, "insert.smartArt", json::Value::object({{"layout", "process"}})));
        control("ui.tab", json::Value::object({{"tab", "SmartArt Design"}}));
        (void)settle();
        ASSERT_EQ(app->state.ribbon_tab, "SmartArt Design");
    }

    // The key of the Design tab's dropdown whose hover text is `tooltip`.
    static std::string dropdown(std::string_view tooltip)
    {
        for (const CatalogueGroup& group : catalogue_groups("SmartArt Design"))
            for (const CatalogueItem& item : group.items)
                if (item.tooltip == tooltip)
                    return catalogue_item_key(item);
        return {};
    }

    void open(std::string_view tooltip, std::string_view first_row)
    {
        for (int attempt = 0; attempt < 3 && !widget(first_row); ++attempt) {
            click(dropdown(tooltip));
            (void)settle();
        }
        ASSERT_TRUE(widget(first_row)) << tooltip << " opens its gallery (" << dropdown(tooltip) << ")";
    }

    const doc::SmartArtSpec& graphic() const
    {
        const doc::SmartArtSpec* spec = selected_smart_art_spec(app->state.session);
        EXPECT_TRUE(spec) << "the graphic stays selected";
        static const doc::SmartArtSpec none;
        return spec ? *spec : none;
    }

    std::size_t undo_depth() const { return app->state.session.undo_stack.size(); }

    // Pixels of exactly `c` inside the widget's rectangle.
    static std::size_t pixels_of(const CapturedFrame& frame, const Rect& r, doc::Rgb c)
    {
        std::size_t n = 0;
        for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y)
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
                if (at + 2 < frame.rgba.size() && frame.rgba[at] == c.r && frame.rgba[at + 1] == c.g && frame.rgba[at + 2] == c.b)
                    ++n;
            }
        return n;
    }

    doc::Rgb theme(std::size_t slot) const { return app->state.session.document.settings->themeColors.at(slot); }
};

constexpr std::string_view kLayoutKeys[] = {"basicList", "process", "cycle",  "hierarchy",
                                            "pyramid",   "radial",  "matrix", "venn"};

TEST_F(SmartArtMenusWindow, ChangeLayoutTilesChangeTheGraphicAsOneStep)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool arabic = std::string_view(language) == "ar";
        run("ui.language", json::Value::object({{"value", language}}));
        (void)engine::execute(app->state.session, "smartArt.layout", json::Value::object({{"layout", "process"}}));
        (void)settle();
        open("Change Layout", "menu:smartArt.layout:basicList");
        for (std::string_view key : kLayoutKeys) {
            const auto tile = widget("menu:smartArt.layout:" + std::string(key));
            ASSERT_TRUE(tile) << key;
            EXPECT_EQ(tile->checked, key == "process") << key << ": only the current layout is marked";
        }
        // Four to a row, the first at the reading start.
        const auto list = widget("menu:smartArt.layout:basicList"), process = widget("menu:smartArt.layout:process");
        const auto pyramid = widget("menu:smartArt.layout:pyramid");
        EXPECT_EQ(arabic, list->rect.min.x > process->rect.min.x);
        EXPECT_GT(pyramid->rect.min.y, list->rect.max.y - 1) << "the fifth layout starts the second row";
        const CapturedFrame frame = settle();
        // The drawings take the theme's accent 1, the graphic's colours.
        EXPECT_GT(pixels_of(frame, list->rect, theme(4)), 20u) << "Basic List in the theme's accent";
        keep_screenshot(frame, std::string("smartart-layout-menu-") + language);

        const std::size_t before = undo_depth();
        click("menu:smartArt.layout:venn");
        (void)settle();
        EXPECT_EQ(graphic().layout, doc::SmartArtLayout::Venn);
        EXPECT_EQ(undo_depth(), before + 1) << "one undo step";
        EXPECT_FALSE(widget("menu:smartArt.layout:venn")) << "the choice closes the menu";

        open("Change Layout", "menu:smartArt.layout:venn");
        EXPECT_TRUE(widget("menu:smartArt.layout:venn")->checked);
        click("menu:smartArt.layout:venn");
        (void)settle();
        EXPECT_EQ(undo_depth(), before + 1) << "the current layout again changes nothing";
        EXPECT_FALSE(widget("menu:smartArt.layout:venn"));
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

TEST_F(SmartArtMenusWindow, ChangeColorsRowsShowTheVariantsAndApplyOne)
{
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        const bool arabic = std::string_view(language) == "ar";
        run("ui.language", json::Value::object({{"value", language}}));
        (void)engine::execute(app->state.session, "smartArt.colors", json::Value::object({{"variant", "accent1"}}));
        (void)settle();
        open("Change Colors", "menu:smartArt.colors:accent1");
        const CapturedFrame frame = settle();
        struct Row {
            std::string_view variant;
            std::size_t accent;  // a theme slot its swatches show
            bool shown;
        };
        // Accent 2's row shows accent 2 and Colorful's shows it among its five; Accent 1's does not.
        for (const Row& row : {Row{"accent1", 5, false}, Row{"accent2", 5, true}, Row{"accent6", 9, true},
                               Row{"colorful", 5, true}, Row{"colorful", 8, true}}) {
            const auto w = widget("menu:smartArt.colors:" + std::string(row.variant));
            ASSERT_TRUE(w) << row.variant;
            EXPECT_EQ(w->checked, row.variant == "accent1") << row.variant;
            EXPECT_EQ(pixels_of(frame, w->rect, theme(row.accent)) > 30, row.shown) << row.variant << " " << row.accent;
        }
        // The swatches stand at the trailing end: the right one, the left one in Arabic.
        const auto accent2 = widget("menu:smartArt.colors:accent2");
        const Rect& r = accent2->rect;
        const float mid = (r.min.x + r.max.x) / 2;
        const Rect trailing = arabic ? Rect{r.min, {mid, r.max.y}} : Rect{{mid, r.min.y}, r.max};
        const Rect leading = arabic ? Rect{{mid, r.min.y}, r.max} : Rect{r.min, {mid, r.max.y}};
        EXPECT_GT(pixels_of(frame, trailing, theme(5)), pixels_of(frame, leading, theme(5)));
        keep_screenshot(frame, std::string("smartart-colours-menu-") + language);

        const std::size_t before = undo_depth();
        click("menu:smartArt.colors:colorful");
        (void)settle();
        EXPECT_EQ(graphic().colors, doc::SmartArtColors::Colorful);
        EXPECT_EQ(undo_depth(), before + 1);
        EXPECT_FALSE(widget("menu:smartArt.colors:colorful")) << "the choice closes the menu";
    }
    run("ui.language", json::Value::object({{"value", "en"}}));
}

}
}
