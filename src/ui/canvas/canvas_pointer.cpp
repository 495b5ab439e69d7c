/*
 * Works out, from a height or point on one laid-out page, which body line it belongs to or which
 * band outside the text block it falls in. Both line lookups share one nearest-line search and
 * differ in what they let through first: one wants a point beside the text block, the other takes
 * any finite height. The page index and the coordinates are checked before the layout is read.
 */
#include "ui/canvas/canvas_pointer.h"

#include "layout/para/para_layout.h"
#include "layout/position_geometry.h"

#include <cmath>

namespace calvera::ui {

namespace {

// The body line box at the height: the nearest by vertical distance, then the one further left,
// then the first; lines in tables are passed over.
std::optional<layout::LineBox> body_line_at(const layout::DocLayout& layout, std::size_t page, float y)
{
    std::optional<layout::LineBox> best;
    float best_distance = 0;
    for (layout::LineBox& box : layout::page_line_boxes(layout, page, doc::StoryRef::body())) {
        // A line whose path has more than one step lies in a table. The check on the paragraph and
        // the line index is what lets line_start read both without testing them again.
        if (box.path.size() != 1 || !box.para || box.line >= box.para->lines.size())
            continue;
        // Zero inside the box, edges included. For a box from 100 to 112, a height of 90 gives 10
        // and 115 gives 3.
        const float distance = y < box.top ? box.top - y : y > box.bottom ? y - box.bottom : 0;
        if (!best || distance < best_distance || (distance == best_distance && box.left < best->left)) {
            best_distance = distance;
            best = std::move(box);
        }
    }
    return best;
}

doc::Pos line_start(const layout::LineBox& box)
{
    return doc::Pos{doc::StoryRef::body(), box.path, box.para->lines[box.line].start};
}

}

std::optional<doc::Pos> selection_bar_line(const layout::DocLayout& layout, std::size_t page, Point2 local)
{
    if (page >= layout.pages.size() || !std::isfinite(local.y) || !std::isfinite(local.x) || local.x < 0)
        return std::nullopt;
    const layout::Rect& body = layout.pages[page].body_rect;
    // Written as a negated comparison so that a text block edge that is not a number is refused
    // too.
    if (!(local.x < body.x) || local.y < body.y || local.y > body.y + body.h)
        return std::nullopt;
    const auto box = body_line_at(layout, page, local.y);
    // A line hanging out into the margin is text there, not the bar beside it.
    if (!box || box->left < body.x - 0.5f)
        return std::nullopt;
    return line_start(*box);
}

std::optional<doc::Pos> line_start_at(const layout::DocLayout& layout, std::size_t page, float y)
{
    if (page >= layout.pages.size() || !std::isfinite(y))
        return std::nullopt;
    const auto box = body_line_at(layout, page, y);
    if (!box)
        return std::nullopt;
    return line_start(*box);
}

std::optional<HeaderFooterZone> header_footer_zone(const layout::DocLayout& layout, std::size_t page, float y)
{
    if (page >= layout.pages.size() || !std::isfinite(y))
        return std::nullopt;
    const layout::LayoutPage& shown = layout.pages[page];
    // Both comparisons are strict: with a text block from 72 to 720, heights of 72 and 720 belong
    // to neither band.
    if (y < shown.body_rect.y)
        return HeaderFooterZone{true, shown.header_part};
    if (y > shown.body_rect.y + shown.body_rect.h)
        return HeaderFooterZone{false, shown.footer_part};
    return std::nullopt;
}

}
