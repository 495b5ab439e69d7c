/*
 * Checks the shapes that each SmartArt layout produces, the text fitted into them and the items
 * drawn from them. The layout tests build a spec with spec_of, lay it out in a frame given in
 * points, and compare geometry names or positions in the order the shapes are returned. Other
 * tests search the written drawing text, or call the font fitting and line wrapping directly with
 * sizes that can be checked by hand.
 */
#include "smart_art_fixtures.h"

#include "docx/drawing/diagram_drawing.h"
#include "docx/drawing/smart_art_drawing.h"
#include "docx/drawing/smart_art_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using namespace smart_art_fixtures;

using doc::GraphicItem;
using doc::SmartArtColors;
using doc::SmartArtLayout;
using doc::SmartArtSpec;

// The order matters because later shapes are painted over earlier ones: arrows and lines come
// first, so that the nodes cover their ends.
TEST(SmartArtLayout, ShapesOfEachLayout)
{
    struct Case {
        SmartArtLayout layout;
        std::vector<std::uint8_t> levels;
        std::vector<std::string_view> geometries;
    };
    // Deeper items do not always get a shape: in Process a level 1 item adds none, and in Radial
    // the level 2 item adds neither a line nor an ellipse. One hierarchy link takes two lines.
    // Each Venn circle takes two ellipses and a text rectangle, and with no item at level 0 there
    // is nothing to draw.
    const Case cases[] = {
        {SmartArtLayout::BasicList, {0, 0, 0, 0, 0}, {"rect", "rect", "rect", "rect", "rect"}},
        {SmartArtLayout::Process, {0}, {"roundRect"}},
        {SmartArtLayout::Process, {0, 0, 1}, {"rightArrow", "roundRect", "roundRect"}},
        {SmartArtLayout::Cycle, {0, 0, 0, 0},
         {"rightArrow", "rightArrow", "rightArrow", "rightArrow", "ellipse", "ellipse", "ellipse", "ellipse"}},
        {SmartArtLayout::Hierarchy, {0, 1}, {"line", "line", "roundRect", "roundRect"}},
        {SmartArtLayout::Pyramid, {0, 0, 0}, {"triangle", "trapezoid", "trapezoid"}},
        {SmartArtLayout::Radial, {0}, {"ellipse"}},
        {SmartArtLayout::Radial, {0, 1, 2, 1}, {"line", "line", "ellipse", "ellipse", "ellipse"}},
        {SmartArtLayout::Matrix, {0, 0, 0, 0, 0}, {"roundRect", "roundRect", "roundRect", "roundRect", "roundRect"}},
        {SmartArtLayout::Venn, {0, 0}, {"ellipse", "ellipse", "ellipse", "ellipse", "rect", "rect"}},
        {SmartArtLayout::Venn, {1, 1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        const auto shapes = layout_smart_art_shapes(spec_of(c.layout, c.levels), 600, 300);
        std::vector<std::string_view> got;
        for (const DiagramShape& s : shapes)
            got.push_back(s.geometry);
        EXPECT_EQ(got, c.geometries);
    }
    // A frame half a point wide gives no shapes at all.
    EXPECT_TRUE(layout_smart_art_shapes(spec_of(SmartArtLayout::BasicList, {0}), 0.5f, 100).empty());
}

TEST(SmartArtLayout, GeometryFollowsTheRules)
{
    // Five items in 600 × 300: three columns of 180, the short last row centred.
    const auto list = layout_smart_art_shapes(spec_of(SmartArtLayout::BasicList, {0, 0, 0, 0, 0}), 600, 300);
    EXPECT_FLOAT_EQ(list[0].w, 180);
    EXPECT_FLOAT_EQ(list[3].y, list[4].y);
    // When the row is centred, the gap left of item 3 equals the gap right of item 4, so the left
    // edge and the right edge add up to the full 600.
    EXPECT_NEAR(list[3].x + list[4].x + list[4].w, 600, 1e-3);
    // Cycle arrows are turned along the circle: the first of four lies at 45 degrees.
    const auto cycle = layout_smart_art_shapes(spec_of(SmartArtLayout::Cycle, {0, 0, 0, 0}), 400, 400);
    EXPECT_FLOAT_EQ(cycle[0].rotation, 45);
    // Colourful basic lists walk the accents round.
    const auto colourful = layout_smart_art_shapes(
        spec_of(SmartArtLayout::BasicList, std::vector<std::uint8_t>(8, 0), SmartArtColors::Colorful), 600, 300);
    std::vector<std::uint32_t> accents;
    for (const DiagramShape& s : colourful)
        accents.push_back(std::get<DiagramFill::Accent>(s.fill.value).index);
    // Accent numbers start at 1 and wrap after 6, so the seventh item gets accent 1 again.
    EXPECT_EQ(accents, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 1, 2}));
    // The hierarchy draws a two-level jump in the third row, yet under its parent.
    const auto tree = layout_smart_art_shapes(spec_of(SmartArtLayout::Hierarchy, {0, 2}), 300, 300);
    // Three levels share the height of 300, so the third row starts at 200 and the box is centred
    // in its 100 points.
    EXPECT_NEAR(tree.back().y, 2 * 100 + (100 - tree.back().h) / 2, 1e-3);
    // A single Venn circle is centred with radius D/2.
    const auto venn = layout_smart_art_shapes(spec_of(SmartArtLayout::Venn, {0}), 300, 200);
    // The height of 200 limits the circle, which leaves (300 - 200) / 2 = 50 at the left.
    EXPECT_FLOAT_EQ(venn[0].w, 200);
    EXPECT_FLOAT_EQ(venn[0].x, 50);
    // With one circle, the two ellipses are followed at index 2 by the rectangle that holds the
    // text.
    EXPECT_TRUE(venn[2].dark_text);
}

