/*
 * Checks the arithmetic of text warps in three steps. An envelope function maps a place across the
 * frame and a strength to the top and bottom of a band, as fractions of the frame's height. Then
 * text_warp_params turns a preset with its guide into a mode, angles, amount and band, and
 * warp_point uses these to map a point of the unit square into the frame.
 */
#include "layout/paint/wordart.h"

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "fonts/glyphs.h"
#include "layout/paint/display_list.h"
#include "paint_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace calvera::layout::paint {
namespace {

TEST(Envelopes, BandsAcrossTheFrame)
{
    struct Case {
        const char* what;
        Envelope envelope;
        float u;
        float p;
        EnvelopeBand expected;
    };
    // With strength 0.125 the wave's band at the left is 0.125 to 0.875; a quarter of the way
    // across it has moved up by 0.125, to 0 and 0.75. The slant case at 2 shows that the place is
    // not clamped to the frame.
    const Case cases[] = {
        {"wave at the left", envelope_wave, 0, 0.125F, {0.125F, 0.875F}},
        {"wave at a quarter", envelope_wave, 0.25F, 0.125F, {0, 0.75F}},
        {"inflate at the centre", envelope_inflate, 0.5F, 0.3F, {0, 1}},
        {"inflate at the left", envelope_inflate, 0, 0.3F, {0.3F, 0.7F}},
        {"deflate at the centre", envelope_deflate, 0.5F, 0.3F, {0.3F, 0.7F}},
        {"deflate at the right", envelope_deflate, 1, 0.3F, {0, 1}},
        {"triangle at the centre", envelope_triangle, 0.5F, 0.5F, {0, 1}},
        {"triangle at the left", envelope_triangle, 0, 0.5F, {0.5F, 1}},
        {"inverted triangle at the left", envelope_triangle_inverted, 0, 0.5F, {0, 0.5F}},
        {"chevron at the left", envelope_chevron, 0, 0.4F, {0.4F, 1}},
        {"inverted chevron at the centre", envelope_chevron_inverted, 0.5F, 0.4F, {0.4F, 1}},
        {"inverted chevron at the left", envelope_chevron_inverted, 0, 0.4F, {0, 0.6F}},
        {"slant up outside the frame", envelope_slant_up, 2, 0.4F, {-0.4F, 0.2F}},
        {"slant down", envelope_slant_down, 1, 0.4F, {0.4F, 1}},
        {"no strength, no warp", envelope_chevron, 0.3F, 0, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EnvelopeBand got = c.envelope(c.u, c.p);
        EXPECT_NEAR(got.top, c.expected.top, 1e-6);
        EXPECT_NEAR(got.bottom, c.expected.bottom, 1e-6);
    }
}

// Without adj the guide list stays empty, which makes the preset's default apply.
doc::TextWarp warp_of(std::string preset, std::optional<std::int64_t> adj = std::nullopt)
{
    doc::TextWarp warp;
    warp.preset = std::move(preset);
    if (adj)
        warp.adj.emplace_back("adj", *adj);
    return warp;
}

TEST(TextWarpParams, PresetsGuidesAndFrames)
{
    const layout::Rect frame{0, 0, 100, 50};
    constexpr float pi = std::numbers::pi_v<float>;
    struct Case {
        const char* what;
        doc::TextWarp warp;
        layout::Rect frame;
        WarpMode mode;
        float start;
        float span;
        float amount;
    };
    // Arc guides count 60000 to a degree, so 21600000 is 360 degrees and is clamped to 350. Arches
    // up are centred on 90 degrees: half of 350 plus 90 gives the start, 265, and the negative
    // span runs from left to right over the top. The circle stops 0.04 radians short of a full
    // turn.
    const Case cases[] = {
        {"arch up without a guide", warp_of("textArchUp"), frame, WarpMode::Arc, pi, -pi, 0},
        {"arch up clamped to 350 degrees", warp_of("textArchUp", 21600000), frame, WarpMode::Arc,
         350 * pi / 360 + pi / 2, -350 * pi / 180, 0},
        {"arch down clamped to 10 degrees", warp_of("textArchDown", 0), frame, WarpMode::Arc, 3 * pi / 2 - 5 * pi / 180,
         10 * pi / 180, 0},
        {"circle ignores its guide", warp_of("textCircle", 5400000), frame, WarpMode::Arc, 4.692389F, -6.2431855F, 0},
        {"wave clamped", warp_of("textWave1", 50000), frame, WarpMode::Envelope, 0, 0, 0.3F},
        {"wave by default", warp_of("textWave1"), frame, WarpMode::Envelope, 0, 0, 0.125F},
        {"triangle by default", warp_of("textTriangle"), frame, WarpMode::Envelope, 0, 0, 0.5F},
        {"a narrow frame", warp_of("textArchUp"), {0, 0, 0.4F, 50}, WarpMode::None, 0, 0, 0},
        {"plain", warp_of("textPlain"), frame, WarpMode::None, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextWarp got = text_warp_params(c.warp, c.frame, 0.5F);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_NEAR(got.start, c.start, 1e-5);
        EXPECT_NEAR(got.span, c.span, 1e-5);
        EXPECT_NEAR(got.amount, c.amount, 1e-6);
    }
    // The band follows the text's proportions within its bounds.
    EXPECT_NEAR(text_warp_params(warp_of("textArchUp"), frame, 0.1F).band, pi * 0.1F, 1e-6);
    // The unclamped band is the span times the proportion. At 0.01 that is about 0.031, raised to
    // 0.08; at 5 it is far above the limit and is lowered to 0.6. A proportion that is not a
    // number counts as 0.2.
    EXPECT_EQ(text_warp_params(warp_of("textArchUp"), frame, 0.01F).band, 0.08F);
    EXPECT_EQ(text_warp_params(warp_of("textArchUp"), frame, 5).band, 0.6F);
    EXPECT_NEAR(text_warp_params(warp_of("textArchUp", 3600000), frame, NAN).band, pi / 3 * 0.2F, 1e-6);
}

TEST(WarpPoint, ArcsAndEnvelopes)
{
    // The half ellipse fits the frame, with its centre at (50, 25) and radii of 50 and 25.
    TextWarp arch = text_warp_params(warp_of("textArchUp"), {0, 0, 100, 50}, 0.1F);
    // The text's left edge lands on the arc's left end, its right edge on the right end.
    const layout::Point left = warp_point(arch, {0, 0});
    const layout::Point right = warp_point(arch, {1, 0});
    EXPECT_NEAR(left.x, 0, 1e-4);
    EXPECT_NEAR(left.y, 25, 1e-4);
    EXPECT_NEAR(right.x, 100, 1e-4);
    EXPECT_NEAR(right.y, 25, 1e-4);
    // The middle of the top edge is the arc's top; its bottom is a band further in.
    EXPECT_NEAR(warp_point(arch, {0.5F, 0}).y, 0, 1e-4);
    EXPECT_NEAR(warp_point(arch, {0.5F, 1}).y, 25 * arch.band, 1e-4);
    // A coordinate that is not a number counts as 0.
    EXPECT_EQ(warp_point(arch, {NAN, 0}), left);

    TextWarp wave = text_warp_params(warp_of("textWave1"), {10, 20, 100, 40}, 1);
    // The default strength of 0.125 gives the band 0 to 0.75 here, so x is 10 + 25 and the text's
    // bottom edge lies at 20 + 30 = 50.
    const layout::Point p = warp_point(wave, {0.25F, 1});
    EXPECT_NEAR(p.x, 35, 1e-4);
    EXPECT_NEAR(p.y, 20 + 0.75F * 40, 1e-4);
}

}
}
