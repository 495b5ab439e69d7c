/*
 * Turns one text path and its effect record into the list of fills and strokes to draw, back to
 * front. text_effect_paint_ops first runs the record through resolve_text_effects, so the
 * reflection, shadow, glow and outline code can use sizes and transparencies without checking them
 * again. Shadow and glow both get their soft edge from soft_effect_layers, and gradient fills get
 * their stops from gradient_paint_stops. Nothing is kept between calls. The order in which
 * operations are appended is the drawing order, so moving a block changes what covers what.
 */
#include "layout/paint/text_effects.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace calvera::layout::paint {
namespace {

constexpr float kDegreesToRadians = 0.017453292F;
constexpr double kDegreesToRadians64 = 0.017453292519943295;
constexpr float kMaxOutlineWidth = 20;
constexpr float kMinOutlineWidth = 0.25F;
constexpr float kMaxGlowRadius = 150;
constexpr float kMaxShadowDistance = 200;
constexpr float kMaxShadowBlur = 100;
constexpr float kMaxAngle = 1000000;
constexpr float kMaxLayerSpread = 1000;
constexpr std::size_t kMaxLayers = 12;
constexpr std::size_t kMinLayers = 3;
// Each soft layer covers about this much of the edge's width.
constexpr float kLayerStep = 1.5F;
// A soft edge narrower than this is drawn as one layer.
constexpr float kMinSoftSpan = 0.25F;
// Strokes thinner than twice this add nothing visible.
constexpr float kMinLayerSpread = 0.05F;
// A reflection always shows at least this fraction of the text's height.
constexpr float kMinReflectionExtent = 0.01F;
constexpr float kDefaultTransparency = 60;
constexpr float kDefaultShadowAngle = 45;
constexpr float kDefaultOutlineWidth = 0.75F;
constexpr float kDefaultReflectionPercent = 50;

float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// The finite test has to come first, because a NaN would pass through std::clamp unchanged. An
// infinite value also becomes the fallback, not the nearer limit.
float clamped(float v, float fallback, float low, float high) { return std::clamp(finite_or(v, fallback), low, high); }

// Transparency is in percent and opacity in 0..1: transparency 60 at opacity 0.5 gives 0.4 × 0.5 =
// 0.2.
float alpha_of(float transparency, float opacity) { return (1 - transparency / 100) * opacity; }

// An angle reduced into [0, 360); anything not finite or landing outside counts as `fallback`.
float reduced_degrees(float deg, float fallback)
{
    deg = std::clamp(finite_or(deg, fallback), -kMaxAngle, kMaxAngle);
    float r = std::fmod(deg, 360.0F);
    // fmod keeps the sign of its argument, so -90 stays -90 here and becomes 270.
    if (r < 0)
        r += 360;
    // A tiny negative remainder plus 360 can round to exactly 360 in float; this test turns that
    // into 0 and keeps the result below 360.
    return std::isfinite(r) && r < 360 ? r : 0.0F;
}

DrawPath mapped(const DrawPath& path, const PathMatrix& matrix) { return transform_path(path, matrix); }

EffectPaintOp solid_op(DrawPath path, doc::Rgb color, float alpha, PaintStyle style)
{
    EffectPaintOp op;
    op.path = std::move(path);
    op.paint = SolidPaint{color, alpha};
    op.style = style;
    return op;
}

}

// Works on a copy and touches only the members that are present. The limits set here are what
// later code relies on, for example an outline width of at most 20 and a shadow angle already
// within one turn.
doc::TextEffects resolve_text_effects(const doc::TextEffects& effects)
{
    doc::TextEffects out = effects;
    if (out.outline) {
        out.outline->width = clamped(out.outline->width, kDefaultOutlineWidth, 0, kMaxOutlineWidth);
        out.outline->transparency = clamped(out.outline->transparency, 0, 0, 100);
    }
    if (out.glow) {
        out.glow->size = clamped(out.glow->size, 0, 0, kMaxGlowRadius);
        out.glow->transparency = clamped(out.glow->transparency, kDefaultTransparency, 0, 100);
    }
    if (out.reflection) {
        out.reflection->transparency = clamped(out.reflection->transparency, kDefaultReflectionPercent, 0, 100);
        out.reflection->size = clamped(out.reflection->size, kDefaultReflectionPercent, 0, 100);
        out.reflection->distance = clamped(out.reflection->distance, 0, 0, 100);
        out.reflection->blur = clamped(out.reflection->blur, 0, 0, 100);
    }
    if (out.shadow) {
        out.shadow->transparency = clamped(out.shadow->transparency, kDefaultTransparency, 0, 100);
        out.shadow->blur = clamped(out.shadow->blur, 0, 0, kMaxShadowBlur);
        out.shadow->distance = clamped(out.shadow->distance, 0, 0, kMaxShadowDistance);
        out.shadow->angle = reduced_degrees(out.shadow->angle, kDefaultShadowAngle);
    }
    return out;
}

