/*
 * Checks that a list of drawn points is recognised as the right shape, or as none. The strokes are
 * synthetic, built from corners or angles, and the recogniser is a plain call on them, so no
 * session or document is needed. The first test compares names over a table of strokes; the others
 * check the places inside the returned variant and the limit on points read.
 */
#include "engine/cmd/objects/ink_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace calvera::engine {
namespace {

using Points = std::vector<InkPoint>;

// The corners joined by points about 2 pt apart, as a pen reports a steady hand.
Points through(const Points& corners)
{
    // Each leg stops short of its end corner, which the next leg adds as its own start, so a
    // shared corner is not doubled. From (0, 0) to (5, 0) there are 2 steps: points at 0 and 2.5,
    // then the last corner at 5. `corners` must not be empty, because back() is read at the end.
    Points out;
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
        const InkPoint a = corners[i];
        const InkPoint b = corners[i + 1];
        const int steps = std::max(1, static_cast<int>(std::hypot(b[0] - a[0], b[1] - a[1]) / 2));
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            out.push_back({a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])});
        }
    }
    out.push_back(corners.back());
    return out;
}

Points ellipse(float cx, float cy, float rx, float ry, int count = 72)
{
    Points out;
    // Runs to `count` inclusive, so the last point falls back on the first and the loop closes: 73
    // points, 5 degrees apart, by default.
    for (int i = 0; i <= count; ++i) {
        const float a = 6.2831853F * static_cast<float>(i) / static_cast<float>(count);
        out.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return out;
}

Points turned(Points points, float degrees, InkPoint c)
{
    const float a = degrees * 0.017453292F;
    // Both offsets are taken before p is overwritten, as each new coordinate needs the old x and
    // y.
    for (InkPoint& p : points) {
        const float dx = p[0] - c[0];
        const float dy = p[1] - c[1];
        p = {c[0] + std::cos(a) * dx - std::sin(a) * dy, c[1] + std::sin(a) * dx + std::cos(a) * dy};
    }
    return points;
}

std::string name_of(const Points& points)
{
    const auto shape = recognize_ink_shape(points);
    return shape ? std::string(recognized_shape_name(*shape)) : "none";
}

TEST(InkShapeRecognition, EachFigureIsKnownByItsName)
{
    Points wobbly_line;
    for (int i = 0; i <= 50; ++i)  // a bow 1.4 pt deep at its middle
        wobbly_line.push_back({2.0F * static_cast<float>(i), 1.4F * std::sin(3.1415927F * static_cast<float>(i) / 50)});
    const Points arrow = through({{0, 0}, {100, 0}, {85, 10}, {100, 0}, {85, -10}});
    // The same points backwards: the stroke begins at a barb of the head and ends at the tail.
    const Points head_first(arrow.rbegin(), arrow.rend());
    const Points rectangle = through({{0, 0}, {120, 0}, {120, 60}, {0, 60}, {0, 0}});
    const Points round = ellipse(60, 60, 50, 50);
    // Dropping 15 of the 73 points ends the loop at 285 degrees, about 61 pt from its start.
    const Points open_loop(round.begin(), round.end() - 15);
    struct Case {
        const char* what;
        Points points;
        const char* name;
    };
    const Case cases[] = {
        {"a stroke 5 pt long", through({{0, 0}, {5, 0}}), "none"},
        {"a line straying 1.4 pt", wobbly_line, "line"},
        {"a line bowed 8 pt", [&] {
             // Scaling y by 8 / 1.4 keeps the length but makes the bow 8 pt deep, too far off a
             // straight line.
             Points bowed = wobbly_line;
             for (InkPoint& p : bowed)
                 p[1] *= 8 / 1.4F;
             return bowed;
         }(),
         "none"},
        {"an arrow drawn tail first", arrow, "arrow"},
        {"an arrow drawn head first", head_first, "arrow"},
        {"a round loop", ellipse(60, 60, 50, 47), "circle"},
        {"a flat loop", ellipse(100, 60, 80, 40), "ellipse"},
        {"a loop whose ends are apart", open_loop, "none"},
        {"four corners along the axes", rectangle, "rectangle"},
        {"a nearly square box", through({{0, 0}, {100, 0}, {100, 94}, {0, 94}, {0, 0}}), "square"},
        {"the box turned 30 degrees", turned(rectangle, 30, {60, 30}), "polygon"},
        {"three corners", through({{0, 0}, {100, 0}, {50, 80}, {0, 0}}), "triangle"},
        {"a single point", {{3, 3}}, "none"},
        {"points that are not numbers", {{NAN, 1}, {INFINITY, 2}, {1e7F, 3}}, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(name_of(c.points), c.name);
    }
}

TEST(InkShapeRecognition, ShapesKeepTheDrawnPlace)
{
    // The arrow points at its head whichever end was drawn first.
    const Points arrow = through({{10, 20}, {110, 20}, {95, 30}, {110, 20}, {95, 10}});
    for (const Points& points : {arrow, Points(arrow.rbegin(), arrow.rend())}) {
        const auto shape = recognize_ink_shape(points);
        ASSERT_TRUE(shape);
        // std::get throws if another kind of shape was found, so the test fails here rather than
        // reading wrong fields.
        const auto& found = std::get<RecognizedArrow>(*shape);
        EXPECT_NEAR(found.from[0], 10, 0.01);
        EXPECT_NEAR(found.to[0], 110, 0.01);
        EXPECT_TRUE(found.head_end);
        EXPECT_FALSE(found.head_start);
    }
    // A circle is centred on the drawn box with the mean of its sides.
    const auto circle = recognize_ink_shape(ellipse(60, 60, 50, 46));
    ASSERT_TRUE(circle);
    // Radii of 50 and 46 give a box of 100 by 92, whose mean side is 96.
    const auto [x, y, w, h] = recognized_shape_bounds(*circle);
    EXPECT_EQ(w, h);
    EXPECT_NEAR(x + w / 2, 60, 0.5);
    EXPECT_NEAR(y + h / 2, 60, 0.5);
    EXPECT_NEAR(w, 96, 0.5);
    // A triangle keeps its three corners in drawing order.
    const auto triangle = recognize_ink_shape(through({{0, 0}, {100, 0}, {50, 80}, {0, 0}}));
    ASSERT_TRUE(triangle);
    const auto& vertices = std::get<RecognizedPolygon>(*triangle).vertices;
    // The stroke returns to its first corner, but that closing point is not a fourth vertex.
    ASSERT_EQ(vertices.size(), 3U);
    EXPECT_EQ(vertices[0], (InkPoint{0, 0}));
    EXPECT_EQ(vertices[1], (InkPoint{100, 0}));
    EXPECT_EQ(vertices[2], (InkPoint{50, 80}));
}

// Only the first 5000 points are looked at: a rectangle drawn after them is never seen.
TEST(InkShapeRecognition, LooksAtTheFirstFiveThousandPoints)
{
    // The first 5000 points hop between x = 0 and x = 1, and the 181 points of the rectangle
    // follow.
    Points points;
    for (int i = 0; i < 5000; ++i)
        points.push_back({static_cast<float>(i % 2), 0});
    const Points rectangle = through({{0, 0}, {120, 0}, {120, 60}, {0, 60}, {0, 0}});
    points.insert(points.end(), rectangle.begin(), rectangle.end());
    EXPECT_EQ(name_of(points), "none");
}

}
}
