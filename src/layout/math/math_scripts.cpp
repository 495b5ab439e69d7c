/*
 * Positions scripts, limits and delimiters around parts that are already laid out, taking each
 * distance from the font's math constants or, failing that, from a fallback factor given at the
 * call. Offsets handed to place_box grow upwards, so a superscript goes to +u and a subscript to
 * -d. Each box is moved into the result, so the measurements needed afterwards are copied out
 * first. The output width is set explicitly at the end, because it depends on rules that the
 * placed parts alone do not express.
 */
#include "layout/math/math_layout.h"

#include "base/utf8.h"
#include "fonts/glyphs.h"

#include <cmath>

namespace calvera::layout {

MathBox attach_scripts(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> sub,
                       std::optional<MathBox> sup, MathStyle style, bool base_is_glyph)
{
    auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
    const float w = base.width;
    const float i = base.italic_correction;
    MathBox out;
    out.class_left = base.class_left;
    out.class_right = base.class_right;
    const float base_ascent = base.ascent;
    const float base_descent = base.descent;
    place_box(out, std::move(base), 0, 0);
    float u = 0, d = 0;
    if (sup) {
        u = style_cramped(style) ? c(MathConst::SuperscriptShiftUpCramped, 0.29f)
                                 : c(MathConst::SuperscriptShiftUp, 0.36f);
        // Raises the script until its bottom edge clears the baseline by the minimum, however deep
        // its descent is.
        u = std::max(u, sup->descent + c(MathConst::SuperscriptBottomMin, 0.11f));
        // A composite base can be much taller than a letter, so its scripts also follow the edges
        // of its box; for a single glyph the constants alone decide.
        if (!base_is_glyph)
            u = std::max(u, base_ascent - c(MathConst::SuperscriptBaselineDropMax, 0.25f));
    }
    if (sub) {
        d = std::max(c(MathConst::SubscriptShiftDown, 0.2f), sub->ascent - c(MathConst::SubscriptTopMax, 0.36f));
        if (!base_is_glyph)
            d = std::max(d, base_descent + c(MathConst::SubscriptBaselineDropMin, 0.05f));
    }
    if (sub && sup) {
        // Distance from the subscript's top up to the superscript's bottom; negative when they
        // overlap.
        const float g = (u - sup->descent) - (sub->ascent - d);
        const float gap_min = c(MathConst::SubSuperscriptGapMin, 0.2f);
        if (gap_min > g) {
            const float need = gap_min - g;
            // With u 4, superscript descent 1, subscript ascent 5 and d 2, the gap is 0. If the
            // minimum is 2 and the bottom limit 4, v is 1, so u becomes 5 and d 3, which opens the
            // gap to exactly 2. The two moves always add up to need.
            const float v = c(MathConst::SuperscriptBottomMaxWithSubscript, 0.36f) - (u - sup->descent);
            if (v > 0) {
                u += v;
                d += need - v;
            } else {
                d += need;
            }
        }
    }
    float r = w;
    if (sup) {
        // Only the superscript is shifted by the italic correction; the subscript starts at the
        // plain base width.
        r = std::max(r, w + i + sup->width);
        place_box(out, std::move(*sup), w + i, u);
    }
    if (sub) {
        r = std::max(r, w + sub->width);
        place_box(out, std::move(*sub), w, -d);
    }
    out.width = r > w ? r + c(MathConst::SpaceAfterScript, 0.05f) : r;
    return out;
}

MathBox attach_limits(const MathLayoutContext& ctx, MathBox base, std::optional<MathBox> lower,
                      std::optional<MathBox> upper, MathStyle style, float slant, bool operator_rules)
{
    auto c = [&](MathConst k, float d) { return math_constant(ctx, style, k, d); };
    // The widest of the three parts sets the width and the others are centred in it. The slant
    // moves the upper limit right and the lower one left by half each, without widening the box.
    const float l = std::max({base.width, lower ? lower->width : 0.0f, upper ? upper->width : 0.0f});
    MathBox out;
    const float base_ascent = base.ascent;
    const float base_descent = base.descent;
    const float bw = base.width;
    place_box(out, std::move(base), (l - bw) / 2, 0);
    if (upper) {
        // Distance from the top of the base to the baseline of the limit, hence the limit's own
        // descent is added to the gap.
        float e = c(MathConst::UpperLimitGapMin, 0.1f) + upper->descent;
        if (operator_rules)
            e = std::max(c(MathConst::UpperLimitBaselineRiseMin, 0.2f), e);
        const float uw = upper->width;
        place_box(out, std::move(*upper), (l - uw) / 2 + slant / 2, base_ascent + e);
    }
    if (lower) {
        float f = c(MathConst::LowerLimitGapMin, 0.1f) + lower->ascent;
        if (operator_rules)
            f = std::max(c(MathConst::LowerLimitBaselineDropMin, 0.6f), f);
        const float lw = lower->width;
        place_box(out, std::move(*lower), (l - lw) / 2 - slant / 2, -(base_descent + f));
    }
    out.width = l;
    return out;
}

MathBox delimiter_box(const MathLayoutContext& ctx, char32_t c, MathStyle style, bool grow, bool match,
                      float content_ascent, float content_descent)
{
    const float s = scaled_size(ctx, style);
    MathBox shaped = shape_math_text(ctx, *ctx.face, base::utf8::encode(c), s, 0, ctx.colour, false, false);
    shaped.glyph.reset();
    shaped.caret_xs.clear();
    if (!grow)
        return shaped;
    const float a = math_constant(ctx, style, MathConst::AxisHeight, 0.25f);
    // Without match the height is symmetrical about the axis: ascent 10, descent 2 and axis 3 give
    // 2 * max(7, 5) = 14.
    const float h = match ? content_ascent + content_descent
                          : 2 * std::max(content_ascent - a, content_descent + a);
    if (shaped.ascent + shaped.descent >= h - 0.02f * s)
        return shaped;
    const std::uint32_t g = fonts::glyph_for_char(*ctx.face, c);
    if (g == 0 || !ctx.math)
        return shaped;
    auto it = ctx.math->vertical_constructions.find(g);
    if (it == ctx.math->vertical_constructions.end())
        return shaped;
    auto built = stretch_glyph(ctx, it->second, true, h, s);
    if (!built)
        return shaped;
    const float centre = match ? (content_ascent - content_descent) / 2 : a;
    MathBox out;
    const float w = built->width;
    // Moves the middle of the built glyph onto the centre. In the example above, a glyph 14 high
    // standing on the baseline moves by 3 - 7 = -4 and spans -4 to 10.
    const float dy = centre - (built->ascent - built->descent) / 2;
    place_box(out, std::move(*built), 0, dy);
    out.width = w;
    return out;
}

}