std::vector<EffectLayer> soft_effect_layers(float inner, float outer, float alpha)
{
    inner = clamped(inner, 0, -kMaxLayerSpread, kMaxLayerSpread);
    outer = clamped(outer, 0, -kMaxLayerSpread, kMaxLayerSpread);
    if (!std::isfinite(alpha) || alpha <= 0)
        return {};
    alpha = std::min(alpha, 1.0F);
    // A reversed range, with outer below inner, counts as span 0 and so ends as a single layer.
    const float span = std::max(outer - inner, 0.0F);
    if (span < kMinSoftSpan)
        return {EffectLayer{(inner + outer) / 2, alpha}};
    // At least 3 layers keep a narrow edge soft, and at most 12 bound the number of strokes: any
    // span above 16.5 already gets 12.
    const auto n = std::min(std::max(static_cast<std::size_t>(std::ceil(span / kLayerStep)), kMinLayers), kMaxLayers);
    const float count = static_cast<float>(n);
    std::vector<EffectLayer> out;
    out.reserve(n);
    for (std::size_t i = 1; i <= n; ++i) {
        const float k = static_cast<float>(i);
        const float spread = outer - (k - 0.5F) * span / count;
        // After layer i the layers composited so far reach alpha × i / n.
        const float d = 1 - (k - 1) * alpha / count;
        // Here d is the share of the backdrop still showing through the earlier layers, so a is
        // the alpha that lowers it to 1 - alpha × k / n. For alpha 0.6 and n = 3, the second layer
        // gets 1 - 0.6 / 0.8 = 0.25.
        const float a = d > 0 ? 1 - (1 - alpha * k / count) / d : 1.0F;
        out.push_back(EffectLayer{spread, std::clamp(a, 0.0F, 1.0F)});
    }
    return out;
}

std::vector<PaintStop> gradient_paint_stops(const std::vector<doc::GradStop>& stops, float opacity)
{
    std::vector<PaintStop> out;
    out.reserve(stops.size());
    for (const auto& stop : stops)
        out.push_back(PaintStop{stop.pos / 100, stop.color, alpha_of(stop.transparency, opacity)});
    return out;
}

