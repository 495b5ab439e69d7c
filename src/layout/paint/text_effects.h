#pragma once

// Text with effects (fills, outlines, shadows, glows, reflections) as an ordered list of plain fills
// and strokes, so that the PDF writer and the rasteriser draw it with nothing more than those: a
// soft shadow or glow becomes layers of strokes of growing width and falling alpha.

#include "doc/props/props.h"
#include "layout/paint/draw_path.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace calvera::layout::paint {

struct PaintStop {
    float offset = 0;  // 0..1 along the gradient line
    doc::Rgb color;
    float alpha = 1;

    friend bool operator==(const PaintStop&, const PaintStop&) = default;
};

struct SolidPaint {
    doc::Rgb color;
    float alpha = 1;

    friend bool operator==(const SolidPaint&, const SolidPaint&) = default;
};

struct LinearGradientPaint {
    std::vector<PaintStop> stops;

    friend bool operator==(const LinearGradientPaint&, const LinearGradientPaint&) = default;
};

using EffectPaint = std::variant<SolidPaint, LinearGradientPaint>;

struct FillStyle {
    friend bool operator==(const FillStyle&, const FillStyle&) = default;
};
struct StrokeStyle {
    float width = 0;

    friend bool operator==(const StrokeStyle&, const StrokeStyle&) = default;
};
using PaintStyle = std::variant<FillStyle, StrokeStyle>;

struct EffectPaintOp {
    DrawPath path;  // page coordinates
    EffectPaint paint;
    PathPoint gradient_start;  // of a linear gradient; unused by a solid paint
    PathPoint gradient_end;
    PaintStyle style;

    friend bool operator==(const EffectPaintOp&, const EffectPaintOp&) = default;
};

struct EffectLayer {
    float spread = 0;
    float alpha = 0;

    friend bool operator==(const EffectLayer&, const EffectLayer&) = default;
};

// The record with every present member's values defaulted and clamped; absent members stay absent.
[[nodiscard]] doc::TextEffects resolve_text_effects(const doc::TextEffects& effects);

// Layers, outermost first, that approximate a soft edge from spread `inner` to `outer` at total
// opacity `alpha` when composited over each other; none for an alpha that is not above 0.
[[nodiscard]] std::vector<EffectLayer> soft_effect_layers(float inner, float outer, float alpha);

// The stops in their order: offset = position / 100, alpha = (1 − transparency / 100) × opacity.
[[nodiscard]] std::vector<PaintStop> gradient_paint_stops(const std::vector<doc::GradStop>& stops, float opacity);

// The paint operations of a text outline in drawing order: reflection, shadow layers, glow layers,
// fill, outline. Empty for an empty path or one whose bounds are not finite.
[[nodiscard]] std::vector<EffectPaintOp> text_effect_paint_ops(const DrawPath& path, const doc::TextEffects& effects,
                                                               doc::Rgb color, float opacity);

}
