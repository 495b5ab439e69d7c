/*
 * Turns lists of math nodes into boxes by recursion. layout_math_list walks a list and hands runs
 * to the text layout and other nodes to a function for their kind; these lay out their arguments
 * through child_box, which leads back to layout_list_box. The context carries the shared state:
 * the index stack tells a node function its place in its list, the path labels caret stops, and
 * the work count limits the whole job. Indices must be pushed before a node function runs, and
 * each push has its pop. Boxes are moved into their parents, so any metric needed later is read
 * first.
 */
#include "layout/math/math_layout.h"

#include "base/overloaded.h"
#include "base/utf8.h"
#include "fonts/glyphs.h"

#include <cmath>

namespace calvera::layout {

namespace {

using doc::MList;
using doc::MNode;

// Must advance in the same unit as the offsets of split_at_equation_number, because number text is
// laid out from an offset counted there.
std::size_t char_count(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t at = 0; at < text.size(); ++n)
        at += base::utf8::decode(text, at).length;
    return n;
}

// A child list at a slot of the node at `index`: the placeholder when empty.
MathBox child_box(MathLayoutContext& ctx, std::size_t index, std::size_t slot, const MList& list, MathStyle style,
                  std::size_t depth)
{
    // The pair has to be on the path while the child is laid out, because the stops made inside
    // copy the path. Going two levels deeper for each child makes the depth limit bite at roughly
    // half as many nested structures.
    ctx.path.emplace_back(index, slot);
    MathBox box = list.empty() ? placeholder_box(ctx, style) : layout_list_box(ctx, list, style, depth + 2);
    ctx.path.pop_back();
    return box;
}

// The top of the stack is the node now being laid out, since nested lists pop what they push. With
// an empty stack the index is 0.
std::size_t current_index(const MathLayoutContext& ctx) { return ctx.index_stack.empty() ? 0 : ctx.index_stack.back(); }

MathBox shaped_char(const MathLayoutContext& ctx, char32_t c, float size, unsigned level = 0)
{
    MathBox box = shape_math_text(ctx, *ctx.face, base::utf8::encode(c), size, level, ctx.colour, false, false);
    // A sign that a structure adds is not editable text, so it offers no caret positions.
    box.caret_xs.clear();
    return box;
}

MathBox layout_frac(MathLayoutContext& ctx, const MNode::Frac& f, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    const float s = scaled_size(ctx, style);
    auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
    const float a = c(MathConst::AxisHeight, 0.25f);
    MathBox out;
    // The slash sits between the two parts with half the gap on each side. With widths 10, 4 and 8
    // and a gap of 2, the slash starts at 11, the denominator at 16 and the total is 24. Widths
    // are saved first because the boxes are moved.
    if (f.kind == doc::FracKind::Skewed) {
        MathBox n = child_box(ctx, i, 0, f.num, superscript_style(style), depth);
        MathBox d = child_box(ctx, i, 1, f.den, subscript_style(style), depth);
        MathBox slash = shaped_char(ctx, 0x2044, s);
        const float h = c(MathConst::SkewedFractionHorizontalGap, 0.35f);
        const float vg = c(MathConst::SkewedFractionVerticalGap, 0.10f);
        const float nw = n.width, sw = slash.width, dw = d.width;
        place_box(out, std::move(n), 0, std::max(a + vg / 2, 0.0f));
        place_box(out, std::move(slash), nw + h / 2, 0);
        place_box(out, std::move(d), nw + h / 2 + sw + h / 2, -vg / 2);
        out.width = nw + sw + dw + h;
        return out;
    }
    // Set as plain neighbours in the current style, with no spacing around the slash.
    if (f.kind == doc::FracKind::Linear) {
        MathBox n = child_box(ctx, i, 0, f.num, style, depth);
        MathBox d = child_box(ctx, i, 1, f.den, style, depth);
        MathBox slash = shaped_char(ctx, '/', s, style_level(style));
        std::vector<MathBox> parts;
        parts.push_back(std::move(n));
        parts.push_back(std::move(slash));
        parts.push_back(std::move(d));
        return concat_boxes(std::move(parts));
    }
    MathBox n = child_box(ctx, i, 0, f.num, numerator_style(style), depth);
    MathBox d = child_box(ctx, i, 1, f.den, denominator_style(style), depth);
    const bool display = style_display(style);
    float u = 0, v = 0;
    const bool bar = f.kind == doc::FracKind::Bar;
    const float t = c(MathConst::FractionRuleThickness, 0.05f);
    if (!bar) {
        u = display ? c(MathConst::StackTopDisplayStyleShiftUp, 0.68f) : c(MathConst::StackTopShiftUp, 0.44f);
        v = display ? c(MathConst::StackBottomDisplayStyleShiftDown, 0.69f) : c(MathConst::StackBottomShiftDown, 0.34f);
        const float g = display ? c(MathConst::StackDisplayStyleGapMin, 0.28f) : c(MathConst::StackGapMin, 0.12f);
        // The clear space between the numerator's bottom and the denominator's top. Any shortfall
        // is split evenly: with shifts of 6 and 6, a numerator descent of 2 and a denominator
        // ascent of 7 the gap is 3, so a minimum of 4 moves each part by 0.5.
        const float gap = (u - n.descent) - (d.ascent - v);
        if (g > gap) {
            u += (g - gap) / 2;
            v += (g - gap) / 2;
        }
    } else {
        u = display ? c(MathConst::FractionNumeratorDisplayStyleShiftUp, 0.68f)
                    : c(MathConst::FractionNumeratorShiftUp, 0.39f);
        v = display ? c(MathConst::FractionDenominatorDisplayStyleShiftDown, 0.69f)
                    : c(MathConst::FractionDenominatorShiftDown, 0.34f);
        const float gn = display ? c(MathConst::FractionNumDisplayStyleGapMin, 0.12f)
                                 : c(MathConst::FractionNumeratorGapMin, 0.04f);
        const float gd = display ? c(MathConst::FractionDenomDisplayStyleGapMin, 0.12f)
                                 : c(MathConst::FractionDenominatorGapMin, 0.04f);
        // The smallest shifts that keep each part its minimum gap away from the bar, which lies on
        // the math axis and not on the baseline; hence the axis height is subtracted below and
        // added above. A NaN bound is ignored and the font's shift stands.
        const float vb = t / 2 + gd - a + d.ascent;
        const float ub = gn + t / 2 + a + n.descent;
        if (!std::isnan(vb))
            v = std::max(v, vb);
        if (!std::isnan(ub))
            u = std::max(u, ub);
    }
    const float p = 0.08f * s;
    const float w = std::max(n.width, d.width) + 2 * p;
    const float nw = n.width, dw = d.width;
    place_box(out, std::move(n), (w - nw) / 2, u);
    place_box(out, std::move(d), (w - dw) / 2, -v);
    if (bar) {
        // The bar is at least 0.4 points thick so that it does not vanish at small sizes. It is
        // centred on the axis and reaches p / 2 past the wider part on both sides.
        const float tt = std::max(t, 0.4f);
        if (w - p > 0)
            add_rule(out, p / 2, a - tt / 2, w - p, tt, ctx.colour);
    }
    out.width = w;
    return out;
}

MathBox layout_rad(MathLayoutContext& ctx, const MNode::Rad& r, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    const float s = scaled_size(ctx, style);
    auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
    // The radicand is slot 1 and the degree slot 0, whether or not the degree is shown.
    MathBox b = child_box(ctx, i, 1, r.e, cramped(style), depth);
    const float t = std::max(c(MathConst::RadicalRuleThickness, 0.05f), 0.4f);
    const float gap = style_display(style) ? c(MathConst::RadicalDisplayStyleVerticalGap, 0.15f)
                                           : c(MathConst::RadicalVerticalGap, 0.05f);
    // The height the sign must cover: content, gap and rule together.
    const float needed = b.ascent + b.descent + gap + t;
    std::optional<MathBox> sign;
    const std::uint32_t g = fonts::glyph_for_char(*ctx.face, 0x221A);
    if (ctx.math && g != 0) {
        auto it = ctx.math->vertical_constructions.find(g);
        if (it != ctx.math->vertical_constructions.end())
            sign = stretch_glyph(ctx, it->second, true, needed, s);
    }
    // Without a usable construction the sign is the ordinary character and may be shorter than
    // needed. Its glyph data is dropped, so that it is not taken for a single-glyph atom.
    if (!sign) {
        sign = shaped_char(ctx, 0x221A, s);
        sign->glyph.reset();
    }
    const float sa = sign->ascent, sd = sign->descent, sh = sa + sd, sw = sign->width;
    // Half of a too tall sign's excess goes above the content and the rest hangs below. With 20
    // needed, a sign of 24 and a gap of 1, the clearance is 3.
    const float clearance = gap + (sh > needed ? (sh - needed) / 2 : 0);
    const float top = b.ascent + clearance + t;
    MathBox rsign;
    // Shifted so that the sign's top meets the top edge of the rule.
    place_box(rsign, std::move(*sign), 0, top - sa);
    MathBox out;
    float x0 = 0;
    if (!r.deg_hide) {
        MathBox deg = child_box(ctx, i, 0, r.deg, degree_style(style), depth);
        const float kb = c(MathConst::RadicalKernBeforeDegree, 0.28f);
        const float ka = c(MathConst::RadicalKernAfterDegree, -0.55f);
        const float pct = ctx.math ? ctx.math->radical_degree_bottom_raise_percent : 60;
        // The kern after the degree is usually negative and pulls the sign back over it; the clamp
        // stops the sign from going left of the origin. Kerns of 3 and -6 around a degree 4 wide
        // put the sign at 1.
        x0 = std::max(kb + deg.width + ka, 0.0f);
        // The degree's baseline is measured from the sign's bottom, top - sa - sd, and raised by a
        // percentage of the sign's height; 60 is used when there is no MATH data.
        place_box(out, std::move(deg), kb, (top - sa - sd) + sh * pct / 100);
    }
    place_box(out, std::move(rsign), x0, 0);
    const float bw = b.width;
    // The rule starts where the sign's width ends and covers just the radicand.
    if (bw > 0)
        add_rule(out, x0 + sw, top - t, bw, t, ctx.colour);
    place_box(out, std::move(b), x0 + sw, 0);
    out.width = x0 + sw + bw;
    out.ascent = std::max(out.ascent, top + c(MathConst::RadicalExtraAscender, 0.05f));
    return out;
}

// These marks are drawn as a rule across the whole base instead of as a glyph.
bool overline_accent(char32_t c) { return c == 0x00AF || c == 0x0304 || c == 0x0305 || c == 0x203E; }

// Arrows, harpoons, brackets and braces that may be widened to cover the base. Other accents keep
// their natural width.
bool stretchy_accent(char32_t c)
{
    switch (c) {
    case 0x2190: case 0x2192: case 0x2194: case 0x20D0: case 0x20D1: case 0x20D6: case 0x20D7: case 0x20E1:
    case 0x23B4: case 0x23B5: case 0x23DC: case 0x23DD: case 0x23DE: case 0x23DF:
        return true;
    default:
        return false;
    }
}

MathBox layout_acc(MathLayoutContext& ctx, const MNode::Acc& acc, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    const float s = scaled_size(ctx, style);
    auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
    MathBox b = child_box(ctx, i, 0, acc.e, cramped(style), depth);
    MathBox out;
    // The result takes the base's classes, so an accented symbol is spaced in the row like the
    // bare one.
    out.class_left = b.class_left;
    out.class_right = b.class_right;
    const float bw = b.width, ba = b.ascent;
    if (overline_accent(acc.chr)) {
        const float t = std::max(c(MathConst::OverbarRuleThickness, 0.05f), 0.4f);
        const float g = c(MathConst::OverbarVerticalGap, 0.15f);
        place_box(out, std::move(b), 0, 0);
        if (bw > 0)
            add_rule(out, 0, ba + g, bw, t, ctx.colour);
        out.width = bw;
        return out;
    }
    // Converts font units to points. The lower bound of 1 prevents a division by zero.
    const float k = s / std::max(ctx.units_per_em, 1.0f);
    const std::uint32_t g = fonts::glyph_for_char(*ctx.face, acc.chr);
    MathBox a;
    if (g == 0) {
        a = shaped_char(ctx, acc.chr, s);
    } else if (stretchy_accent(acc.chr)) {
        auto bounds = fonts::glyph_bounds(*ctx.face, g);
        // The factor 1.2 tolerates an accent that is slightly too narrow: over a base of 10, an
        // ink width of 9 counts as 10.8 and stays, while 8 counts as 9.6 and is stretched. Without
        // bounds the width is 0, so a base with any width asks for stretching.
        const float ink = bounds ? (bounds->x_max - bounds->x_min) * k * 1.2f : 0;
        std::optional<MathBox> built;
        if (ink < bw)
            built = stretch_glyph_horizontal(ctx, g, bw, s);
        a = built ? std::move(*built) : glyph_box(ctx, g, s);
    } else {
        a = glyph_box(ctx, g, s);
    }
    // A single-glyph base has its own attachment point; anything else is attached at its middle.
    const float base_attach = b.glyph ? b.glyph->top_accent_x : bw / 2;
    // The accent's own point is looked up in order of quality: the MATH table's attachment, then
    // the middle of the ink, then half the box width. The first two need an accent made of one
    // glyph, so an assembled accent uses its middle.
    float accent_attach = a.width / 2;
    if (!a.items.empty()) {
        if (const auto* gl = std::get_if<MathGlyphs>(&a.items.front().value); gl && gl->glyphs.size() == 1) {
            const std::uint32_t ga = gl->glyphs.front().glyph;
            std::optional<float> v;
            if (ctx.math) {
                auto it = ctx.math->top_accent_attachments.find(ga);
                if (it != ctx.math->top_accent_attachments.end())
                    v = it->second * k;
            }
            if (!v) {
                if (auto bounds = fonts::glyph_bounds(*gl->face, ga))
                    v = (bounds->x_min + bounds->x_max) / 2 * k;
            }
            if (v)
                accent_attach = *v;
        }
    }
    // An accent wider than its base that would stick out on the left is centred instead. For a
    // base of 4 and an accent of 10, a dx of -4 becomes -3.
    float dx = base_attach - accent_attach;
    if (bw < a.width && dx < 0)
        dx = (bw - a.width) / 2;
    // Accents are drawn for a base of the font's accent base height, so only the excess raises
    // them: an ascent of 7 against 4.5 gives 2.5. Lower bases do not pull the accent down.
    const float dy = std::max(ba - c(MathConst::AccentBaseHeight, 0.45f), 0.0f);
    out.italic_correction = b.italic_correction;
    place_box(out, std::move(b), 0, 0);
    place_box(out, std::move(a), dx, dy);
    // The base alone sets the width, so an overhanging accent does not push its neighbours away.
    out.width = bw;
    return out;
}

MathBox layout_bar(MathLayoutContext& ctx, const MNode::Bar& bar, MathStyle style, std::size_t depth)
{
    auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
    MathBox b = child_box(ctx, current_index(ctx), 0, bar.e, style, depth);
    const float bw = b.width, ba = b.ascent, bd = b.descent;
    MathBox out;
    place_box(out, std::move(b), 0, 0);
    out.width = bw;
    if (bar.top) {
        const float t = std::max(c(MathConst::OverbarRuleThickness, 0.05f), 0.4f);
        const float g = c(MathConst::OverbarVerticalGap, 0.15f);
        if (bw > 0)
            add_rule(out, 0, ba + g, bw, t, ctx.colour);
        // The font's extra space above the rule is part of the height, so stacked content keeps
        // clear of it; the lower branch does the same for the descent.
        out.ascent = std::max(out.ascent, ba + g + t + c(MathConst::OverbarExtraAscender, 0.05f));
    } else {
        const float t = std::max(c(MathConst::UnderbarRuleThickness, 0.05f), 0.4f);
        const float g = c(MathConst::UnderbarVerticalGap, 0.15f);
        // add_rule takes the lower edge, so the thickness is subtracted along with the gap and the
        // descent.
        if (bw > 0)
            add_rule(out, 0, -(g + bd + t), bw, t, ctx.colour);
        out.descent = std::max(out.descent, g + bd + t + c(MathConst::UnderbarExtraDescender, 0.05f));
    }
    return out;
}

// From the inside out come the content, padding of 0.12 of the size, and the rules. Hidden sides
// keep their space, so switching a side off does not move the content.
MathBox layout_border_box(MathLayoutContext& ctx, const MNode::BorderBox& bb, MathStyle style, std::size_t depth)
{
    const float s = scaled_size(ctx, style);
    MathBox b = child_box(ctx, current_index(ctx), 0, bb.e, style, depth);
    const float t = std::max(math_constant(ctx, style, MathConst::FractionRuleThickness, 0.05f), 0.4f);
    const float p = 0.12f * s;
    const float top = b.ascent + p, bottom = b.descent + p;
    const float w = b.width + 2 * p + 2 * t;
    const float tt = top + t, y = -(bottom + t), h = tt - y;
    MathBox out;
    place_box(out, std::move(b), p + t, 0);
    // The four hide flags stand for top, bottom, left and right, in this order.
    if (!bb.hide[0] && w > 0)
        add_rule(out, 0, top, w, t, ctx.colour);
    if (!bb.hide[1] && w > 0)
        add_rule(out, 0, y, w, t, ctx.colour);
    if (!bb.hide[2] && h > 0)
        add_rule(out, 0, y, t, h, ctx.colour);
    if (!bb.hide[3] && h > 0)
        add_rule(out, w - t, y, t, h, ctx.colour);
    // Strikes go straight into the item list and do not touch the box's extents.
    auto line = [&](float x1, float y1, float x2, float y2) {
        out.items.push_back(MathItem{MathLine{x1, y1, x2, y2, t, ctx.colour, false}});
    };
    // The vertical middle of the frame; the rule thickness cancels out since it is added at both
    // ends.
    const float m = (top - bottom) / 2;
    if (bb.strike[0])
        line(0, m, w, m);
    if (bb.strike[1])
        line(w / 2, y, w / 2, tt);
    // The third flag draws from bottom left to top right, the fourth from top left to bottom
    // right.
    if (bb.strike[2])
        line(0, y, w, tt);
    if (bb.strike[3])
        line(0, tt, w, y);
    out.width = w;
    // Set explicitly because with hidden sides no rule would have extended the box to its frame.
    out.ascent = std::max(out.ascent, tt);
    out.descent = std::max(out.descent, -y);
    return out;
}

MathBox layout_group_chr(MathLayoutContext& ctx, const MNode::GroupChr& gc, MathStyle style, std::size_t depth)
{
    const float s = scaled_size(ctx, style);
    MathBox b = child_box(ctx, current_index(ctx), 0, gc.e, style, depth);
    std::optional<MathBox> ch;
    const std::uint32_t g = fonts::glyph_for_char(*ctx.face, gc.chr);
    // Stretched to the content's width where the face has the glyph. A missing glyph or a failed
    // stretch falls back to the character at its normal width.
    if (g != 0)
        ch = stretch_glyph_horizontal(ctx, g, b.width, s);
    if (!ch)
        ch = shaped_char(ctx, gc.chr, s);
    // Either part may be the wider one, so both are centred in the larger width.
    const float w = std::max(b.width, ch->width);
    const float ba = b.ascent, bd = b.descent, bw = b.width;
    MathBox out;
    place_box(out, std::move(b), (w - bw) / 2, 0);
    // The character's near edge is placed the minimum gap from the content: above, its descent is
    // added to lift its bottom clear; below, its ascent is added to push its top clear.
    const float y = gc.top ? ba + math_constant(ctx, style, MathConst::StretchStackGapAboveMin, 0.10f) + ch->descent
                           : -(bd + math_constant(ctx, style, MathConst::StretchStackGapBelowMin, 0.10f) + ch->ascent);
    const float cw = ch->width;
    place_box(out, std::move(*ch), (w - cw) / 2, y);
    out.width = w;
    return out;
}

MathBox layout_matrix(MathLayoutContext& ctx, const MNode::Matrix& mx, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    const float s = scaled_size(ctx, style);
    const float cg = 0.8f * s;
    std::vector<std::vector<MathBox>> cells;
    // Slots number the cells in reading order through all rows: in a matrix with three columns,
    // the second cell of the second row is slot 4. The full row length is added even when only 64
    // cells are laid out, so slots still match the stored cells.
    std::size_t slot_base = 0;
    for (std::size_t r = 0; r < mx.rows.size() && r < 1000; ++r) {
        auto& row = cells.emplace_back();
        for (std::size_t col = 0; col < mx.rows[r].size() && col < 64; ++col)
            row.push_back(child_box(ctx, i, slot_base + col, mx.rows[r][col], style, depth));
        slot_base += mx.rows[r].size();
    }
    // Rows may differ in length. The widest sets the column count, and shorter rows simply end
    // early.
    std::size_t ncols = 0;
    for (const auto& row : cells)
        ncols = std::max(ncols, row.size());
    std::vector<float> colw(ncols, 0.0f);
    for (const auto& row : cells)
        for (std::size_t col = 0; col < row.size(); ++col)
            colw[col] = std::max(colw[col], row[col].width);
    std::vector<StackRow> rows;
    for (auto& row : cells) {
        MathBox rb;
        float x = 0;
        for (std::size_t col = 0; col < row.size(); ++col) {
            const float w = row[col].width;
            // Columns with no stated alignment are centred.
            const doc::ColJc jc = col < mx.col_jc.size() ? mx.col_jc[col] : doc::ColJc::Center;
            const float offset = jc == doc::ColJc::Right ? colw[col] - w : jc == doc::ColJc::Left ? 0 : (colw[col] - w) / 2;
            place_box(rb, std::move(row[col]), x + offset, 0);
            x += colw[col] + cg;
        }
        // Takes off the gap added after the last cell; the clamp covers a row without cells.
        rb.width = std::max(x - cg, 0.0f);
        rows.push_back(StackRow{std::move(rb), 0});
    }
    StackedRows stacked = stack_rows(ctx, std::move(rows), 0.25f * s, 1.2f * s, style);
    float width = 0;
    for (float w : colw)
        width += w;
    // The check matters because ncols is unsigned and 0 - 1 would wrap to a huge value.
    if (ncols > 0)
        width += cg * static_cast<float>(ncols - 1);
    stacked.box.width = width;
    return std::move(stacked.box);
}

MathBox layout_script(MathLayoutContext& ctx, const MNode::Script& sc, MathStyle style, std::size_t depth)
{
    // Slots are fixed at base 0, subscript 1 and superscript 2, so a caret path means the same for
    // every kind of script.
    const std::size_t i = current_index(ctx);
    MathBox base = child_box(ctx, i, 0, sc.base, style, depth);
    std::optional<MathBox> sub, sup;
    if (sc.kind != doc::ScriptKind::Sup)
        sub = child_box(ctx, i, 1, sc.sub, subscript_style(style), depth);
    if (sc.kind != doc::ScriptKind::Sub)
        sup = child_box(ctx, i, 2, sc.sup, superscript_style(style), depth);
    if (sc.kind != doc::ScriptKind::Pre) {
        // Read before the base is moved into the call.
        const bool glyph = base.glyph.has_value();
        return attach_scripts(ctx, std::move(base), std::move(sub), std::move(sup), style, glyph);
    }
    // Leading scripts are attached to an empty box, which is then set in front of the base. The
    // pair takes the base's classes, so the scripts do not change its spacing.
    MathBox scripts = attach_scripts(ctx, MathBox{}, std::move(sub), std::move(sup), style, false);
    MathBox out;
    out.class_left = base.class_left;
    out.class_right = base.class_right;
    const float sw = scripts.width, bw = base.width;
    place_box(out, std::move(scripts), 0, 0);
    place_box(out, std::move(base), sw, 0);
    out.width = sw + bw;
    return out;
}

MathBox layout_lim(MathLayoutContext& ctx, const MNode::Lim& lim, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    MathBox base = child_box(ctx, i, 0, lim.e, style, depth);
    MathBox l = child_box(ctx, i, 1, lim.lim, lim.upper ? upper_limit_style(style) : lower_limit_style(style), depth);
    // The base is moved into attach_limits, so its classes are saved here and put back on the
    // result.
    const AtomClass cl = base.class_left, cr = base.class_right;
    std::optional<MathBox> lower, upper;
    if (lim.upper)
        upper = std::move(l);
    else
        lower = std::move(l);
    MathBox out = attach_limits(ctx, std::move(base), std::move(lower), std::move(upper), style, 0, false);
    out.class_left = cl;
    out.class_right = cr;
    return out;
}

MathBox layout_delim(MathLayoutContext& ctx, const MNode::Delim& dl, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    std::vector<MathBox> elems;
    float asc = 0, desc = 0;
    // All elements are laid out before any delimiter, because the delimiters are sized by the
    // largest ascent and descent among them.
    for (std::size_t k = 0; k < dl.elems.size(); ++k) {
        elems.push_back(child_box(ctx, i, k, dl.elems[k], style, depth));
        asc = std::max(asc, elems.back().ascent);
        desc = std::max(desc, elems.back().descent);
    }
    auto delim = [&](char32_t c) { return delimiter_box(ctx, c, style, dl.grow, dl.shp_match, asc, desc); };
    std::vector<MathBox> parts;
    if (dl.beg)
        parts.push_back(delim(*dl.beg));
    // The separator goes only between elements, so a single element has none.
    for (std::size_t k = 0; k < elems.size(); ++k) {
        if (k > 0 && dl.sep)
            parts.push_back(delim(*dl.sep));
        parts.push_back(std::move(elems[k]));
    }
    if (dl.end)
        parts.push_back(delim(*dl.end));
    MathBox out = concat_boxes(std::move(parts));
    // An absent delimiter makes that side behave as an inner atom instead of an opening or closing
    // one.
    out.class_left = dl.beg ? AtomClass::Open : AtomClass::Inner;
    out.class_right = dl.end ? AtomClass::Close : AtomClass::Inner;
    return out;
}

MathBox layout_phant(MathLayoutContext& ctx, const MNode::Phant& ph, MathStyle style, std::size_t depth)
{
    MathBox b = child_box(ctx, current_index(ctx), 0, ph.e, style, depth);
    // Only the drawing is removed; the size and the caret stops remain, so hidden content still
    // takes up space and can hold the caret.
    if (!ph.show)
        b.items.clear();
    if (ph.zero_wid)
        b.width = 0;
    if (ph.zero_asc)
        b.ascent = 0;
    if (ph.zero_desc)
        b.descent = 0;
    // Without its glyph data the box no longer counts as a single symbol, for example when
    // break_display_equation looks for operators or an accent looks for its attachment point.
    b.glyph.reset();
    return b;
}

// Gives two boxes, the name and the argument, so that the row sets operator spacing between them.
// The same style bits are cleared for both, but only the name is made upright.
std::vector<MathBox> layout_func(MathLayoutContext& ctx, const MNode::Func& fn, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    MathBox name = child_box(ctx, i, 0, fn.name, (style & ~0x00FF0000u) | kStyleUpright, depth);
    name.class_left = AtomClass::Op;
    name.class_right = AtomClass::Op;
    MathBox arg = child_box(ctx, i, 1, fn.e, style & ~0x00FF0000u, depth);
    std::vector<MathBox> out;
    out.push_back(std::move(name));
    out.push_back(std::move(arg));
    return out;
}

// Signs that carry their limits at the side unless the node says otherwise.
bool integral_char(char32_t c) { return (c >= 0x222B && c <= 0x2233) || c == 0x2A0C; }

std::vector<MathBox> layout_nary(MathLayoutContext& ctx, const MNode::Nary& nary, MathStyle style, std::size_t depth)
{
    const std::size_t i = current_index(ctx);
    const float s = scaled_size(ctx, style);
    // The argument comes first, though it is slot 2, because a growing operator needs its height.
    MathBox arg = child_box(ctx, i, 2, nary.e, style, depth);
    const bool display = style_display(style);
    const std::uint32_t g = fonts::glyph_for_char(*ctx.face, nary.chr);
    float t = 0;
    // The font's minimum height for display operators, converted from font units to points;
    // without MATH data 1.5 times the size is used.
    if (display)
        t = ctx.math ? ctx.math->display_operator_min_height * s / ctx.units_per_em : 1.5f * s;
    if (nary.grow)
        t = std::max(t, arg.ascent + arg.descent);
    std::optional<MathBox> op;
    // A growing operator is built up to the target height. If the font has no construction for it,
    // the plain glyph is used.
    if (nary.grow && ctx.math && t > 0) {
        auto it = ctx.math->vertical_constructions.find(g);
        if (it != ctx.math->vertical_constructions.end())
            op = stretch_glyph(ctx, it->second, true, t, s);
        if (!op)
            op = glyph_box(ctx, g, s);
    } else if (!nary.grow && display && ctx.math && t > 0) {
        // The target is capped at 1.2 times the size and turned back into font units, the unit of
        // the variants' advances.
        const float target = std::min(t, 1.2f * s) * ctx.units_per_em / s;
        std::uint32_t chosen = g;
        float m = s;
        auto it = ctx.math->vertical_constructions.find(g);
        if (it != ctx.math->vertical_constructions.end() && !it->second.variants.empty()) {
            const fonts::GlyphVariant* best = nullptr;
            // Picks the variant nearest to the target, then scales its size to make up the
            // difference. At size 10 with 1000 units per em, a target of 1200 and variants of 1000
            // and 1500, the first wins and is set at 12 points.
            for (const auto& v : it->second.variants) {
                if (!best || std::abs(v.advance - target) < std::abs(best->advance - target))
                    best = &v;
            }
            chosen = best->glyph;
            if (best->advance > 0) {
                float f = std::clamp(target / best->advance, 0.6f, 1.5f);
                // A variant within a tenth of the target is used at its normal size, which keeps
                // its strokes in step with the other glyphs.
                if (f >= 0.9f && f <= 1.1f)
                    f = 1;
                m = s * f;
            }
        }
        op = glyph_box(ctx, chosen, m);
    }
    // Reached for operators that need no enlarging, and when there is no MATH data. A character
    // the face lacks is shaped as text and enlarged only in display style.
    if (!op) {
        if (g == 0) {
            op = shaped_char(ctx, nary.chr, display ? 1.4f * s : s);
        } else {
            op = glyph_box(ctx, g, s);
        }
    }
    const float a = math_constant(ctx, style, MathConst::AxisHeight, 0.25f);
    MathBox centred;
    centred.width = op->width;
    centred.italic_correction = op->italic_correction;
    // Puts the operator's middle on the math axis. With the axis at 2.5, an ascent of 9 and a
    // descent of 3, dy is -0.5 and the sign runs from -3.5 to 8.5.
    const float dy = a - (op->ascent - op->descent) / 2;
    place_box(centred, std::move(*op), 0, dy);

    std::optional<MathBox> sub, sup;
    // Both limits leave display style and go one script level deeper; only the lower one is
    // cramped.
    const MathStyle sub_style = with_level(cramped(style & ~kStyleDisplay), style_level(style) + 1);
    const MathStyle sup_style = with_level(style & ~kStyleDisplay, style_level(style) + 1);
    if (!nary.sub_hide)
        sub = child_box(ctx, i, 0, nary.sub, sub_style, depth);
    if (!nary.sup_hide)
        sup = child_box(ctx, i, 1, nary.sup, sup_style, depth);
    // An explicit location wins. Otherwise the limits go above and below, except for integrals,
    // and in either case only in display style.
    const bool und_ovr = nary.lim_loc ? *nary.lim_loc == doc::LimLoc::UndOvr : !integral_char(nary.chr);
    MathBox part;
    if (display && und_ovr) {
        const float slant = centred.italic_correction;
        part = attach_limits(ctx, std::move(centred), std::move(sub), std::move(sup), style, slant, true);
    } else {
        auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
        const float ow = centred.width, oi = centred.italic_correction, od = centred.descent;
        MathBox base = std::move(centred);
        // The superscript is attached to a base without italic correction, and the subscript is
        // placed by hand below, tucked in by that correction: a width of 12 and a correction of 3
        // put it at x = 9.
        base.italic_correction = 0;
        part = attach_scripts(ctx, std::move(base), std::nullopt, std::move(sup), style, false);
        if (sub) {
            const float x = std::max(0.0f, ow - oi);
            // Takes the lowest of three positions: the font's normal shift, the one that keeps the
            // subscript's top under its limit, and the one that follows the bottom of a tall
            // operator.
            const float y = -std::max({c(MathConst::SubscriptShiftDown, 0.2f),
                                       sub->ascent - c(MathConst::SubscriptTopMax, 0.36f),
                                       od + c(MathConst::SubscriptBaselineDropMin, 0.05f)});
            const float sw = sub->width;
            place_box(part, std::move(*sub), x, y);
            // The superscript may reach further right, so the larger extent is kept.
            part.width = std::max(part.width, x + sw + c(MathConst::SpaceAfterScript, 0.05f));
        }
    }
    part.class_left = AtomClass::Op;
    part.class_right = AtomClass::Op;
    std::vector<MathBox> out;
    // Operator and argument stay separate boxes, so that the row spaces them and a display line
    // can treat them as two atoms.
    out.push_back(std::move(part));
    out.push_back(std::move(arg));
    return out;
}

MathBox layout_node(MathLayoutContext& ctx, const MNode& node, MathStyle style, std::size_t depth)
{
    // Runs, n-ary operators and functions give an empty box here because layout_math_list handles
    // them itself: they can yield several atoms, and this function returns only one.
    return std::visit(
        base::overloaded{
            [&](const doc::MRun&) { return MathBox{}; },
            [&](const MNode::Frac& f) { return layout_frac(ctx, f, style, depth); },
            [&](const MNode::Script& s) { return layout_script(ctx, s, style, depth); },
            [&](const MNode::Rad& r) { return layout_rad(ctx, r, style, depth); },
            [&](const MNode::Nary&) { return MathBox{}; },
            [&](const MNode::Delim& d) { return layout_delim(ctx, d, style, depth); },
            [&](const MNode::Func&) { return MathBox{}; },
            [&](const MNode::Lim& l) { return layout_lim(ctx, l, style, depth); },
            [&](const MNode::Acc& a) { return layout_acc(ctx, a, style, depth); },
            [&](const MNode::Bar& b) { return layout_bar(ctx, b, style, depth); },
            [&](const MNode::BorderBox& b) { return layout_border_box(ctx, b, style, depth); },
            [&](const MNode::Boxed& b) { return child_box(ctx, current_index(ctx), 0, b.e, style, depth); },
            [&](const MNode::GroupChr& g) { return layout_group_chr(ctx, g, style, depth); },
            [&](const MNode::EqArr& e) { return std::move(layout_eq_array(ctx, e.rows, style, depth + 2).box); },
            [&](const MNode::Matrix& m) { return layout_matrix(ctx, m, style, depth); },
            [&](const MNode::Phant& p) { return layout_phant(ctx, p, style, depth); },
        },
        node.value);
}

}