std::vector<EffectPaintOp> text_effect_paint_ops(const DrawPath& path, const doc::TextEffects& effects, doc::Rgb color,
                                                 float opacity)
{
    const doc::TextEffects fx = resolve_text_effects(effects);
    opacity = std::isfinite(opacity) ? std::clamp(opacity, 0.0F, 1.0F) : 1.0F;
    std::vector<EffectPaintOp> ops;
    if (path.empty())
        return ops;
    const auto bounds = path_bounds(path);
    if (!bounds || !std::isfinite(bounds->x0) || !std::isfinite(bounds->y0) || !std::isfinite(bounds->x1) ||
        !std::isfinite(bounds->y1))
        return ops;
    const double h = bounds->y1 - bounds->y0;

    // An absent fill keeps the run's colour; NoFill is hollow text.
    const doc::TextFill fill = fx.fill ? *fx.fill : doc::TextFill{doc::SolidFill{color, 0}};
    // An outline without a colour is dropped here, so it neither draws a stroke nor lends its
    // colour to the reflection.
    std::optional<doc::TextOutline> outline;
    if (fx.outline && fx.outline->color)
        outline = fx.outline;

    // The reflection is painted in one colour, so one is picked to stand for the fill: the solid
    // colour, the gradient stop at index size / 2 (the second of three), or the outline's colour
    // for hollow text. The run's colour remains when none of these applies.
    doc::Rgb base = color;
    if (const auto* solid = std::get_if<doc::SolidFill>(&fill.value)) {
        base = solid->color;
    } else if (const auto* gradient = std::get_if<doc::GradientFill>(&fill.value); gradient && !gradient->stops.empty()) {
        base = gradient->stops[gradient->stops.size() / 2].color;
    } else if (outline) {
        base = *outline->color;
    }

    if (fx.reflection) {
        const double distance = fx.reflection->distance;
        // Mirrored about the line half the distance below the text's foot.
        const PathMatrix mirror{1, 0, 0, -1, 0, 2 * bounds->y1 + distance};
        EffectPaintOp op;
        op.path = mapped(path, mirror);
        op.paint = LinearGradientPaint{{PaintStop{0, base, alpha_of(fx.reflection->transparency, 1) * opacity},
                                        PaintStop{1, base, 0}}};
        // The fade starts at the mirrored foot, the edge nearest the text, and reaches alpha 0
        // after the chosen share of the text's height.
        const float start_y = static_cast<float>(bounds->y1 + distance);
        const float extent = std::max(fx.reflection->size / 100, kMinReflectionExtent);
        op.gradient_start = {static_cast<float>(bounds->x0), start_y};
        op.gradient_end = {static_cast<float>(bounds->x0), start_y + static_cast<float>(h) * extent};
        op.style = FillStyle{};
        ops.push_back(std::move(op));
    }

    if (fx.shadow) {
        const float angle = fx.shadow->angle * kDegreesToRadians;
        const float distance = fx.shadow->distance;
        // y points down, so 45° moves the shadow right and down.
        const float dx = std::cos(angle) * distance;
        const float dy = std::sin(angle) * distance;
        const DrawPath shifted = mapped(path, PathMatrix::translate(dx, dy));
        // Without blur the span is 0, which yields one layer of spread 0 and so a plain filled
        // copy of the text.
        for (const auto& layer :
             soft_effect_layers(0, fx.shadow->blur * 0.5F, alpha_of(fx.shadow->transparency, opacity))) {
            ops.push_back(solid_op(shifted, fx.shadow->color, layer.alpha, FillStyle{}));
            // A stroke is centred on the contour, so a width of twice the spread reaches exactly
            // the spread outwards.
            if (layer.spread > kMinLayerSpread)
                ops.push_back(solid_op(shifted, fx.shadow->color, layer.alpha, StrokeStyle{2 * layer.spread}));
        }
    }

    if (fx.glow) {
        // The glow has strokes only and no fill of its own. A size of 0 gives one layer of spread
        // 0, which the test below drops, so nothing is drawn.
        for (const auto& layer : soft_effect_layers(0, fx.glow->size, alpha_of(fx.glow->transparency, opacity))) {
            if (layer.spread > kMinLayerSpread)
                ops.push_back(solid_op(path, fx.glow->color, layer.alpha, StrokeStyle{2 * layer.spread}));
        }
    }

    // NoFill matches neither branch, which leaves the inside of the letters unpainted.
    if (const auto* solid = std::get_if<doc::SolidFill>(&fill.value)) {
        ops.push_back(solid_op(path, solid->color, alpha_of(solid->transparency, opacity), FillStyle{}));
    } else if (const auto* gradient = std::get_if<doc::GradientFill>(&fill.value)) {
        const double theta = static_cast<double>(gradient->angle) * kDegreesToRadians64;
        const double cx = (bounds->x0 + bounds->x1) / 2;
        const double cy = (bounds->y0 + bounds->y1) / 2;
        const double c = std::cos(theta);
        const double s = std::sin(theta);
        // Half the length of the line through the centre that just spans the box in that direction.
        const double half = (std::abs(s) * h + std::abs(c) * (bounds->x1 - bounds->x0)) / 2;
        EffectPaintOp op;
        op.path = path;
        op.paint = LinearGradientPaint{gradient_paint_stops(gradient->stops, opacity)};
        op.gradient_start = {static_cast<float>(cx - half * c), static_cast<float>(cy - half * s)};
        op.gradient_end = {static_cast<float>(cx + half * c), static_cast<float>(cy + half * s)};
        op.style = FillStyle{};
        ops.push_back(std::move(op));
    }

    // The outline comes last so that the fill cannot cover the inner half of its stroke. A width
    // of 0 is raised to 0.25, so an outline with a colour still has a visible line.
    if (outline) {
        ops.push_back(solid_op(path, *outline->color, alpha_of(outline->transparency, opacity),
                               StrokeStyle{std::max(outline->width, kMinOutlineWidth)}));
    }
    return ops;
}

}
