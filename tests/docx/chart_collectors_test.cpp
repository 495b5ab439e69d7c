/*
 * Checks the helpers that gather chart, diagram and shape data, each on small inputs with results
 * worked out by hand. The first two tests parse short XML fragments and pass pointers to their
 * nodes, so the nodes must outlive the calls. The last one needs no XML: it feeds numbers to the
 * outline, scaling and curve helpers and compares coordinates.
 */
#include "docx/drawing/chart_collectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace calvera::docx {
namespace {

XmlNode parsed(std::string_view xml) { return parse_xml(xml).value(); }

TEST(ChartCollectors, PointCountsAndSeries)
{
    std::vector<XmlNode> nodes;
    for (std::string_view val : {"5", "+12", "-3", "x"})
        nodes.push_back(parsed("<c:ser xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:val><c:numLit>"
                               "<c:ptCount val=\"" + std::string(val) + "\"/></c:numLit></c:val></c:ser>"));
    // Pointers are taken only when nodes is full, since push_back can move the nodes and leave
    // earlier pointers dangling.
    std::vector<const XmlNode*> elements;
    for (const XmlNode& n : nodes)
        elements.push_back(&n);
    // "+12" counts as 12, and neither "-3" nor "x" disturbs the maximum. With no elements the
    // second argument comes back.
    EXPECT_EQ(max_pt_count(elements, 0), 12u);
    EXPECT_EQ(max_pt_count({}, 7), 7u);

    const XmlNode both = parsed(
        "<c:ser xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\"><c:tx><c:strRef/></c:tx>"
        "<c:val><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>1</c:v></c:pt></c:numLit></c:val>"
        "<c:yVal><c:numLit><c:ptCount val=\"1\"/><c:pt idx=\"0\"><c:v>2</c:v></c:pt></c:numLit></c:yVal></c:ser>");
    // The series holds both c:val and c:yVal, so the flag alone decides between 1 and 2. Its
    // c:strRef has no cached text, hence the empty name.
    const XmlNode* one[] = {&both};
    const auto val = read_series_name_values(one, false);
    EXPECT_EQ(val[0].name, "");
    EXPECT_EQ(val[0].values, (std::vector<std::optional<double>>{1.0}));
    EXPECT_EQ(read_series_name_values(one, true)[0].values, (std::vector<std::optional<double>>{2.0}));
}

TEST(ChartCollectors, DrawingTexts)
{
    const XmlNode p = parsed("<a:p xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:r><a:t>Hel</a:t>"
                             "<a:t>x</a:t></a:r><a:fld><a:t>F</a:t></a:fld><a:r><a:t>lo</a:t></a:r></a:p>");
    // Only the first a:t of each run counts and the field is passed over, so "x" and "F" are left
    // out.
    EXPECT_EQ(run_texts_of(p.children, "a:r"), "Hello");

    XmlNode text;
    text.children = {XmlChild(std::string(" ")), XmlChild(std::string("a ")), XmlChild(std::string("\n")),
                     XmlChild(std::string(" b"))};
    // Pieces of nothing but white space are dropped, while the others keep their own spaces: "a "
    // and " b" join with two between them.
    EXPECT_EQ(non_blank_text(text.children), "a  b");

    const std::string ns = " xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    const XmlNode full = parsed("<dgm:pt" + ns + "><dgm:t><a:p><a:r><a:t>A</a:t></a:r></a:p></dgm:t></dgm:pt>");
    // An empty paragraph still gives a text, the empty one. A point with no dgm:t at all, like the
    // next, makes the whole call fail, as does a missing level.
    const XmlNode no_runs = parsed("<dgm:pt" + ns + "><dgm:t><a:p/></dgm:t></dgm:pt>");
    const XmlNode bare = parsed("<dgm:pt" + ns + "/>");
    const XmlNode* good[] = {&full, &no_runs};
    const std::optional<std::uint8_t> levels[] = {0, 1};
    const auto texts = smartart_point_texts(good, levels);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (std::vector<std::pair<std::string, std::uint8_t>>{{"A", 0}, {"", 1}}));
    const XmlNode* bad[] = {&full, &bare};
    EXPECT_FALSE(smartart_point_texts(bad, levels));
    const std::optional<std::uint8_t> missing[] = {0, std::nullopt};
    EXPECT_FALSE(smartart_point_texts(good, missing));
}

