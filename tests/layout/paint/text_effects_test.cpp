/*
 * Checks how the effects on a text outline become an ordered list of paint operations, each a path
 * with a paint and a fill or stroke style. The order is the painting order: shadow, glow and
 * reflection come before the text's own fill, which lies on top. A plain box serves as the
 * outline, so that offsets, mirrored edges and gradient ends can be read from its corners. The
 * last test takes the layering behind soft edges on its own.
 */
#include "layout/paint/text_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <variant>
#include <vector>

namespace calvera::layout::paint {
namespace {

// A box-shaped outline from (x0, y0) to (x1, y1).
DrawPath box(double x0, double y0, double x1, double y1)
{
    DrawPath path;
    path.move_to({x0, y0});
    path.line_to({x1, y0});
    path.line_to({x1, y1});
    path.line_to({x0, y1});
    path.close();
    return path;
}

const doc::Rgb kRed{200, 0, 0};

bool is_fill(const EffectPaintOp& op) { return std::holds_alternative<FillStyle>(op.style); }

// Gives -1 for a fill, which no real stroke width equals, so one table of widths can describe
// fills and strokes together.
float stroke_width(const EffectPaintOp& op)
{
    const auto* stroke = std::get_if<StrokeStyle>(&op.style);
    return stroke ? stroke->width : -1.0F;
}

TEST(TextEffectPaint, PlainTextIsOneFillInItsColour)
{
    const auto ops = text_effect_paint_ops(box(0, 0, 10, 10), {}, kRed, 0.5F);
    ASSERT_EQ(ops.size(), 1U);
    EXPECT_TRUE(is_fill(ops[0]));
    EXPECT_EQ(std::get<SolidPaint>(ops[0].paint), (SolidPaint{kRed, 0.5F}));
    EXPECT_EQ(ops[0].path, box(0, 0, 10, 10));

    EXPECT_TRUE(text_effect_paint_ops(DrawPath{}, {}, kRed, 1).empty());
    DrawPath broken = box(0, 0, 10, 10);
    broken.line_to({std::numeric_limits<double>::infinity(), 0});
    EXPECT_TRUE(text_effect_paint_ops(broken, {}, kRed, 1).empty());
}

TEST(TextEffectPaint, OpacityIsClampedAndNonFiniteCountsAsOne)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Clamping applies to finite values alone. Minus infinity therefore gives 1, not 0, because it
    // counts as non-finite whatever its sign.
    const std::pair<float, float> cases[] = {{1.7F, 1}, {-0.5F, 0}, {nan, 1}, {inf, 1}, {-inf, 1}};
    for (const auto& [given, used] : cases) {
        SCOPED_TRACE(given);
        const auto ops = text_effect_paint_ops(box(0, 0, 10, 10), {}, kRed, given);
        ASSERT_EQ(ops.size(), 1U);
        EXPECT_EQ(std::get<SolidPaint>(ops[0].paint).alpha, used);
    }
}

TEST(TextEffectPaint, HollowTextWithAThinOutlineIsOneStroke)
{
    doc::TextEffects effects;
    effects.fill = doc::TextFill{doc::NoFill{}};
    effects.outline = doc::TextOutline{doc::Rgb{0, 0, 255}, 0.1F, 0};
    const auto ops = text_effect_paint_ops(box(0, 0, 10, 10), effects, kRed, 1);
    ASSERT_EQ(ops.size(), 1U);
    // The outline asks for a width of 0.1 but is raised to 0.25.
    EXPECT_EQ(stroke_width(ops[0]), 0.25F);
    EXPECT_EQ(std::get<SolidPaint>(ops[0].paint).color, (doc::Rgb{0, 0, 255}));

    // An outline without a colour draws nothing; the reflection then takes the text colour.
    effects.outline->color.reset();
    effects.fill = doc::TextFill{doc::GradientFill{}};
    effects.reflection = doc::Reflection{};
    const auto more = text_effect_paint_ops(box(0, 0, 10, 10), effects, kRed, 1);
    ASSERT_EQ(more.size(), 2U);
    EXPECT_EQ(std::get<LinearGradientPaint>(more[0].paint).stops[0].color, kRed);
    EXPECT_TRUE(std::get<LinearGradientPaint>(more[1].paint).stops.empty()) << "a gradient without stops";
}

TEST(TextEffectPaint, ReflectionMirrorsBelowTheFootAndFades)
{
    doc::TextEffects effects;
    // A transparency of 40 gives the starting alpha 0.6, and the size of 50 is a percentage. The
    // box is 20 high, so the mirror image covers y 120 to 140 and the fade ends halfway, at 130.
    effects.reflection = doc::Reflection{40, 50, 0, 0};
    const auto ops = text_effect_paint_ops(box(0, 100, 50, 120), effects, kRed, 1);
    ASSERT_EQ(ops.size(), 2U);  // reflection, then the fill
    const auto bounds = path_bounds(ops[0].path);
    ASSERT_TRUE(bounds);
    EXPECT_NEAR(bounds->y0, 120, 1e-9);
    EXPECT_NEAR(bounds->y1, 140, 1e-9);
    const auto& stops = std::get<LinearGradientPaint>(ops[0].paint).stops;
    ASSERT_EQ(stops.size(), 2U);
    EXPECT_NEAR(stops[0].alpha, 0.6, 1e-6);
    EXPECT_EQ(stops[1].alpha, 0);
    EXPECT_NEAR(ops[0].gradient_start.y, 120, 1e-4);
    EXPECT_NEAR(ops[0].gradient_end.y, 130, 1e-4);

    effects.reflection->size = 0;  // still spans a hundredth of the height
    // A hundredth of 20 is 0.2, hence 120.2; this floor keeps the two ends of the gradient apart.
    EXPECT_NEAR(text_effect_paint_ops(box(0, 100, 50, 120), effects, kRed, 1)[0].gradient_end.y, 120.2, 1e-4);
}

TEST(TextEffectPaint, ShadowAnglesAndDistances)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float angle;
        float distance;
        double dx, dy;
    };
    // The box starts at the origin, so the top left corner of the shadow is the offset itself. An
    // angle that is not a number falls back to 45 degrees, which is 0.785398 radians.
    const Case cases[] = {
        {450, 10, 0, 10},   // as 90: straight down
        {-90, 10, 0, -10},  // as 270: straight up
        {nan, 10, 10 * std::cos(0.785398), 10 * std::sin(0.785398)},
        {0, 500, 200, 0},  // moved 200 at most
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        doc::TextEffects effects;
        effects.shadow = doc::Shadow{doc::Rgb{0, 0, 0}, 60, 0, c.distance, c.angle, false};
        const auto ops = text_effect_paint_ops(box(0, 0, 10, 10), effects, kRed, 1);
        ASSERT_EQ(ops.size(), 2U);  // one unblurred layer, then the fill
        const auto bounds = path_bounds(ops[0].path);
        ASSERT_TRUE(bounds);
        EXPECT_NEAR(bounds->x0, c.dx, 1e-3);
        EXPECT_NEAR(bounds->y0, c.dy, 1e-3);
    }
}

