// The caret's glide and fade apart from the window: which moves glide, the curve they follow, the
// opacity ramp after a move and the soft blink.

#include "ui/canvas/caret_glide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace calvera::ui {
namespace {

constexpr GlideRect kA{100, 50, 100, 66};
constexpr GlideRect kB{140, 50, 140, 66};
constexpr GlideRect kView{0, 0, 800, 600};

// Frames of one caret: each call is the next frame, `dt` seconds after the one before.
struct Caret {
    // The view key, blink time and shown flag are the same in every step, so only the rect, the
    // clock, the frame number, the content key and the two input flags can explain a change in the
    // output.
    CaretGlideState state;
    std::uint64_t frame = 0;
    double time = 10;
    std::uint64_t content = 1;

    CaretGlideOutput step(GlideRect rect, double dt, bool moved, bool keyboard, bool pointer = false)
    {
        ++frame;
        time += dt;
        if (moved)
            ++content;
        CaretGlideInput in;
        in.rect = rect;
        in.visible = kView;
        in.content_key = content;
        in.view_key = 7;
        in.time = time;
        in.frame = frame;
        in.blink_time = 2;
        in.shown = true;
        in.keyboard = keyboard;
        in.pointer = pointer;
        return caret_glide_update(state, in);
    }
};

TEST(CaretGlide, AKeyMoveGlidesAlongTheCurveAndEndsOnTheTarget)
{
    Caret caret;
    (void)caret.step(kA, 0, false, false);
    (void)caret.step(kA, 0.016, false, false);
    // The frame that sees the move draws at zero progress, so it still shows A while already
    // asking for more frames.
    CaretGlideOutput out = caret.step(kB, 0.016, true, true);
    EXPECT_TRUE(out.animating);
    EXPECT_FLOAT_EQ(out.rect.x0, kA.x0) << "the glide starts where the caret was";
    out = caret.step(kB, 0.05, false, false);
    // 0.05 s is half of the 0.1 s glide, and at half the curve gives 3 * 0.63 - 1 = 0.89. The
    // caret is then near x = 135.6, well past the midpoint of 120.
    const float e = 3 * std::pow(0.5f, 2.0f / 3.0f) - 2 * 0.5f;
    EXPECT_NEAR(out.rect.x0, kA.x0 + e * (kB.x0 - kA.x0), 0.01f);
    EXPECT_GT(out.rect.x0, (kA.x0 + kB.x0) / 2) << "fast at the start";
    out = caret.step(kB, 0.05, false, false);
    EXPECT_EQ(out.rect, kB);
    EXPECT_FLOAT_EQ(out.alpha, 1);
}

TEST(CaretGlide, MovesThatJump)
{
    struct Case {
        const char* what;
        GlideRect from, to;
        bool keyboard;
        bool pointer;
        bool moved;
    };
    const GlideRect far{100, 5000, 100, 5016};
    // Each row withholds one condition of a glide: keyboard input, a shift of at least half a
    // point (here 0.3), a start near the view (y = 5000 against a bottom of 600), or a changed
    // content key.
    const Case cases[] = {
        {"a click", kA, kB, false, true, true},
        {"the document moved it", kA, kB, false, false, true},
        {"less than half a point", kA, GlideRect{100.3f, 50, 100.3f, 66}, true, false, true},
        {"from far outside the view", far, kB, true, false, true},
        {"scrolling alone", kA, kB, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Caret caret;
        (void)caret.step(c.from, 0, false, false);
        (void)caret.step(c.from, 0.016, false, false);
        const CaretGlideOutput out = caret.step(c.to, 0.016, c.moved, c.keyboard, c.pointer);
        EXPECT_EQ(out.rect, c.to);
        EXPECT_FALSE(caret.state.gliding);
    }
}

TEST(CaretGlide, AClickRampsTheOpacityBackUp)
{
    Caret caret;
    (void)caret.step(kA, 0, false, false);
    // The rect jumps on a click but the opacity does not, so the output counts as animating
    // without a glide. The next step of 0.2 s outlasts the ramp.
    CaretGlideOutput out = caret.step(kB, 0.016, true, false, true);
    EXPECT_LT(out.alpha, 1.0f);
    EXPECT_TRUE(out.animating);
    out = caret.step(kB, 0.2, false, false);
    EXPECT_FLOAT_EQ(out.alpha, 1);
}

TEST(CaretGlide, TheBlinkFadesInAndOut)
{
    const double d = kCaretGlideSeconds;
    struct Case {
        double t;
        float alpha;
    };
    // Solid for the first half period, then each half fades over the glide's duration.
    const Case cases[] = {
        {0, 1},     {0.5, 1},      {0.53, 1}, {0.58, 0.5f}, {0.63, 0},  {1.06, 0},
        {1.11, 0.5f}, {1.16, 1},   {1.64, 0.5f}, {NAN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(caret_blink_alpha(c.t, d), c.alpha, 1e-3);
    }
    // 3 s is 0.88 s into its period, in the dark stretch between fades, so the zero wait comes
    // from the first flag alone.
    EXPECT_EQ(caret_glide_repaint_ms(true, true, 3), 0.0);
    EXPECT_EQ(caret_glide_repaint_ms(false, true, 1.11), 16.0) << "in a blink edge";
    EXPECT_FALSE(caret_glide_repaint_ms(false, false, 1.11));
}

}
}
