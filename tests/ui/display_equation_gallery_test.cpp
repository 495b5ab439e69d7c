// The equation galleries in the window's own frames: the Equation tab's structure buttons and
// symbols, the structure dropdowns and the built-in equations, each tile a picture the document's
// equation layout drew, and a click that inserts once and closes its dropdown.

#include "display_fixtures.h"

#include "engine/executor.h"
#include "test_paths.h"
#include "ui/i18n/drawn_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace calvera::ui {
namespace {

using namespace display_fixtures;

// The window runs inside the test's own process, so the tests read app->state directly and step
// the frames themselves. The usual round is to look up a widget by its id, click the middle of its
// rectangle, let the frames settle, and look up again.
class EquationGalleries : public RibbonInProcess {
protected:
    // The click goes to the middle of the rectangle: edges at 100 and 160 give 130. Frames run
    // afterwards, so the caller sees the state that the click led to.
    void click_at(const WidgetRecord& w)
    {
        control("ui.click", json::Value::object({{"x", (w.rect.min.x + w.rect.max.x) / 2},
                                                 {"y", (w.rect.min.y + w.rect.max.y) / 2}}));
        (void)settle();
    }

    // Frames until the pictures are made: a frame makes a few of them.
    CapturedFrame settle_pictures()
    {
        // Settling alone does not wait for the pictures, so a fixed 40 frames follow and the last
        // one is returned. A test that counts colours must use a frame from here.
        CapturedFrame frame = settle();
        for (int i = 0; i < 40; ++i)
            frame = host->run_frame_and_capture(*app);
        return frame;
    }

    void keep_screenshot(const CapturedFrame& frame, std::string_view name)
    {
        keep_screenshot_in(frame, "tests/ui/ribbon-screenshots", name);
    }

    // The colours inside the rectangle, shrunk by 3 px so that a tile's own outline stays out.
    static std::size_t distinct_colours(const CapturedFrame& frame, const Rect& r)
    {
        // A set keeps each colour once, packed as 24 bits without the fourth byte. The rectangle
        // must lie inside the frame, as nothing is clipped. With 3 pixels off each side, one from
        // 10 to 17 leaves only column 13, and one 6 wide or less counts nothing.
        std::set<std::uint32_t> seen;
        for (int y = static_cast<int>(r.min.y) + 3; y < static_cast<int>(r.max.y) - 3; ++y) {
            for (int x = static_cast<int>(r.min.x) + 3; x < static_cast<int>(r.max.x) - 3; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)) * 4;
                seen.insert(std::uint32_t{frame.rgba[at]} << 16 | std::uint32_t{frame.rgba[at + 1]} << 8 |
                            frame.rgba[at + 2]);
            }
        }
        return seen.size();
    }

    std::size_t widgets_starting(std::string_view prefix) const
    {
        // Tiles of one kind share an id prefix, so this counts those on show; zero is how the
        // tests tell that a dropdown has closed.
        return static_cast<std::size_t>(std::ranges::count_if(
            app->state.widgets, [&](const WidgetRecord& w) { return w.id.starts_with(prefix); }));
    }

    // A failed command or a missing text gives an empty string, which fails the comparisons in the
    // tests without a null being followed.
    std::string equation_linear()
    {
        auto got = engine::execute(app->state.session, "equation.get", json::Value::object());
        if (!got)
            return {};
        const json::Value* linear = got->get("linear");
        return linear && linear->is_string() ? std::string(linear->str()) : std::string();
    }

    // The equation goes in through the engine before the Equation tab is asked for, and the last
    // assertion confirms that the tab is the one shown. A fatal failure here leaves only this
    // helper, not the test that called it.
    void edit_new_equation()
    {
        control("ui.focus");
        ASSERT_TRUE(engine::execute(app->state.session, "insert.equation", json::Value::object()));
        control("ui.tab", json::Value::object({{"tab", "Equation"}}));
        (void)settle_pictures();
        ASSERT_EQ(app->state.ribbon_tab, "Equation");
    }
};

