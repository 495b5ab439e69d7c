#include "ui/dialogs/insert/library_icon_painter.h"

#include "render/icon_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace calvera::ui {
namespace {

constexpr std::uint32_t kInk = packed_rgba(20, 40, 60);

// An icon whose paths are all open lines, so each gives a polyline and two end discs.
std::string_view an_icon_with_open_paths()
{
    const auto table = render::icon_table();
    const auto& library = render::icon_library();
    for (std::size_t i = 0; i < table.size() && i < library.size(); ++i) {
        if (!library[i].empty() && std::ranges::none_of(library[i], [](const render::IconSubpath& p) {
                return p.closed || p.filled;
            }))
            return table[i].name;
    }
    return {};
}

// A 48 × 32 target gives a 32 × 32 icon in its middle, lines 2.67 wide.
TEST(LibraryIconPainter, SquareCentredAndScaledToTheShorterSide)
{
    const std::string_view name = an_icon_with_open_paths();
    ASSERT_FALSE(name.empty());
    const Rect rect{{100, 200}, {148, 232}};
    const std::vector<PaintOp> ops = library_icon_ops(rect, name, kInk);
    ASSERT_FALSE(ops.empty());
    const std::size_t index = static_cast<std::size_t>(render::find_icon(name) - render::icon_table().data());
    const render::IconSubpath& path = render::icon_library()[index].front();
    const auto& line = std::get<PaintPolyline>(ops[0]);
    EXPECT_NEAR(line.width, 32.0f / 12, 0.001f);
    ASSERT_EQ(line.points.size(), path.points.size());
    const float f = 32.0f / 24;
    for (std::size_t i = 0; i < path.points.size(); ++i) {
        EXPECT_NEAR(line.points[i].x, 108 + path.points[i].x * f, 0.001f);
        EXPECT_NEAR(line.points[i].y, 200 + path.points[i].y * f, 0.001f);
    }
    const auto& start = std::get<PaintCircle>(ops[1]);
    const auto& end = std::get<PaintCircle>(ops[2]);
    EXPECT_EQ(start.centre, line.points.front());
    EXPECT_EQ(end.centre, line.points.back());
    EXPECT_NEAR(start.radius, line.width / 2, 0.001f);
    EXPECT_EQ(start.fill, kInk);

    // A height that is no number counts as the width.
    const Rect open{{0, 0}, {24, std::numeric_limits<float>::quiet_NaN()}};
    const std::vector<PaintOp> at_unit = library_icon_ops(open, name, kInk);
    ASSERT_FALSE(at_unit.empty());
    const auto& unit = std::get<PaintPolyline>(at_unit[0]);
    EXPECT_NEAR(unit.points[0].x, path.points[0].x, 0.001f);
    EXPECT_NEAR(unit.width, 2, 0.001f);
}

TEST(LibraryIconPainter, PathKindsAndWhatPaintsNothing)
{
    // Every icon of the library paints, each filled path as a fill and each closed one as an outline.
    const auto table = render::icon_table();
    const auto& library = render::icon_library();
    ASSERT_EQ(table.size(), 61u);
    const Rect rect{{0, 0}, {24, 24}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].name);
        const std::vector<PaintOp> ops = library_icon_ops(rect, table[i].name, kInk);
        EXPECT_FALSE(ops.empty());
        std::size_t expected = 0;
        for (const render::IconSubpath& p : library[i])
            expected += p.points.empty() ? 0 : (p.filled || p.closed) ? 1 : 3;
        EXPECT_EQ(ops.size(), expected);
        for (const PaintOp& op : ops) {
            if (const auto* poly = std::get_if<PaintPolygon>(&op)) {
                EXPECT_TRUE((poly->fill == kInk && poly->width == 0) || (poly->fill == 0 && poly->stroke == kInk));
            }
        }
    }
    // A name of the interface's own icon set, a name in another case, and an empty target.
    EXPECT_TRUE(library_icon_ops(rect, "close", kInk).empty());
    EXPECT_TRUE(library_icon_ops(rect, "Arrow-Right", kInk).empty());
    const std::string_view name = an_icon_with_open_paths();
    EXPECT_TRUE(library_icon_ops(Rect{{5, 5}, {5, 5}}, name, kInk).empty()) << "no width: no strokes";
    EXPECT_TRUE(library_icon_ops(rect, name, packed_rgba(1, 2, 3, 0)).empty()) << "transparent: no strokes";
}

}
}