TEST(TextEffectPaint, BlurredShadowIsLayersOfFillsAndStrokes)
{
    doc::TextEffects effects;
    effects.shadow = doc::Shadow{doc::Rgb{0, 0, 0}, 60, 3, 2, 45, false};
    const auto ops = text_effect_paint_ops(box(0, 0, 10, 10), effects, kRed, 1);
    // Three layers give a fill and a stroke each, and the text's fill makes seven. Transparency 60
    // leaves a total alpha of 0.4, a share of 0.1333 per layer. A later layer lies over what is
    // already covered, so it needs more to add the same share: 0.1333 / (1 - 0.1333) = 0.1538,
    // then 0.1333 / (1 - 0.2667) = 0.1818.
    ASSERT_EQ(ops.size(), 7U);
    const float widths[] = {-1, 2.5F, -1, 1.5F, -1, 0.5F};
    const float alphas[] = {0.1333F, 0.1333F, 0.1538F, 0.1538F, 0.1818F, 0.1818F};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(stroke_width(ops[i]), widths[i], 1e-5);
        EXPECT_NEAR(std::get<SolidPaint>(ops[i].paint).alpha, alphas[i], 1e-4);
    }
    EXPECT_EQ(std::get<SolidPaint>(ops[6].paint).color, kRed);

    // Fully transparent: no layers at all.
    effects.shadow->transparency = 100;
    EXPECT_EQ(text_effect_paint_ops(box(0, 0, 10, 10), effects, kRed, 1).size(), 1U);
}