TEST_F(EquationGalleries, TheEquationTabShowsItsStructuresAsPictures)
{
    edit_new_equation();
    const CapturedFrame frame = settle_pictures();
    keep_screenshot(frame, "equation-tab-1440");
    for (std::string_view kind : {"fraction", "radical", "largeOperator", "matrix"}) {
        SCOPED_TRACE(kind);
        // A button's id is its command followed by its parameters as JSON, so the quotes and
        // braces must match exactly.
        const auto button = widget("equation.insertStructure{\"kind\":\"" + std::string(kind) + "\"}");
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->enabled);
        // The upper part holds the picture: more than a flat fill and a label.
        const Rect picture{button->rect.min, {button->rect.max.x, button->rect.min.y + 37}};
        EXPECT_GT(distinct_colours(frame, picture), 6u);
    }
    ASSERT_TRUE(widget("equation.gallery"));
    EXPECT_TRUE(widget("eq_symbol:\xc2\xb1")) << "the Symbols group opens on Basic Math";
    EXPECT_TRUE(widget("eq_symbols_more"));
}

TEST_F(EquationGalleries, ANarrowWindowKeepsEveryStructureWithinReach)
{
    edit_new_equation();
    // 760 is the least width the window takes, so this is the tightest layout the ribbon has to
    // manage.
    control("ui.resize", json::Value::object({{"width", 760}, {"height", 900}}));
    const CapturedFrame frame = settle_pictures();
    keep_screenshot(frame, "equation-tab-760");
    // Each structure button is drawn, or its group is a button that opens it.
    const auto fraction = widget("equation.insertStructure{\"kind\":\"fraction\"}");
    const auto group = widget("group:Structures");
    ASSERT_TRUE(fraction || group);
    if (!fraction) {
        click_at(*group);
        EXPECT_TRUE(widget("equation.insertStructure{\"kind\":\"matrix\"}")) << "the group's popup holds them";
    }
    // The widgets include those of the group's popup if it was opened above. The bound of 761
    // allows one pixel beyond the window's width of 760.
    for (const WidgetRecord& w : app->state.widgets) {
        if (w.id.starts_with("equation.") || w.id.starts_with("eq_") || w.id.starts_with("group:")) {
            EXPECT_LE(w.rect.max.x, 761) << w.id << " stands inside the window";
        }
    }
}

TEST_F(EquationGalleries, AStructureTileInsertsOnceAndClosesItsDropdown)
{
    edit_new_equation();
    const auto fraction = widget("equation.insertStructure{\"kind\":\"fraction\"}");
    ASSERT_TRUE(fraction);
    click_at(*fraction);
    const CapturedFrame open = settle_pictures();
    keep_screenshot(open, "equation-structures-fraction");
    EXPECT_EQ(widgets_starting("eq_structure:"), 10u) << "the fraction sections' four and six structures";
    const auto stacked = widget("eq_structure:frac.stacked");
    const auto common = widget("eq_structure:frac.half");
    ASSERT_TRUE(stacked && common);
    // The dropdown has two tile widths: 60 for a structure and 158 for a ready-made fraction.
    EXPECT_FLOAT_EQ(stacked->rect.width(), 60);
    EXPECT_FLOAT_EQ(common->rect.width(), 158);
    EXPECT_GT(distinct_colours(open, stacked->rect), 6u) << "the tile shows the structure's picture";
    EXPECT_GT(distinct_colours(open, common->rect), 6u);

    // The revision is taken after the equation was inserted and the dropdown opened, so the rise
    // checked below comes from the tile's click alone.
    const std::uint64_t revision = app->state.session.revision;
    click_at(*stacked);
    (void)settle();
    EXPECT_EQ(widgets_starting("eq_structure:"), 0u) << "the dropdown closed";
    // The whole linear form is compared, so a structure inserted twice would fail as well.
    EXPECT_EQ(equation_linear(), "()/()") << "an empty fraction, as the linear form writes it";
    EXPECT_GT(app->state.session.revision, revision);
}

