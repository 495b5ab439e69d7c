/*
 * Checks what the start-up screen draws and when, by picking apart the list of shapes it returns.
 * Helpers build a screen with a chosen number of finished steps and the input for one frame. The
 * time is part of that input, so no test waits on a clock. Showing a frame can change the screen,
 * by starting its fade or marking it finished, so the order of the calls in the timing test
 * matters. The last test reads single pixels of the built-in picture.
 */
#include "ui/shell/app_picture.h"
#include "ui/shell/splash.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

// The pointers lead into the vector passed in, which has to outlive them. A temporary vector will
// do only when the result is used within the same expression.
template <typename T>
std::vector<const T*> all_of(const std::vector<SplashShape>& shapes)
{
    std::vector<const T*> out;
    for (const SplashShape& s : shapes) {
        if (const T* t = std::get_if<T>(&s))
            out.push_back(t);
    }
    return out;
}

void expect_at(Point2 got, Point2 want)
{
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
}

// Marks the first done_steps steps as finished, in order. There are five in all, so 5 means that
// nothing is pending.
SplashScreen loading_splash(std::size_t done_steps, bool rtl = false)
{
    SplashScreen splash;
    splash.title = "Norvel Calvera";
    splash.subtitle = "Give your words a structure readers can follow.";
    StartupProgress progress;
    for (std::size_t i = 0; i < done_steps; ++i)
        progress.mark_done(static_cast<StartupStepIndex>(i));
    progress.set_right_to_left(rtl);
    splash.steps = progress.snapshot();
    return splash;
}

SplashFrameInput window(float w, float h, Clock::time_point now = {})
{
    SplashFrameInput input;
    input.content = Rect{{0, 0}, {w, h}};
    input.now = now;
    return input;
}

TEST(Splash, LayoutOnTheDefaultWindow)
{
    const SplashScreen splash = loading_splash(2);
    const auto shapes = paint_spectrum(splash, window(1440, 920), 1);
    const SplashCanvas canvas = splash_canvas(Rect{{0, 0}, {1440, 920}});
    // The canvas is 1200 by 700, scaled by the smaller ratio: 1440 / 1200 = 1.2, against 920 / 700
    // = 1.31. It is then 840 high, and the 80 left over are split into 40 above and 40 below.
    EXPECT_FLOAT_EQ(canvas.scale, 1.2f);
    expect_at(canvas.origin, Point2{0, 40});

    const auto pictures = all_of<ShapePicture>(shapes);
    ASSERT_EQ(pictures.size(), 1u);
    expect_at(pictures[0]->rect.min, Point2{606, 82});
    expect_at(pictures[0]->rect.max, Point2{834, 310});

    const auto rects = all_of<ShapeRect>(shapes);
    // The first rectangle is the picture's shadow, the second the track of the progress bar, 420 ×
    // 1.2 = 504 wide.
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_NEAR(rects[0]->rect.min.y, 82 + 24, 1e-3);  // shadow drop
    EXPECT_EQ(rects[0]->blur, 62);
    EXPECT_EQ(rects[0]->radius, 79);
    EXPECT_EQ(rects[0]->fill, (Rgba{0, 0, 0, 140}));
    EXPECT_NEAR(rects[1]->rect.min.x, 468, 1e-3);
    EXPECT_NEAR(rects[1]->rect.min.y, 859.6, 1e-3);
    EXPECT_NEAR(rects[1]->rect.max.x, 972, 1e-3);
    EXPECT_NEAR(rects[1]->rect.max.y, 866.8, 1e-3);

    const auto texts = all_of<ShapeText>(shapes);
    // The title, the subtitle and then the five steps, which is why the loop below starts at index
    // 2.
    ASSERT_EQ(texts.size(), 7u);
    expect_at(texts[0]->pos, Point2{720, 358});
    EXPECT_NEAR(texts[0]->size, 100.8, 1e-3);
    EXPECT_EQ(texts[0]->family, SplashFamily::Title);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(texts[2 + k]->pos.y, 520 + 36 * static_cast<float>(k), 1e-3);
        EXPECT_EQ(texts[2 + k]->color, k < 2 ? kLime : kWarmWhite);
        EXPECT_EQ(texts[2 + k]->anchor, TextAnchor::LeftCenter);
    }
    // Two done steps draw two check marks of two strokes; three pending ones draw dots.
    EXPECT_EQ(all_of<ShapeLine>(shapes).size(), 4u);
    EXPECT_EQ(all_of<ShapeCircle>(shapes).size(), 3u);

    const auto meshes = all_of<Mesh>(shapes);
    ASSERT_EQ(meshes.size(), 3u);
    // A grid of 48 by 32 cells has 49 × 33 = 1617 corners, and two triangles a cell make 3072.
    EXPECT_EQ(meshes[0]->vertices.size(), 1617u);
    EXPECT_EQ(meshes[0]->indices.size(), 3072u * 3);
    // Sixty columns have 61 × 2 = 122 corners and 120 triangles.
    EXPECT_EQ(meshes[1]->vertices.size(), 122u);
    EXPECT_EQ(meshes[1]->indices.size(), 120u * 3);
    // The bar's fill ends at two fifths of the track; its first column is amber.
    EXPECT_NEAR(meshes[1]->vertices.back().pos.x, 468 + 0.4 * 504, 1e-2);
    EXPECT_EQ(meshes[1]->vertices.front().color, kSpectrum[0]);
    // The bottom line spans the window.
    expect_at(meshes[2]->vertices.back().pos, Point2{1440, 920});
    EXPECT_EQ(meshes[2]->vertices.back().color, kSpectrum[3]);
}