TEST(TextEffectPaint, GlowBelowAHairAddsNothing)
{
    // A radius of 0.1 leaves just the text's fill, while 0.2 adds one stroke, so the cut-off lies
    // between the two.
    for (const auto& [radius, strokes] : {std::pair{0.1F, 0U}, std::pair{0.2F, 1U}}) {
        SCOPED_TRACE(radius);
        doc::TextEffects effects;
        effects.glow = doc::Glow{doc::Rgb{0, 200, 0}, radius, 60};
        const auto ops = text_effect_paint_ops(box(0, 0, 10, 10), effects, kRed, 1);
        ASSERT_EQ(ops.size(), strokes + 1);
        if (strokes == 1) {
            EXPECT_NEAR(stroke_width(ops[0]), 0.2, 1e-6);
        }
    }
}

TEST(TextEffectPaint, GradientLineSpansTheBoxAlongItsAngle)
{
    struct Case {
        float angle;
        PathPoint start, end;
    };
    const Case cases[] = {
        {0, {0, 25}, {200, 25}},
        {90, {100, 0}, {100, 50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        doc::TextEffects effects;
        doc::GradientFill gradient;
        gradient.angle = c.angle;
        // Stops give offset and transparency in percent. The second is half transparent, and the
        // text opacity of 0.5 halves its alpha again, to 0.25.
        gradient.stops = {{0, kRed, 0}, {100, doc::Rgb{0, 0, 200}, 50}};
        effects.fill = doc::TextFill{gradient};
        const auto ops = text_effect_paint_ops(box(0, 0, 200, 50), effects, kRed, 0.5F);
        ASSERT_EQ(ops.size(), 1U);
        EXPECT_NEAR(ops[0].gradient_start.x, c.start.x, 1e-3);
        EXPECT_NEAR(ops[0].gradient_start.y, c.start.y, 1e-3);
        EXPECT_NEAR(ops[0].gradient_end.x, c.end.x, 1e-3);
        EXPECT_NEAR(ops[0].gradient_end.y, c.end.y, 1e-3);
        const auto& stops = std::get<LinearGradientPaint>(ops[0].paint).stops;
        ASSERT_EQ(stops.size(), 2U);
        EXPECT_EQ(stops[1].offset, 1);
        EXPECT_NEAR(stops[1].alpha, 0.25, 1e-6);
    }
}

TEST(SoftEffectLayers, CompositeToTheTotalAlpha)
{
    EXPECT_TRUE(soft_effect_layers(0, 5, 0).empty());
    EXPECT_TRUE(soft_effect_layers(0, 5, std::numeric_limits<float>::quiet_NaN()).empty());
    // A total alpha of 2 is clamped to 1, and a range as narrow as 1 to 1.2 yields one layer at
    // its midpoint, 1.1.
    EXPECT_EQ(soft_effect_layers(1, 1.2F, 2), (std::vector<EffectLayer>{{1.1F, 1}}));
    for (const float span : {1.0F, 6.0F, 100.0F}) {
        SCOPED_TRACE(span);
        const auto layers = soft_effect_layers(0, span, 0.6F);
        ASSERT_GE(layers.size(), 3U);
        ASSERT_LE(layers.size(), 12U);
        // A layer adds its alpha times the part still uncovered, so the layer alphas sum to more
        // than 0.6 while the coverage ends at 0.6.
        float covered = 0;
        for (const auto& layer : layers)
            covered = covered + layer.alpha * (1 - covered);
        EXPECT_NEAR(covered, 0.6, 1e-4);
        EXPECT_GT(layers.front().spread, layers.back().spread) << "outermost first";
    }
}

}
}