TEST_F(EquationGalleries, InArabicTheSectionsFillFromTheRight)
{
    // The language is set before the equation is made, so that the tab's labels are drawn in
    // Arabic by the time they are read.
    control("engine.execute",
            json::Value::object({{"command", "ui.language"}, {"params", json::Value::object({{"value", "ar"}})}}));
    edit_new_equation();
    // The structure buttons read in their mathematical sense: the accent is a mark over a letter,
    // not the interface's accent colour, and a function is a mapping, not a job.
    const std::vector<std::string> labels = last_drawn_texts();
    for (const char* word : {"\u0639\u0644\u0627\u0645\u0629 \u062a\u0645\u064a\u064a\u0632", "\u062f\u0627\u0644\u0629"})
        EXPECT_NE(std::ranges::find(labels, std::string(word)), labels.end()) << word;
    const std::string colour_sense = "\u0644\u0648\u0646 \u0627\u0644\u062a\u0645\u064a\u064a\u0632";
    EXPECT_EQ(std::ranges::find(labels, colour_sense), labels.end()) << "the colour sense is not shown";
    const auto fraction = widget("equation.insertStructure{\"kind\":\"fraction\"}");
    ASSERT_TRUE(fraction);
    click_at(*fraction);
    const CapturedFrame open = settle_pictures();
    keep_screenshot(open, "equation-structures-fraction-ar");
    const auto first = widget("eq_structure:frac.stacked");
    const auto second = widget("eq_structure:frac.skewed");
    const auto common = widget("eq_structure:frac.dydx");
    ASSERT_TRUE(first && second && common);
    EXPECT_GT(first->rect.min.x, second->rect.min.x) << "the first tile stands at the right";
    // Right edges are compared because a right-to-left row starts there; tiles of different widths
    // would not share a left edge.
    EXPECT_NEAR(first->rect.max.x, common->rect.max.x, 1) << "rows share their right edge";
}

TEST_F(EquationGalleries, TheBuiltInListInsertsTheChosenEquation)
{
    control("ui.focus");
    control("ui.tab", json::Value::object({{"tab", "Insert"}}));
    (void)settle();
    // The arrow is a widget of its own beside the Insert Equation button, and it opens the list.
    // No equation exists at this point: the chosen tile has to make one.
    const auto arrow = widget("insert.equation/arrow");
    ASSERT_TRUE(arrow);
    click_at(*arrow);
    const CapturedFrame open = settle_pictures();
    keep_screenshot(open, "equation-builtins");
    EXPECT_EQ(widgets_starting("eq_builtin:"), 14u);
    const auto first = widget("eq_builtin:pythagoras");
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->rect.width(), 350);
    EXPECT_GT(distinct_colours(open, first->rect), 6u);
    click_at(*first);
    (void)settle();
    EXPECT_EQ(widgets_starting("eq_builtin:"), 0u) << "the dropdown closed";
    EXPECT_EQ(equation_linear(), "a^2+b^2=c^2");
}

TEST_F(EquationGalleries, ThePaletteInsertsASymbolOfItsCategory)
{
    edit_new_equation();
    const auto more = widget("eq_symbols_more");
    ASSERT_TRUE(more);
    click_at(*more);
    (void)settle();
    ASSERT_TRUE(widget("eq_category:0"));
    // The palette opens on category 0, so the letter looked up below is there only once category 6
    // has been clicked.
    EXPECT_TRUE(widget("eq_category:0")->checked);
    const auto scripts = widget("eq_category:6");
    ASSERT_TRUE(scripts);
    click_at(*scripts);
    const CapturedFrame frame = settle();
    keep_screenshot(frame, "equation-symbol-palette");
    // The id ends in the letter's four UTF-8 bytes. The equation was empty, so the linear form
    // afterwards must be exactly those bytes.
    const auto letter = widget("eq_palette:\xf0\x9d\x92\x9c");
    ASSERT_TRUE(letter) << "the Scripts category shows its letters";
    click_at(*letter);
    (void)settle();
    EXPECT_EQ(equation_linear(), "\xf0\x9d\x92\x9c") << "a letter outside the first plane is sent whole";
    // The category entries belong to the palette, so their absence shows that it is gone.
    EXPECT_FALSE(widget("eq_category:0")) << "the palette closed";
}

}
}
