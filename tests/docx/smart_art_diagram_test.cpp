/*
 * Checks how a diagram drawing becomes graphic items and how preset shapes become polygons. The
 * first tests build a small drawing text around a shape or a group, parse it, and pass it to
 * read_diagram_drawing with theme colours and a frame size in points. The last test calls
 * preset_polygon and place_polygon directly, with sizes whose corners can be worked out by hand.
 * Lengths in the XML are EMU, 12700 to the point, and are chosen to give round numbers.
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

// Calling value() on a failed parse throws, so a mistyped fixture ends the test instead of giving
// an empty drawing.
XmlNode drawing_of(std::string_view shapes)
{
    std::string xml = "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree>";
    xml += shapes;
    xml += "</dsp:spTree></dsp:drawing>";
    return parse_xml(xml).value();
}

// The default size of 1270000 by 508000 EMU is 100 by 40 points. The solid red fill is always
// written, and extra goes in after the shape properties, where a text body belongs.
std::string shape(std::string_view xfrm_attrs, std::string_view prst, std::string_view x = "0",
                  std::string_view extra = "", std::string_view cx = "1270000")
{
    return "<dsp:sp><dsp:spPr><a:xfrm " + std::string(xfrm_attrs) + "><a:off x=\"" + std::string(x) +
           "\" y=\"0\"/><a:ext cx=\"" + std::string(cx) + "\" cy=\"508000\"/></a:xfrm><a:prstGeom prst=\"" +
           std::string(prst) + "\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></dsp:spPr>" +
           std::string(extra) + "</dsp:sp>";
}

// A shape stays a shape while its kind can still show it, and becomes a path otherwise. A rotation
// of 5400000 is 90 degrees in 60000ths: the rounded rectangle turns into a path, while the ellipse
// keeps its kind. A flipped star stays a star but a flipped rectangle does not, "yes" does not
// count as a flip, a chevron has no kind of its own, and a cloud falls back to a rectangle.
TEST(DiagramDrawing, ShapesKindsAndPaths)
{
    struct Case {
        std::string xml;
        std::size_t item;  // Shape 0, Path 1
        // Empty for the cases that expect a path, which has no kind to compare.
        std::optional<doc::ShapeKind> kind;
    };
    const Case cases[] = {
        {shape("", "roundRect"), 0, doc::ShapeKind::RoundedRectangle},
        {shape("rot=\"5400000\"", "roundRect"), 1, std::nullopt},
        {shape("rot=\"5400000\"", "ellipse"), 0, doc::ShapeKind::Ellipse},
        {shape("flipH=\"1\"", "star5"), 0, doc::ShapeKind::Star},
        {shape("flipH=\"1\"", "rect"), 1, std::nullopt},
        {shape("flipH=\"yes\"", "rect"), 0, doc::ShapeKind::Rectangle},
        {shape("", "chevron"), 1, std::nullopt},
        {shape("", "cloud"), 0, doc::ShapeKind::Rectangle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto items = read_diagram_drawing(drawing_of(c.xml), {}, {}, 500, 500);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].value.index(), c.item);
        if (c.kind) {
            EXPECT_EQ(std::get<GraphicItem::Shape>(items[0].value).kind, *c.kind);
        }
    }
    // The fill that shape() writes must not reach a line, which is an open path.
    const auto line = read_diagram_drawing(drawing_of(shape("", "line")), {}, {}, 500, 500);
    const auto& path = std::get<GraphicItem::Path>(line[0].value);
    EXPECT_FALSE(path.fill);
    EXPECT_EQ(path.segs.size(), 2u);
    // Without a complete frame the shape and its text are dropped.
    EXPECT_TRUE(read_diagram_drawing(drawing_of("<dsp:sp><dsp:spPr><a:xfrm><a:off x=\"0\"/><a:ext cx=\"1\" cy=\"1\"/>"
                                                "</a:xfrm></dsp:spPr></dsp:sp>"),
                                     {}, {}, 500, 500)
                    .empty());
}

TEST(DiagramDrawing, GroupsScaleAndTheFrameShrinks)
{
    // In points, the group sits at 10 and is 200 wide, while its child space starts at 50 and is
    // 100 wide, which gives a scale of 2. The child's 762000 EMU are 60 points in that child
    // space.
    const std::string group = "<dsp:grpSp><dsp:grpSpPr><a:xfrm><a:off x=\"127000\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"100\"/>"
                              "<a:chOff x=\"635000\" y=\"0\"/><a:chExt cx=\"1270000\" cy=\"100\"/></a:xfrm></dsp:grpSpPr>" +
                              shape("", "rect", "762000") + "</dsp:grpSp>";
    const auto items = read_diagram_drawing(drawing_of(group), {}, {}, 1000, 1000);
    ASSERT_EQ(items.size(), 1u);
    // 10 + (60 - 50) × 2 = 30 points, and the width doubles.
    EXPECT_NEAR(std::get<GraphicItem::Shape>(items[0].value).rect[0], 30, 1e-3);
    EXPECT_NEAR(std::get<GraphicItem::Shape>(items[0].value).rect[2], 200, 1e-3);
    // Twice the frame's width: everything is halved; smaller drawings keep their size.
    const auto wide = read_diagram_drawing(drawing_of(shape("", "rect", "0", "", "2540000")), {}, {}, 100, 1000);
    EXPECT_NEAR(std::get<GraphicItem::Shape>(wide[0].value).rect[2], 100, 1e-3);
    const auto small = read_diagram_drawing(drawing_of(shape("", "rect")), {}, {}, 1000, 1000);
    EXPECT_NEAR(std::get<GraphicItem::Shape>(small[0].value).rect[2], 100, 1e-3);
}

TEST(DiagramDrawing, TextLinesTakeTheirRunsAndTheTheme)
{
    // The two runs join into one line: outer spaces are trimmed and the tab turns into a space,
    // giving "abc def". The second paragraph is blank and yields no item, so only the shape and
    // one text are left. Justified text falls back to left, and the theme reference +mn-lt names
    // no real font, so the font stays unset.
    const std::string body =
        "<dsp:txBody><a:bodyPr/><a:p><a:pPr algn=\"just\"/><a:r><a:rPr sz=\"1000\" b=\"1\"><a:latin typeface=\"+mn-lt\"/>"
        "</a:rPr><a:t>  abc</a:t></a:r><a:r><a:t>\tdef  </a:t></a:r></a:p><a:p><a:r><a:t>   </a:t></a:r></a:p></dsp:txBody>";
    const std::vector<doc::Rgb> theme = {{1, 2, 3}, {4, 5, 6}};
    const auto items = read_diagram_drawing(drawing_of(shape("", "rect", "0", body)), theme, {}, 1000, 1000);
    ASSERT_EQ(items.size(), 2u);
    const auto& text = std::get<GraphicItem::Text>(items[1].value);
    EXPECT_EQ(text.text, "abc def");
    EXPECT_EQ(text.align, doc::ItemAlign::Left);
    EXPECT_TRUE(text.bold);
    EXPECT_FALSE(text.font);
    EXPECT_EQ(text.color, (doc::Rgb{4, 5, 6}));  // a filled shape takes the light theme colour
    // Default insets: a 100 × 40 point shape leaves a box 85.6 points wide.
    EXPECT_NEAR(text.rect[2], 100 - 2 * 7.2f, 1e-3);
}

TEST(PresetPolygon, OutlinesWithTheirAdjustValues)
{
    // The tip is 20 deep, half of the shorter side of 40, so the upper edge ends at 100 - 20 = 80.
    const auto chevron = preset_polygon("chevron", nullptr, 100, 40);
    EXPECT_EQ(chevron.points,
              (std::vector<std::array<double, 2>>{{0, 0}, {80, 0}, {100, 20}, {80, 40}, {0, 40}, {20, 20}}));
    // The head is also 20 long, and the shaft takes the middle half of the height, from 10 to 30.
    const auto arrow = preset_polygon("rightArrow", nullptr, 100, 40);
    EXPECT_EQ(arrow.points, (std::vector<std::array<double, 2>>{{0, 10}, {80, 10}, {80, 0}, {100, 20}, {80, 40}, {80, 30},
                                                                {0, 30}}));
    const auto geom = [](std::string_view fmla) {
        return parse_xml("<a:prstGeom xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" prst=\"hexagon\">"
                         "<a:avLst><a:gd name=\"adj\" fmla=\"" + std::string(fmla) + "\"/></a:avLst></a:prstGeom>")
            .value();
    };
    // An adjust value counts in 100000ths of the shorter side: 50000 of 40 gives 20. A formula
    // other than "val" is not worked out and leaves the default, a quarter of 40, which is 10.
    const XmlNode half = geom("val 50000");
    const XmlNode formula = geom("*/ 1 2 3");
    EXPECT_DOUBLE_EQ(preset_polygon("hexagon", &half, 100, 40).points[1][0], 20);
    EXPECT_DOUBLE_EQ(preset_polygon("hexagon", &formula, 100, 40).points[1][0], 10);
    // These counts fix how finely curves are split into points, so a change to the step size has
    // to update them.
    EXPECT_EQ(preset_polygon("pie", nullptr, 10, 10).points.size(), 38u);
    EXPECT_EQ(preset_polygon("blockArc", nullptr, 200, 100).points.size(), 74u);
    EXPECT_EQ(preset_polygon("roundRect", nullptr, 100, 40).points.size(), 28u);
    // The first corner is at 0 in a box 10 wide placed at x 5. The horizontal flip moves it to the
    // right edge, 5 + 10 = 15, and y stays at 7.
    const auto placed = place_polygon(preset_polygon("rect", nullptr, 10, 20), {5, 7, 10, 20}, 0, true, false);
    EXPECT_EQ(std::get<doc::PathSeg::Move>(placed[0].value), (doc::PathSeg::Move{15, 7}));
}

}  // namespace
}
