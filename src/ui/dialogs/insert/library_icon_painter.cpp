/*
 * Turns a named icon into paint operations: the name is found in the record table, its position
 * there selects the paths, and their grid points are scaled into the target. The geometry is kept
 * apart from the drawing, which only hands the finished list to `paint_ops`.
 */
#include "ui/dialogs/insert/library_icon_painter.h"

#include "render/icon_library.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr float kIconGrid = 24;    // the library draws on a 24 × 24 grid
constexpr float kIconStroke = 2;   // grid units, as the library draws its lines

}

std::vector<PaintOp> library_icon_ops(const Rect& rect, std::string_view name, std::uint32_t colour)
{
    std::vector<PaintOp> ops;
    const auto table = render::icon_table();
    const auto found = std::ranges::find(table, name, &render::IconRecord::name);
    if (found == table.end())
        return ops;
    const auto& library = render::icon_library();
    // The record table and the path library are parallel: the same index means the same icon, so
    // their orders must match. The check below covers a table longer than the library.
    const auto index = static_cast<std::size_t>(found - table.begin());
    if (index >= library.size())
        return ops;
    const float w = rect.width();
    // A NaN height means that only the width is known: the square takes the width as its side and
    // hangs from the top edge. A 48 × 30 target gives side 30 and scale 1.25, so lines are 2.5
    // wide.
    const float side = std::isnan(rect.height()) ? w : std::min(w, rect.height());
    const float f = side / kIconGrid;
    const float cx = (rect.min.x + rect.max.x) / 2;
    const float cy = std::isnan(rect.height()) ? rect.min.y + w / 2 : (rect.min.y + rect.max.y) / 2;
    const Point2 origin{cx - kIconGrid / 2 * f, cy - kIconGrid / 2 * f};
    float width = kIconStroke * f;
    // A stroke of no width, or in a colour that shows nothing, is left out rather than drawn thin.
    if (!(width > 0) || (colour >> 24) == 0)
        width = 0;
    for (const render::IconSubpath& subpath : library[index]) {
        std::vector<Point2> points;
        points.reserve(subpath.points.size());
        for (const render::IconPoint& p : subpath.points)
            points.push_back({origin.x + p.x * f, origin.y + p.y * f});
        // `front()` and `back()` below need at least one point.
        if (points.empty())
            continue;
        // Filled is tested before closed, so a filled path gets no outline; it is also kept when
        // strokes are dropped.
        if (subpath.filled) {
            ops.push_back(PaintPolygon{std::move(points), colour, 0, 0});
        } else if (subpath.closed) {
            if (width > 0)
                ops.push_back(PaintPolygon{std::move(points), 0, colour, width});
        } else if (width > 0) {
            // The toolkit joins and ends thick lines square; the library's lines end round.
            const Point2 first = points.front(), last = points.back();
            // The end points were copied beforehand because the move empties `points`.
            ops.push_back(PaintPolyline{std::move(points), colour, width});
            ops.push_back(PaintCircle{first, width / 2, colour, 0, 0});
            ops.push_back(PaintCircle{last, width / 2, colour, 0, 0});
        }
    }
    return ops;
}

void paint_library_icon(ImDrawList* list, const Rect& rect, std::string_view name, std::uint32_t colour)
{
    const std::vector<PaintOp> ops = library_icon_ops(rect, name, colour);
    paint_ops(list, ops);
}

}
