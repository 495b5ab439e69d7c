#include "docx/diagram_drawing.h"
#include "docx/smart_art_drawing.h"
#include "docx/smart_art_parts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

using doc::GraphicItem;
using doc::SmartArtColors;
using doc::SmartArtLayout;
using doc::SmartArtSpec;

SmartArtSpec spec_of(SmartArtLayout layout, std::vector<std::uint8_t> levels,
                     SmartArtColors colors = SmartArtColors::Accent1)
{
    SmartArtSpec spec;
    spec.layout = layout;
    spec.colors = colors;
    for (std::size_t i = 0; i < levels.size(); ++i)
        spec.items.push_back({"Item " + std::to_string(i) + " & <more>", levels[i]});
    return spec;
}

std::optional<SmartArtSpec> reread(const std::string& xml)
{
    auto root = parse_xml(xml);
    if (!root)
        return std::nullopt;
    return read_smart_art_data_model(*root);
}

std::string replaced(std::string xml, std::string_view from, std::string_view to)
{
    xml.replace(xml.find(from), from.size(), to);
    return xml;
}

TEST(SmartArtDataModel, EveryLayoutAndColourReadsBack)
{
    for (std::size_t layout = 0; layout < 8; ++layout) {
        for (std::size_t colors = 0; colors < 7; ++colors) {
            SCOPED_TRACE(std::to_string(layout) + "/" + std::to_string(colors));
            const SmartArtSpec spec = spec_of(static_cast<SmartArtLayout>(layout), {0, 1, 1, 0, 1, 2},
                                              static_cast<SmartArtColors>(colors));
            EXPECT_EQ(reread(write_smart_art_data_model(spec, "rId7")), spec);
        }
    }
    const SmartArtSpec empty = spec_of(SmartArtLayout::Venn, {}, SmartArtColors::Colorful);
    const std::string xml = write_smart_art_data_model(empty, "rId1");
    EXPECT_NE(xml.find("<dgm:cxnLst></dgm:cxnLst>"), std::string::npos);
    EXPECT_EQ(reread(xml), empty);
}

TEST(SmartArtDataModel, LevelsJumpAtMostOneDeeper)
{
    const std::string xml = write_smart_art_data_model(spec_of(SmartArtLayout::Hierarchy, {0, 2, 1}), "rId1");
    EXPECT_NE(xml.find("destId=\"{5743A57A-0000-4000-8000-000000000005}\" srcOrd=\"0\""), std::string::npos);
    EXPECT_NE(xml.find("srcId=\"{5743A57A-0000-4000-8000-000000000001}\" destId=\"{5743A57A-0000-4000-8000-000000000009}\" "
                       "srcOrd=\"1\""),
              std::string::npos);
    const auto back = reread(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->items[1].level, 1);
    EXPECT_EQ(back->items[2].level, 1);
    EXPECT_EQ(write_smart_art_data_model(*back, "rId1"), xml);
    EXPECT_EQ(smart_art_model_ids(2).sibling_transition, "{5743A57A-0000-4000-8000-00000000000C}");
}

TEST(SmartArtDataModel, OnlyThisProgramsPartsAreRecognised)
{
    const std::string ours = write_smart_art_data_model(spec_of(SmartArtLayout::Process, {0, 0, 1}), "rId3");
    std::string indented;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        indented += ours[i];
        if (ours[i] == '>' && i + 1 < ours.size() && ours[i + 1] == '<')
            indented += "\n ";
    }
    std::string many;
    {
        SmartArtSpec big = spec_of(SmartArtLayout::BasicList, std::vector<std::uint8_t>(101, 0));
        many = write_smart_art_data_model(big, "rId1");
    }
    struct Case {
        const char* what;
        std::string xml;
        bool recognised;
    };
    const Case cases[] = {
        {"re-indented", indented, true},
        {"another drawing id", replaced(ours, "relId=\"rId3\"", "relId=\"rId99\""), true},
        {"an edited text", replaced(ours, "Item 0", "Changed"), true},
        {"other prefixes", [&] {
             std::string xml = ours;
             for (std::size_t at = 0; (at = xml.find("dgm:", at)) != std::string::npos; at += 3)
                 xml.replace(at, 4, "dm:");
             xml.replace(xml.find("xmlns:dgm="), 10, "xmlns:dm=");
             return xml;
         }(),
         true},
        {"a changed attribute", replaced(ours, "destOrd=\"0\"", "destOrd=\"1\""), false},
        {"an added attribute", replaced(ours, "<dgm:bg/>", "<dgm:bg x=\"1\"/>"), false},
        {"an added element", replaced(ours, "<dgm:bg/>", "<dgm:bg/><dgm:extra/>"), false},
        {"an unknown layout", replaced(ours, "layout/process1", "layout/process9"), false},
        {"another colour definition", replaced(ours, "accent1_2", "accent1_3"), false},
        {"a child before its parent", [&] {
             std::string xml = ours;
             const std::size_t a = xml.find("<dgm:cxn ");
             const std::size_t b = xml.find("<dgm:cxn ", a + 1);
             const std::size_t c = xml.find("<dgm:cxn ", b + 1);
             const std::string second = xml.substr(b, c - b);
             const std::string third = xml.substr(c, xml.find("</dgm:cxnLst>") - c);
             xml.replace(b, second.size() + third.size(), third + second);
             return xml;
         }(),
         false},
        {"more than a hundred points", many, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reread(c.xml).has_value(), c.recognised);
    }
}