TEST(SmartArtDrawing, FontsFitAndValuesAreWrittenInEmu)
{
    const std::string roomy = write_smart_art_drawing(spec_of(SmartArtLayout::BasicList, {0, 1}), 600, 400);
    // Font sizes are written in hundredths of a point: 24 for the top item and 19 for the one
    // below it.
    EXPECT_NE(roomy.find("sz=\"2400\""), std::string::npos);
    EXPECT_NE(roomy.find("sz=\"1900\""), std::string::npos);
    EXPECT_NE(roomy.find("modelId=\"{5743A57A-0000-4000-8000-000000010000}\""), std::string::npos);
    ASSERT_TRUE(parse_xml(roomy));

    // The box is high enough that only its width limits the font. At 0.55 of the size for each
    // letter, the rate the wrapping cases below agree with, 40 letters take 198 points at size 9
    // and 220 at size 10.
    DiagramShape word;
    word.geometry = "rect";
    word.text_box = {0, 0, 200, 1000};
    word.paras = {{std::string(40, 'w'), false}};
    EXPECT_FLOAT_EQ(fit_diagram_font_size({word}), 9);
    // No size fits a box of one point, so the result stops at the lower limit of 5.
    word.text_box = {0, 0, 1, 1};
    EXPECT_FLOAT_EQ(fit_diagram_font_size({word}), 5);

    // A spec without items still gives a drawing text, just with no shapes in it.
    const std::string empty = write_smart_art_drawing(spec_of(SmartArtLayout::Cycle, {}), 600, 400);
    EXPECT_EQ(empty.find("<dsp:sp "), std::string::npos);
    const std::string pyramid = write_smart_art_drawing(spec_of(SmartArtLayout::Pyramid, {0, 0}), 300, 200);
    EXPECT_NE(pyramid.find("<a:gd name=\"adj\" fmla=\"val "), std::string::npos);
}

TEST(WrapTextLines, BreaksOnlyPastTheWidth)
{
    struct Case {
        std::string_view text;
        float size;
        std::uint32_t max_lines;
        float width;
        std::vector<std::string> expected;
    };
    // Eleven characters at size 10 need 60.5 points: a width of 60 breaks the line and exactly
    // 60.5 does not. Words past the line limit are dropped, and a word wider than the box is kept
    // whole on a line of its own.
    const Case cases[] = {
        {"aaaaa bbbbb", 10, 10, 60, {"aaaaa", "bbbbb"}},
        {"aaaaa bbbbb", 10, 10, 60.5f, {"aaaaa bbbbb"}},
        {"aa bb cc", 10, 2, 12, {"aa", "bb"}},
        {"aa bb", 10, 0, 100, {}},
        {"   ", 10, 5, 100, {}},
        {"averyverylongword x", 10, 5, 10, {"averyverylongword", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrap_text_lines(c.text, c.size, c.max_lines, c.width), c.expected);
    }
}

// The loop casts 0 to 7 to the layout enum, so a new layout needs a higher bound. The text is
// searched, not compared, because an item may share its text with the lines of its children.
TEST(SmartArtGraphicItems, TheCanvasShowsTheSavedShapes)
{
    for (std::size_t layout = 0; layout < 8; ++layout) {
        SCOPED_TRACE(layout);
        const auto spec = spec_of(static_cast<SmartArtLayout>(layout), {0, 1, 0, 0});
        const auto items = smart_art_graphic_items(spec, {}, 400, 300);
        bool text = false;
        for (const GraphicItem& item : items)
            if (const auto* t = std::get_if<GraphicItem::Text>(&item.value))
                text |= t->text.find("Item 0") != std::string::npos;
        EXPECT_TRUE(text);
    }
}

}  // namespace
}
