/*
 * Moves, turns and measures the items a page is made of, and holds their copy and comparison code.
 * Moving and turning dispatch on the item's kind, change it in place and recurse into groups,
 * while the paragraph layout behind a line run stays untouched. The bounds of a turned run are
 * worked out from that shared layout together with the run's origin and direction.
 */
#include "layout/page_item.h"

#include "base/overloaded.h"
#include "layout/para/para_layout.h"

#include <algorithm>
#include <cmath>

namespace calvera::layout {

namespace {

float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0F; }

void offset_rect(Rect& rect, float dx, float dy)
{
    rect.x += dx;
    rect.y += dy;
}

void offset_point(Point& point, float dx, float dy)
{
    point.x += dx;
    point.y += dy;
}

}

PageItem::PageItem(const PageItem&) = default;
// The noexcept moves let a growing vector of items move its elements instead of copying whole
// groups.
PageItem::PageItem(PageItem&&) noexcept = default;
PageItem& PageItem::operator=(const PageItem&) = default;
PageItem& PageItem::operator=(PageItem&&) noexcept = default;
PageItem::~PageItem() = default;

bool operator==(const PageItem&, const PageItem&) = default;

// PageItem is complete here, so comparing the two child vectors goes through its operator== and
// down into nested groups.
bool operator==(const Group& a, const Group& b)
{
    return a.children == b.children && a.transform == b.transform && a.rect == b.rect;
}

void offset_item(PageItem& item, float dx, float dy)
{
    // There is no catch-all case, so a new alternative in the variant stops the build here until
    // its move is defined.
    std::visit(base::overloaded{
                   [&](LineRun& run) { offset_point(run.origin, dx, dy); },
                   [&](Fill& fill) { offset_rect(fill.rect, dx, dy); },
                   [&](Rule& rule) {
                       offset_point(rule.from, dx, dy);
                       offset_point(rule.to, dx, dy);
                   },
                   [&](PictureBox& box) { offset_rect(box.rect, dx, dy); },
                   [&](ShapeBox& box) { offset_rect(box.rect, dx, dy); },
                   [&](GraphicBox& box) { offset_rect(box.rect, dx, dy); },
                   [&](Group& group) {
                       offset_rect(group.rect, dx, dy);
                       for (auto& child : group.children)
                           offset_item(child, dx, dy);
                   },
                   [&](CellBox& box) { offset_rect(box.rect, dx, dy); },
                   [&](ObjectFrame& frame) {
                       offset_rect(frame.rect, dx, dy);
                       offset_point(frame.anchor, dx, dy);
                   },
               },
               item.value);
}

void rotate_item(PageItem& item, Turn turn, float a, float b)
{
    if (turn == Turn::None) {
        offset_item(item, a, b);
        return;
    }
    std::visit(base::overloaded{
                   [&](LineRun& run) {
                       run.origin = turn_point(run.origin, turn, a, b);
                       // The origin is mapped either way; only the direction is kept, so turns do
                       // not add up.
                       if (run.turn == Turn::None)
                           run.turn = turn;
                   },
                   [&](Fill& fill) { fill.rect = turn_rect(fill.rect, turn, a, b); },
                   [&](Rule& rule) {
                       rule.from = turn_point(rule.from, turn, a, b);
                       rule.to = turn_point(rule.to, turn, a, b);
                   },
                   [&](PictureBox& box) { box.rect = turn_rect(box.rect, turn, a, b); },
                   [&](ShapeBox& box) { box.rect = turn_rect(box.rect, turn, a, b); },
                   [&](GraphicBox& box) { box.rect = turn_rect(box.rect, turn, a, b); },
                   [&](Group& group) {
                       group.rect = turn_rect(group.rect, turn, a, b);
                       for (auto& child : group.children)
                           rotate_item(child, turn, a, b);
                   },
                   [&](CellBox& box) { box.rect = turn_rect(box.rect, turn, a, b); },
                   [&](ObjectFrame& frame) {
                       frame.rect = turn_rect(frame.rect, turn, a, b);
                       frame.anchor = turn_point(frame.anchor, turn, a, b);
                   },
               },
               item.value);
}

std::optional<Rect> item_bounds(const PageItem& item)
{
    const auto* run = item.get_if<LineRun>();
    if (!run || run->turn == Turn::None || !run->para)
        return std::nullopt;
    const auto& lines = run->para->lines;
    const auto count = static_cast<std::uint64_t>(lines.size());
    // end_line - 1 is reached only once end_line is known to be at least 1, so the unsigned
    // subtraction cannot wrap.
    if (run->first_line >= count || run->end_line < 1 || run->end_line - 1 >= count)
        return std::nullopt;
    float width = 0;
    for (std::uint64_t i = run->first_line; i < run->end_line; ++i) {
        // The last position serves as the line's right edge. An infinite one passes the NaN test,
        // wins the maximum and makes the width 0 below.
        const float right = lines[i].positions.empty() ? 0.0F : lines[i].positions.back();
        if (!std::isnan(right))
            width = std::max(width, right);
    }
    const auto& last = lines[run->end_line - 1];
    float height = last.top + last.height - lines[run->first_line].top;
    width = std::fmax(finite_or_zero(width), 0.0F);
    height = std::fmax(finite_or_zero(height), 0.0F);
    const Point o = run->origin;
    // Width and height change places because the lines run sideways. With origin (100, 50), width
    // 40 and height 12, a clockwise run covers x 88 to 100 and y 50 to 90; the other turn covers x
    // 100 to 112 and y 10 to 50.
    Rect box = run->turn == Turn::Clockwise ? Rect{o.x - height, o.y, height, width}
                                            : Rect{o.x, o.y - width, height, width};
    box.x = finite_or_zero(box.x);
    box.y = finite_or_zero(box.y);
    return box;
}

std::vector<PageItem> clone_page_items(const std::vector<PageItem>& items)
{
    // Every member is a value or a shared handle, so the copy constructor is already deep where it
    // must be and shares where it may.
    return items;
}

}