TEST(Splash, WideWindowsRightToLeftAndOpacity)
{
    const SplashCanvas wide = splash_canvas(Rect{{0, 0}, {2400, 700}});
    EXPECT_FLOAT_EQ(wide.scale, 1);
    // Here the height limits the scale to 1, and the 1200 of width left over are halved to 600 on
    // each side.
    expect_at(wide.origin, Point2{600, 0});

    const auto rtl = paint_spectrum(loading_splash(5, true), window(1200, 700), 1);
    const auto texts = all_of<ShapeText>(rtl);
    // Right to left, the text ends at 785 and its mark stands beyond it, centred on 804.
    EXPECT_NEAR(texts[2]->pos.x, 785, 1e-3);
    EXPECT_EQ(texts[2]->anchor, TextAnchor::RightCenter);
    EXPECT_EQ(all_of<ShapeCircle>(rtl).size(), 0u);
    EXPECT_NEAR(all_of<ShapeLine>(rtl)[0]->from.x, 804 - 6, 1e-3);

    EXPECT_EQ(with_opacity(kWarmWhite, 0.5f), (Rgba{123, 121, 114, 128}));
    // Opacity scales the colour channels along with alpha, so at 0 all four are 0.
    EXPECT_EQ(with_opacity(kWarmWhite, 0), (Rgba{0, 0, 0, 0}));

    SplashScreen arabic = loading_splash(0);
    arabic.subtitle = "امنح كلماتك بنية";
    // The family follows the letters of the subtitle itself; the right-to-left flag is false here.
    EXPECT_EQ(all_of<ShapeText>(paint_spectrum(arabic, window(1200, 700), 1))[1]->family, SplashFamily::Arabic);
    arabic.subtitle = "\xEF\xBB\xBB";  // U+FEFB, a presentation form
    EXPECT_EQ(all_of<ShapeText>(paint_spectrum(arabic, window(1200, 700), 1))[1]->family, SplashFamily::Outfit);
}

TEST(Splash, TimingFadeAndSkip)
{
    const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
    using std::chrono::milliseconds;

    SplashScreen loading = loading_splash(1);
    loading.load_progress = LoadProgress{"x", 0.2f};
    // While there is loading progress, time alone does not end the screen: it is still shown after
    // 5 and after 50 seconds.
    EXPECT_TRUE(splash_show_frame(loading, window(1200, 700, t0 + std::chrono::seconds(5))).shown);
    EXPECT_TRUE(splash_show_frame(loading, window(1200, 700, t0 + std::chrono::seconds(50))).takes_pointer);
    // A key press while loading changes nothing.
    SplashFrameInput key = window(1200, 700, t0 + std::chrono::seconds(51));
    key.key_pressed = true;
    (void)splash_show_frame(loading, key);
    EXPECT_FALSE(loading.fade_start);

    SplashScreen fading = loading_splash(5);
    fading.first_frame = t0;
    fading.fade_start = t0 + milliseconds(100);
    // The fade began at 100 ms and lasts 350, so 275 ms is its middle and 450 ms its end. From its
    // start the pointer is no longer held.
    const auto half = splash_show_frame(fading, window(1200, 700, t0 + milliseconds(275)));
    ASSERT_TRUE(half.shown);
    EXPECT_FALSE(half.takes_pointer);
    const auto title = all_of<ShapeText>(half.shapes)[0];
    EXPECT_EQ(title->color, with_opacity(kWarmWhite, 0.5f));
    EXPECT_FALSE(splash_show_frame(fading, window(1200, 700, t0 + milliseconds(450))).shown);
    EXPECT_TRUE(fading.finished);
    // Once finished, the screen stays away even for a time before the fade began.
    EXPECT_FALSE(splash_show_frame(fading, window(1200, 700, t0)).shown);

    // Without loading progress or a fade start, a key before 1.4 s starts the fade at once.
    SplashScreen skip = loading_splash(5);
    SplashFrameInput early = window(1200, 700, t0);
    (void)splash_show_frame(skip, early);
    early.now = t0 + milliseconds(500);
    early.key_pressed = true;
    (void)splash_show_frame(skip, early);
    // The fade starts at the moment of the key press, 500 ms after the frame shown at t0.
    EXPECT_EQ(skip.fade_start, t0 + milliseconds(500));

    // The current step pulses unless motion is reduced.
    SplashScreen still = loading_splash(0);
    still.steps->reduce_motion = true;
    still.first_frame = t0;
    still.load_progress = LoadProgress{"x", 0};
    const auto frame = splash_show_frame(still, window(1200, 700, t0 + milliseconds(390)));
    // With motion reduced, the first dot has the fixed opacity 0.55 whatever the time.
    EXPECT_EQ(all_of<ShapeCircle>(frame.shapes)[0]->fill, with_opacity(kWarmWhite, 0.55f));
}

// The built-in picture: a square with transparent corners around the opaque tile and page.
TEST(AppPicture, BuiltInPicture)
{
    const std::optional<SquarePicture> picture = app_picture();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->side, kAppPictureSide);
    ASSERT_EQ(picture->rgba.size(), std::size_t{512} * 512 * 4);
    // Rows follow each other from the top, four bytes a pixel with alpha last. Pixel 256, 12 has
    // its alpha at (12 × 512 + 256) × 4 + 3 = 25603.
    auto alpha = [](const SquarePicture& p, std::uint32_t x, std::uint32_t y) {
        return p.rgba[(static_cast<std::size_t>(y) * p.side + x) * 4 + 3];
    };
    EXPECT_EQ(alpha(*picture, 0, 0), 0);
    EXPECT_EQ(alpha(*picture, 511, 511), 0);
    EXPECT_EQ(alpha(*picture, 256, 256), 255);
    EXPECT_EQ(alpha(*picture, 256, 12), 255);  // the tile's straight top edge
}

}
}