TEST(SmartArtParts, ColourIdsFillsAndNodeLines)
{
    EXPECT_EQ(smart_art_color_ids(0).typeId, "urn:microsoft.com/office/officeart/2005/8/colors/accent1_2");
    EXPECT_EQ(smart_art_color_ids(6).catId, "colorful");
    struct FillCase {
        DiagramFill fill;
        std::optional<std::uint32_t> alpha;
        std::string_view expected;
    };
    const FillCase fills[] = {
        {{DiagramFill::None{}}, std::nullopt, "<a:noFill/>"},
        {{DiagramFill::Light{}}, std::nullopt, "<a:solidFill><a:schemeClr val=\"lt1\"/></a:solidFill>"},
        {{DiagramFill::Accent{0, {}}}, std::nullopt, "<a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>"},
        {{DiagramFill::Accent{9, 40000}}, 60000,
         "<a:solidFill><a:schemeClr val=\"accent6\"><a:tint val=\"40000\"/><a:alpha val=\"60000\"/></a:schemeClr>"
         "</a:solidFill>"},
    };
    for (const FillCase& c : fills) {
        std::string out;
        write_smart_art_fill(out, c.fill, c.alpha);
        EXPECT_EQ(out, c.expected);
    }
    const SmartArtSpec spec = spec_of(SmartArtLayout::BasicList, {0, 1, 2, 0});
    const auto lines = smart_art_node_lines(spec.items, 0, true);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (NodeLine{"\xE2\x80\xA2 Item 2 & <more>", true}));
    EXPECT_EQ(smart_art_node_lines(spec.items, 0, false).size(), 1u);
}

TEST(SmartArtParts, DefinitionsCarryTheirLayoutsAndColours)
{
    const std::string colorful = write_colors_def(SmartArtColors::Colorful);
    EXPECT_NE(colorful.find("meth=\"cycle\""), std::string::npos);
    EXPECT_NE(colorful.find("<a:schemeClr val=\"accent6\"/>"), std::string::npos);
    const std::string accent3 = write_colors_def(SmartArtColors::Accent3);
    EXPECT_NE(accent3.find("uniqueId=\"urn:microsoft.com/office/officeart/2005/8/colors/accent3_2\""), std::string::npos);
    EXPECT_NE(accent3.find("<dgm:title val=\"Accent 3\"/>"), std::string::npos);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto layout = static_cast<SmartArtLayout>(i);
        const std::string xml = write_layout_def(layout);
        SCOPED_TRACE(xml);
        ASSERT_TRUE(parse_xml(xml));
        const bool arrows = layout == SmartArtLayout::Process || layout == SmartArtLayout::Cycle;
        EXPECT_EQ(xml.find("name=\"arrows\"") != std::string::npos, arrows);
        const bool items = layout != SmartArtLayout::Radial && layout != SmartArtLayout::Hierarchy;
        EXPECT_EQ(xml.find("name=\"items\"") != std::string::npos, items);
    }
    EXPECT_NE(write_layout_def(SmartArtLayout::Venn).find("styleLbl=\"venn\""), std::string::npos);
    EXPECT_EQ(write_style_def(), write_style_def());
    ASSERT_TRUE(parse_xml(write_style_def()));
    ASSERT_TRUE(parse_xml(write_colors_def(SmartArtColors::Accent1)));
}

TEST(SmartArtLayout, ShapesOfEachLayout)
{
    struct Case {
        SmartArtLayout layout;
        std::vector<std::uint8_t> levels;
        std::vector<std::string_view> geometries;
    };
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
    EXPECT_TRUE(layout_smart_art_shapes(spec_of(SmartArtLayout::BasicList, {0}), 0.5f, 100).empty());
}