TEST(ChartCollectors, OutlinesAndScaling)
{
    // The default block arc on a 200 × 100 shape: 180° from 180°, 25 thick.
    std::vector<Point64> arc;
    block_arc_outline({180, 180, 100, 100, 50, 50, 0, 36}, {180, 180, 100, 75, 50, 25, 0, 36}, arc);
    // 36 steps give 37 points an arc. Points 0 to 36 run along the outer arc from x = 0 to 200,
    // and 37 to 73 come back along the inner one, from 100 + 75 to 100 - 75.
    ASSERT_EQ(arc.size(), 74u);
    EXPECT_NEAR(arc[0][0], 0, 1e-9);
    EXPECT_NEAR(arc[0][1], 50, 1e-9);
    EXPECT_NEAR(arc[36][0], 200, 1e-9);
    EXPECT_NEAR(arc[37][0], 175, 1e-9);
    EXPECT_NEAR(arc[73][0], 25, 1e-9);

    const SourcePath path{{{300, 600}}, true};
    // The origin is taken off before scaling: (300 - 100) × 0.5 and (600 - 200) × 0.25 both give
    // 100.
    const auto freeform = scale_freeform_paths(std::span(&path, 1), {100, 200}, {0.5, 0.25});
    EXPECT_EQ(freeform[0].pts[0], (std::array<float, 2>{100, 100}));
    EXPECT_TRUE(freeform[0].closed);
    EXPECT_EQ(scale_freeform_paths(std::span(&path, 1), {100, 200}, {0, 0})[0].pts[0], (std::array<float, 2>{0, 0}));

    std::vector<Point64> many(6000, Point64{127000, 0});
    const auto scaled = scale_geometry_path_points(many, 5000, 0, 10, 50, 20);
    // The limit of 5000 cuts off the last 1000 points.
    EXPECT_EQ(scaled.size(), 5000u);
    EXPECT_FLOAT_EQ(scaled[0][0], 10);

    const std::array<Point64, 3> segment = {{{1, 2}, {3, 4}, {5, 6}}};
    // With "v" all three points are offsets from the current point, not from one another: 10 + 3
    // gives 13. With "c" they stand as they are.
    EXPECT_EQ(vml_curve_segment_points({10, 10}, segment, "v"),
              (std::array<Point64, 4>{{{10, 10}, {11, 12}, {13, 14}, {15, 16}}}));
    EXPECT_EQ(vml_curve_segment_points({10, 10}, segment, "c"),
              (std::array<Point64, 4>{{{10, 10}, {1, 2}, {3, 4}, {5, 6}}}));

    const std::optional<double> values[] = {std::nullopt, -3.0, 0.0, 4.5, NAN};
    // Missing, negative and NaN values turn into 0 instead of being dropped, so the others keep
    // their positions.
    EXPECT_EQ(non_negative_values(values), (std::vector<double>{0, 0, 0, 4.5, 0}));
    EXPECT_EQ(index_numbers(1, 3), (std::vector<std::optional<double>>{1.0, 2.0, 3.0}));
    const auto pentagon = pentagon_vertices(0, 5, 50, 50);
    ASSERT_EQ(pentagon.size(), 5u);
    EXPECT_NEAR(pentagon[0][0], 50, 1e-9);
    EXPECT_NEAR(pentagon[0][1], 0, 1e-9);
    EXPECT_GT(pentagon[1][0], 50);  // clockwise on a y-down page
}

}
}
