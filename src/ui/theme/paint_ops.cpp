/*
 * Replays a list of shape records as ImGui draw calls, choosing the call by the record's type and
 * leaving out parts that would be invisible.
 */
#include "ui/theme/paint_ops.h"

#include <imgui.h>

#include <algorithm>

namespace calvera::ui {

namespace {

ImVec2 im(Point2 p) { return ImVec2(p.x, p.y); }

std::vector<ImVec2> im_points(const std::vector<Point2>& points)
{
    std::vector<ImVec2> out;
    out.reserve(points.size());
    for (const Point2& p : points)
        out.push_back(im(p));
    return out;
}

// Circles get segments by their size, so a small disc stays cheap and a large one stays round.
int circle_segments(float radius) { return std::clamp(static_cast<int>(radius * 1.5f), 12, 64); }

}

void paint_ops(ImDrawList* list, std::span<const PaintOp> ops)
{
    if (!list)
        return;
    // List order is paint order, so later records cover earlier ones.
    for (const PaintOp& op : ops) {
        if (const auto* r = std::get_if<PaintRect>(&op)) {
            list->AddRectFilled(im(r->rect.min), im(r->rect.max), r->fill, r->rounding);
        } else if (const auto* p = std::get_if<PaintPolygon>(&op)) {
            const std::vector<ImVec2> points = im_points(p->points);
            // Two points enclose no area but can still carry an outline, so only shorter lists are
            // skipped.
            if (points.size() < 2)
                continue;
            // The toolkit fills convex polygons only; every polygon drawn here is convex.
            if (p->fill >> 24)
                list->AddConvexPolyFilled(points.data(), static_cast<int>(points.size()), p->fill);
            // Drawn after the fill so that the fill does not cover the outline's inner half. The
            // test reads alpha alone, so a colour such as 0x00FFFFFF counts as absent.
            if ((p->stroke >> 24) && p->width > 0)
                list->AddPolyline(points.data(), static_cast<int>(points.size()), p->stroke, ImDrawFlags_Closed, p->width);
        } else if (const auto* c = std::get_if<PaintCircle>(&op)) {
            // Fill and outline share one count so that their edges coincide. A radius of 4 gives
            // 6, raised to 12; 10 gives 15; 100 gives 150, cut to 64.
            const int segments = circle_segments(c->radius);
            if (c->fill >> 24)
                list->AddCircleFilled(im(c->centre), c->radius, c->fill, segments);
            if ((c->stroke >> 24) && c->width > 0)
                list->AddCircle(im(c->centre), c->radius, c->stroke, segments, c->width);
        } else if (const auto* l = std::get_if<PaintPolyline>(&op)) {
            const std::vector<ImVec2> points = im_points(l->points);
            if (points.size() >= 2 && (l->stroke >> 24) && l->width > 0)
                list->AddPolyline(points.data(), static_cast<int>(points.size()), l->stroke, ImDrawFlags_None, l->width);
        }
    }
}

}