std::vector<AlignedBox> layout_math_list(MathLayoutContext& ctx, const doc::MList& nodes, MathStyle style,
                                         std::size_t depth, std::size_t first_off)
{
    std::vector<AlignedBox> entries;
    // Beyond the depth limit a list gives no entries, which ends the recursion.
    if (depth > kMaxMathLayoutDepth || nodes.empty())
        return entries;
    // Caret positions within this list: a run takes one for each character, other nodes one each.
    // In "ab", a fraction and "c", the fraction has stops at 2 and 3, and "c" starts at 3.
    std::size_t off = first_off;
    std::size_t column = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The count lives in the context and so is shared by all nested lists. Once it is used up,
        // each list stops where it is and keeps what it has laid out.
        if (++ctx.work > kMaxMathLayoutWork)
            break;
        const MNode& node = nodes[i];
        if (const auto* run = std::get_if<doc::MRun>(&node.value)) {
            auto atoms = layout_math_run(ctx, *run, style, off);
            bool first = true;
            for (auto& atom : atoms) {
                // Counted before the entry is added, so the mark itself already belongs to the
                // column that it opens.
                if (atom.kind == AtomKind::AlignMark)
                    ++column;
                // A manual break belongs to the run as a whole, so only its first atom carries it;
                // marking the others would break the line at each of them.
                if (first) {
                    atom.box.brk = run->brk.has_value();
                    atom.box.brk_align = run->brk.value_or(0);
                    first = false;
                }
                entries.push_back(AlignedBox{std::move(atom.box), column});
            }
            // Uses the text and not the number of atoms, since shaping need not give one atom per
            // character.
            off += char_count(run->text);
            continue;
        }
        const auto path_here = ctx.path;
        const bool op_node = std::holds_alternative<MNode::Nary>(node.value) ||
                             std::holds_alternative<MNode::Func>(node.value);
        if (op_node) {
            ctx.index_stack.push_back(i);
            auto boxes = std::holds_alternative<MNode::Nary>(node.value)
                             ? layout_nary(ctx, std::get<MNode::Nary>(node.value), style, depth + 1)
                             : layout_func(ctx, std::get<MNode::Func>(node.value), style, depth + 1);
            ctx.index_stack.pop_back();
            if (!boxes.empty()) {
                // The two boxes share one caret position: the stop before the node sits on the
                // operator, the stop after it at the right edge of the argument. The zero heights
                // are filled in later for the whole row.
                boxes.front().carets.push_back(CaretStop{path_here, off, 0, 0, 0, 0});
                boxes.back().carets.push_back(CaretStop{path_here, off + 1, boxes.back().width, 0, 0, 0});
            }
            for (auto& b : boxes)
                entries.push_back(AlignedBox{std::move(b), column});
            ++off;
            continue;
        }
        ctx.index_stack.push_back(i);
        // At the limit the node becomes an empty box but still gets its two stops and its
        // position, so the offsets of the nodes after it stay correct.
        MathBox box = depth == kMaxMathLayoutDepth ? MathBox{} : layout_node(ctx, node, style, depth);
        ctx.index_stack.pop_back();
        box.carets.push_back(CaretStop{path_here, off, 0, 0, 0, 0});
        box.carets.push_back(CaretStop{path_here, off + 1, box.width, 0, 0, 0});
        entries.push_back(AlignedBox{std::move(box), column});
        ++off;
    }
    return entries;
}

