/*
 * Turns a laid-out equation into draw list entries at a place on the page. paint_equation finds
 * the paragraph's equation entry for an object index and hands the items of its layout to
 * paint_math_item, which adds the page origin, turns y over and appends glyph runs, rectangles or
 * lines to the context's list. The result tells the caller whether a layout was found;
 * paint_inline_objects falls back to a placeholder box when it is false.
 */
#include "layout/paint/paint_internal.h"

#include "base/overloaded.h"
#include "layout/math/math_layout.h"

namespace calvera::layout::paint {

namespace {

// Equation items are y up from the equation's baseline; the draw list is y down on the page.
void paint_math_item(const MathItem& item, float x, float baseline, float opacity, DrawList& out)
{
    std::visit(base::overloaded{
                   [&](const MathGlyphs& g) {
                       if (!g.face || g.glyphs.empty())
                           return;
                       Glyphs run;
                       run.face = g.face;
                       run.size = g.size;
                       run.opacity = opacity;
                       run.synthetic_bold = g.embolden;
                       run.synthetic_italic = g.slant;
                       run.color = g.colour;
                       run.glyphs.reserve(g.glyphs.size());
                       for (const auto& p : g.glyphs)
                           run.glyphs.push_back(PlacedGlyphId{p.glyph, x + p.x, baseline - p.y});
                       out.emplace_back(std::move(run));
                   },
                   [&](const MathRule& r) {
                       Rect rect;
                       rect.x = x + r.x;
                       // r.y is the rule's lower edge above the baseline, while a Rect starts at
                       // its top: with baseline 100, y 3 and h 1 it runs from 96 to 97.
                       rect.y = baseline - (r.y + r.h);
                       rect.w = r.w;
                       rect.h = r.h;
                       rect.opacity = opacity;
                       rect.color = r.colour;
                       out.emplace_back(std::move(rect));
                   },
                   [&](const MathLine& l) {
                       Line line;
                       line.x0 = x + l.x1;
                       line.y0 = baseline - l.y1;
                       line.x1 = x + l.x2;
                       line.y1 = baseline - l.y2;
                       line.width = l.width;
                       line.opacity = opacity;
                       line.color = l.colour;
                       out.emplace_back(line);
                   },
                   [&](const MathBoxed& b) {
                       // The inner item shares the equation's origin, so x and baseline are passed
                       // on unchanged.
                       if (b.inner)
                           paint_math_item(*b.inner, x, baseline, opacity, out);
                   },
               },
               item.value);
}

}

namespace detail {

bool paint_equation(PaintContext& ctx, std::size_t object, float x, float baseline)
{
    for (const auto& entry : ctx.para.equations) {
        if (entry.object != object || !entry.layout)
            continue;
        for (const auto& item : entry.layout->items)
            paint_math_item(item, x, baseline, ctx.opacity, ctx.out);
        // A layout without items also counts as painted, so it gets no placeholder.
        return true;
    }
    return false;
}

}

}