TEST(SmartArtLayout, GeometryFollowsTheRules)
{
    // Five items in 600 × 300: three columns of 180, the short last row centred.
    const auto list = layout_smart_art_shapes(spec_of(SmartArtLayout::BasicList, {0, 0, 0, 0, 0}), 600, 300);
    EXPECT_FLOAT_EQ(list[0].w, 180);
    EXPECT_FLOAT_EQ(list[3].y, list[4].y);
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
    EXPECT_EQ(accents, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 1, 2}));
    // The hierarchy draws a two-level jump in the third row, yet under its parent.
    const auto tree = layout_smart_art_shapes(spec_of(SmartArtLayout::Hierarchy, {0, 2}), 300, 300);
    EXPECT_NEAR(tree.back().y, 2 * 100 + (100 - tree.back().h) / 2, 1e-3);
    // A single Venn circle is centred with radius D/2.
    const auto venn = layout_smart_art_shapes(spec_of(SmartArtLayout::Venn, {0}), 300, 200);
    EXPECT_FLOAT_EQ(venn[0].w, 200);
    EXPECT_FLOAT_EQ(venn[0].x, 50);
    EXPECT_TRUE(venn[2].dark_text);
}

TEST(SmartArtDrawing, FontsFitAndValuesAreWrittenInEmu)
{
    const std::string roomy = write_smart_art_drawing(spec_of(SmartArtLayout::BasicList, {0, 1}), 600, 400);
    EXPECT_NE(roomy.find("sz=\"2400\""), std::string::npos);
    EXPECT_NE(roomy.find("sz=\"1900\""), std::string::npos);
    EXPECT_NE(roomy.find("modelId=\"{5743A57A-0000-4000-8000-000000010000}\""), std::string::npos);
    ASSERT_TRUE(parse_xml(roomy));

    DiagramShape word;
    word.geometry = "rect";
    word.text_box = {0, 0, 200, 1000};
    word.paras = {{std::string(40, 'w'), false}};
    EXPECT_FLOAT_EQ(fit_diagram_font_size({word}), 9);
    word.text_box = {0, 0, 1, 1};
    EXPECT_FLOAT_EQ(fit_diagram_font_size({word}), 5);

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

XmlNode drawing_of(std::string_view shapes)
{
    std::string xml = "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree>";
    xml += shapes;
    xml += "</dsp:spTree></dsp:drawing>";
    return parse_xml(xml).value();
}

std::string shape(std::string_view xfrm_attrs, std::string_view prst, std::string_view x = "0",
                  std::string_view extra = "", std::string_view cx = "1270000")
{
    return "<dsp:sp><dsp:spPr><a:xfrm " + std::string(xfrm_attrs) + "><a:off x=\"" + std::string(x) +
           "\" y=\"0\"/><a:ext cx=\"" + std::string(cx) + "\" cy=\"508000\"/></a:xfrm><a:prstGeom prst=\"" +
           std::string(prst) + "\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill></dsp:spPr>" +
           std::string(extra) + "</dsp:sp>";
}

TEST(DiagramDrawing, ShapesKindsAndPaths)
{
    struct Case {
        std::string xml;
        std::size_t item;  // Shape 0, Path 1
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
    const auto chevron = preset_polygon("chevron", nullptr, 100, 40);
    EXPECT_EQ(chevron.points,
              (std::vector<std::array<double, 2>>{{0, 0}, {80, 0}, {100, 20}, {80, 40}, {0, 40}, {20, 20}}));
    const auto arrow = preset_polygon("rightArrow", nullptr, 100, 40);
    EXPECT_EQ(arrow.points, (std::vector<std::array<double, 2>>{{0, 10}, {80, 10}, {80, 0}, {100, 20}, {80, 40}, {80, 30},
                                                                {0, 30}}));
    const auto geom = [](std::string_view fmla) {
        return parse_xml("<a:prstGeom xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" prst=\"hexagon\">"
                         "<a:avLst><a:gd name=\"adj\" fmla=\"" + std::string(fmla) + "\"/></a:avLst></a:prstGeom>")
            .value();
    };
    const XmlNode half = geom("val 50000");
    const XmlNode formula = geom("*/ 1 2 3");
    EXPECT_DOUBLE_EQ(preset_polygon("hexagon", &half, 100, 40).points[1][0], 20);
    EXPECT_DOUBLE_EQ(preset_polygon("hexagon", &formula, 100, 40).points[1][0], 10);
    EXPECT_EQ(preset_polygon("pie", nullptr, 10, 10).points.size(), 38u);
    EXPECT_EQ(preset_polygon("blockArc", nullptr, 200, 100).points.size(), 74u);
    EXPECT_EQ(preset_polygon("roundRect", nullptr, 100, 40).points.size(), 28u);
    const auto placed = place_polygon(preset_polygon("rect", nullptr, 10, 20), {5, 7, 10, 20}, 0, true, false);
    EXPECT_EQ(std::get<doc::PathSeg::Move>(placed[0].value), (doc::PathSeg::Move{15, 7}));
}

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

}
}
