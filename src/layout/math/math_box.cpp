/*
 * Turns font constants into points at a style's size and assembles equation boxes from smaller
 * ones. Children are shifted into the parent's coordinates as they are placed, and the parent's
 * extents grow with them. Caret extents are read from the box's ascent and descent, so they are
 * filled in after its contents are placed.
 */
#include "layout/math/math_box.h"

#include "base/overloaded.h"

#include <cmath>

namespace calvera::layout {

bool operator==(const MathBoxed& a, const MathBoxed& b)
{
    // Covers two null pointers and a shared inner item, which then needs no deep comparison; one
    // null against an item is unequal.
    if (a.inner == b.inner)
        return true;
    return a.inner && b.inner && *a.inner == *b.inner;
}

float level_scale(const MathLayoutContext& ctx, MathStyle style)
{
    const unsigned level = style_level(style);
    if (level == 0)
        return 1;
    if (level == 1) {
        const int p = ctx.math ? ctx.math->script_percent_scale_down : 0;
        // A percentage outside the range is replaced by the default, not clamped: 80 gives 0.8,
        // but 0 or 120 gives 0.7.
        return (p >= 30 && p <= 100 ? p : 70) / 100.0f;
    }
    const int p = ctx.math ? ctx.math->script_script_percent_scale_down : 0;
    return (p >= 20 && p <= 100 ? p : 50) / 100.0f;
}

float scaled_size(const MathLayoutContext& ctx, MathStyle style) { return ctx.size * level_scale(ctx, style); }

float math_constant(const MathLayoutContext& ctx, MathStyle style, MathConst index, float default_em)
{
    const float s = scaled_size(ctx, style);
    if (!ctx.math)
        return default_em * s;
    const auto i = static_cast<std::size_t>(index);
    // An index beyond the table's constants yields 0; default_em is used only when there is no
    // table at all.
    if (i >= ctx.math->constants.size())
        return 0;
    // With 250 font units, 1000 units per em and a scaled size of 10, the result is 2.5 points.
    // The lower bound of 1 prevents a division by zero.
    return ctx.math->constants[i] * s / std::max(ctx.units_per_em, 1.0f);
}

void translate_item(MathItem& item, float dx, float dy)
{
    std::visit(base::overloaded{
                   [&](MathGlyphs& g) {
                       for (auto& p : g.glyphs) {
                           p.x += dx;
                           p.y += dy;
                       }
                   },
                   [&](MathRule& r) {
                       r.x += dx;
                       r.y += dy;
                   },
                   [&](MathLine& l) {
                       l.x1 += dx;
                       l.y1 += dy;
                       l.x2 += dx;
                       l.y2 += dy;
                   },
                   [&](MathBoxed& b) {
                       if (!b.inner)
                           return;
                       // The inner item is const and may be shared with other boxes, so a copy is
                       // moved and swapped in; the other holders keep their positions.
                       auto inner = std::make_shared<MathItem>(*b.inner);
                       translate_item(*inner, dx, dy);
                       b.inner = std::move(inner);
                   },
               },
               item.value);
}

namespace {

void grow(float& value, float candidate)
{
    if (!std::isnan(candidate))
        value = std::max(value, candidate);
}

}

void place_box(MathBox& parent, MathBox child, float dx, float dy)
{
    // Raising a child with ascent 8 and descent 2 by 3 offers the parent 11 and -1; an extent only
    // grows, so the smaller descent changes nothing.
    grow(parent.ascent, child.ascent + dy);
    grow(parent.descent, child.descent - dy);
    parent.items.reserve(parent.items.size() + child.items.size());
    for (auto& item : child.items) {
        if (dx != 0 || dy != 0)
            translate_item(item, dx, dy);
        parent.items.push_back(std::move(item));
    }
    parent.carets.reserve(parent.carets.size() + child.carets.size());
    for (auto& stop : child.carets) {
        stop.x += dx;
        stop.y += dy;
        parent.carets.push_back(std::move(stop));
    }
}

void add_rule(MathBox& box, float x, float y, float w, float h, doc::Rgb colour)
{
    box.items.push_back(MathItem{MathRule{x, y, w, h, colour}});
    // A rule with y -3 and height 1 offers an ascent of -2 and a descent of 3. The box's width is
    // not touched.
    grow(box.ascent, y + h);
    grow(box.descent, -y);
}

void fill_caret_extents(MathBox& box, const std::vector<std::pair<std::size_t, std::size_t>>& path, float size)
{
    for (auto& stop : box.carets) {
        // Stops of other paths, and those that already have an extent, keep what they have.
        if (stop.up > 0 || stop.down > 0 || stop.path != path)
            continue;
        // Measured from the stop's own foot. With size 10, ascent 6, descent 1 and y 2, up is 5.2
        // and down 4.2, so the caret spans -2.2 to 7.2 in the box.
        stop.up = std::max(0.72f * size, box.ascent) - stop.y;
        stop.down = stop.y + std::max(0.22f * size, box.descent);
    }
}

}