MathBox layout_list_box(MathLayoutContext& ctx, const doc::MList& nodes, MathStyle style, std::size_t depth)
{
    auto entries = layout_math_list(ctx, nodes, style, depth, 0);
    std::vector<MathBox> boxes;
    boxes.reserve(entries.size());
    for (auto& e : entries)
        boxes.push_back(std::move(e.box));
    const float s = scaled_size(ctx, style);
    // The height for caret stops is filled in after packing, when the row's full extent is known,
    // and is given this list's own path.
    MathBox row = pack_row(std::move(boxes), style, s);
    fill_caret_extents(row, ctx.path, s);
    return row;
}

StackedRows layout_eq_array(MathLayoutContext& ctx, const std::vector<doc::MList>& rows, MathStyle style,
                            std::size_t depth)
{
    const float s = scaled_size(ctx, style);
    const std::size_t index = current_index(ctx);
    struct Row {
        std::vector<MathBox> columns;
        std::vector<std::pair<std::size_t, std::size_t>> path;
    };
    std::vector<Row> laid;
    std::size_t v = 1;
    for (std::size_t r = 0; r < rows.size() && r < 1000; ++r) {
        // Each row is its own caret context, slot r of the array's node. The path is copied into
        // the row before the pop because the caret heights are filled in by the second pass.
        ctx.path.emplace_back(index, r);
        std::vector<AlignedBox> entries;
        if (rows[r].empty())
            entries.push_back(AlignedBox{placeholder_box(ctx, style), 0});
        else
            entries = layout_math_list(ctx, rows[r], style, depth, 0);
        Row row{{}, ctx.path};
        ctx.path.pop_back();
        std::size_t cols = 1;
        // Any columns beyond 64 are folded into the last one.
        for (const auto& e : entries)
            cols = std::max(cols, std::min<std::size_t>(e.align_column + 1, 64));
        std::vector<MathBox> boxes;
        boxes.reserve(entries.size());
        for (auto& e : entries)
            boxes.push_back(std::move(e.box));
        // Spacing is worked out over the whole row before it is cut into columns, so that the
        // space around a relation next to an alignment mark is not lost.
        const auto spacing = atom_spacing(boxes, style, s);
        std::vector<std::vector<MathBox>> columns(cols);
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            MathBox b = std::move(boxes[k]);
            // The columns are joined without spacing, so the space before an atom is turned into
            // padding inside its box. The atom's classes are carried over to the padded box.
            if (spacing[k] > 0) {
                MathBox padded;
                padded.class_left = b.class_left;
                padded.class_right = b.class_right;
                const float w = b.width;
                place_box(padded, std::move(b), spacing[k], 0);
                padded.width = w + spacing[k];
                b = std::move(padded);
            }
            // Only the boxes were moved out of the entries, so the column numbers can still be
            // read here.
            columns[std::min(entries[k].align_column, cols - 1)].push_back(std::move(b));
        }
        for (auto& col : columns)
            row.columns.push_back(concat_boxes(std::move(col)));
        v = std::max(v, cols);
        laid.push_back(std::move(row));
    }
    std::vector<float> colw(v, 0.0f);
    for (const auto& row : laid)
        for (std::size_t c = 0; c < row.columns.size(); ++c)
            colw[c] = std::max(colw[c], row.columns[c].width);
    float total = 0;
    for (float w : colw)
        total += w;
    std::vector<StackRow> stack;
    for (auto& row : laid) {
        MathBox rb;
        float x = 0;
        const std::size_t n = row.columns.size();
        float row_width = 0;
        for (std::size_t c = 0; c < n; ++c) {
            const float w = row.columns[c].width;
            float shift = 0;
            // With several columns, even ones are set flush right and odd ones flush left, so both
            // meet at the mark. In a first column 30 wide, content of 20 is shifted by 10.
            if (v > 1 && (n == 1 || c % 2 == 0))
                shift = colw[c] - w;
            place_box(rb, std::move(row.columns[c]), x + shift, 0);
            row_width += v > 1 ? colw[c] : w;
            x += colw[c];
        }
        rb.width = row_width;
        // An array with no alignment marks has a single column, and its rows are centred on the
        // widest.
        const float xo = v == 1 ? std::max(0.0f, (total - row_width) / 2) : 0;
        fill_caret_extents(rb, row.path, s);
        stack.push_back(StackRow{std::move(rb), xo});
    }
    StackedRows out = stack_rows(ctx, std::move(stack), 0.1f * s, 1.1f * s, style);
    // Keeps the full column width even if the stacked box came out narrower.
    out.box.width = std::max(out.box.width, total);
    return out;
}

}
