/*
 * Runs the splash's timing and lays out its picture as a list of shapes for one frame.
 * splash_show_frame works out the opacity, then paint_spectrum places everything through the scale
 * and origin from splash_canvas. Shapes are appended from back to front, so moving a push changes
 * what covers what. Opacity is multiplied into each colour as it is added. What lasts from one
 * frame to the next is kept in SplashScreen, which splash_show_frame updates and paint_spectrum
 * just reads.
 */
#include "ui/shell/splash.h"

#include "base/utf8.h"

#include <algorithm>
#include <cmath>

namespace calvera::ui {

namespace {

constexpr float kFadeSeconds = 0.35f;
// Counted from the first frame: when loading is over and no fade was started earlier, the fade
// begins at this time.
constexpr float kSkipSeconds = 1.4f;

// Halves away from zero.
float rnd(float x)
{
    return std::round(x);
}

std::uint8_t channel(float v)
{
    // The clamp comes before the cast because converting an out-of-range float to an 8-bit integer
    // is undefined.
    return static_cast<std::uint8_t>(std::clamp(rnd(v), 0.0f, 255.0f));
}

float seconds(Clock::duration d)
{
    return std::chrono::duration<float>(d).count();
}

bool has_arabic(std::string_view text)
{
    std::size_t offset = 0;
    while (offset < text.size()) {
        const auto decoded = base::utf8::decode(text, offset);
        if (decoded.scalar >= 0x600 && decoded.scalar <= 0x6FF)
            return true;
        // A decoded length of zero still advances one byte, or the loop would stay at the same
        // offset for ever.
        offset += decoded.length == 0 ? 1 : decoded.length;
    }
    return false;
}

Rect square(Point2 centre, float side)
{
    return Rect{{centre.x - side / 2, centre.y - side / 2}, {centre.x + side / 2, centre.y + side / 2}};
}

}

// Colours are premultiplied, so r, g and b must shrink together with a. At α 0.5 a channel of 255
// gives 127.5 + 0.5 = 128.
Rgba with_opacity(Rgba c, float alpha)
{
    auto f = [&](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * alpha + 0.5f, 0.0f, 255.0f));
    };
    return Rgba{f(c.r), f(c.g), f(c.b), f(c.a)};
}

SplashCanvas splash_canvas(const Rect& content)
{
    const float w = content.width();
    const float h = content.height();
    SplashCanvas c;
    // The smaller ratio keeps the whole design canvas inside the window, centred along the other
    // axis. A window of 1800 × 700 at the origin gets scale 1 and canvas origin (900 - 600, 350 -
    // 350) = (300, 0).
    c.scale = std::min(w / 1200.0f, h / 700.0f);
    // With scale 0 every size becomes zero and at() returns the origin for each design point, so
    // no negative or non-finite scale reaches the shapes.
    if (!std::isfinite(c.scale) || c.scale < 0)
        c.scale = 0;
    c.origin = Point2{content.min.x + w / 2 - c.scale * 600, content.min.y + h / 2 - c.scale * 350};
    return c;
}

Mesh paint_spectrum_bar(const Rect& rect, float fraction, float alpha)
{
    Mesh mesh;
    mesh.vertices.reserve(122);
    mesh.indices.reserve(360);
    for (int i = 0; i <= 60; ++i) {
        const float q = static_cast<float>(i) / 60.0f;
        // The fraction narrows the mesh, not the range of colours: at 0.5 all four stops fit in
        // the left half of the rectangle.
        const float x = rect.min.x + q * fraction * rect.width();
        const float p = 3 * q;
        // The last column has p = 3; without the cap at 2, kSpectrum[m + 1] would read past the
        // fourth stop. There f becomes 1, which gives exactly that stop. Halfway along, p = 1.5
        // mixes stops 1 and 2 equally.
        const int m = std::min(static_cast<int>(std::floor(p)), 2);
        const float f = std::clamp(p - static_cast<float>(m), 0.0f, 1.0f);
        const Rgba a = kSpectrum[m];
        const Rgba b = kSpectrum[m + 1];
        auto mix = [&](std::uint8_t u, std::uint8_t v) {
            return channel(static_cast<float>(u) + (static_cast<float>(v) - static_cast<float>(u)) * f);
        };
        const Rgba color = with_opacity(Rgba{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), 255}, alpha);
        mesh.vertices.push_back({{x, rect.min.y}, color});
        mesh.vertices.push_back({{x, rect.max.y}, color});
        if (i >= 1) {
            // t is the top vertex of this column and t - 2 that of the previous one; the two
            // triangles fill the strip between them. The first column has no predecessor, hence 60
            // strips from 61 columns.
            const auto t = static_cast<std::uint32_t>(2 * i);
            mesh.indices.insert(mesh.indices.end(), {t - 2, t - 1, t, t, t - 1, t + 1});
        }
    }
    return mesh;
}

std::vector<SplashShape> paint_spectrum(const SplashScreen& splash, const SplashFrameInput& input, float alpha)
{
    std::vector<SplashShape> shapes;
    const Rect& content = input.content;
    const SplashCanvas canvas = splash_canvas(content);
    const float s = canvas.scale;

    // 1. Background: a radial falloff from a focus up and to the left of centre.
    Mesh background;
    background.vertices.reserve(33 * 49);
    background.indices.reserve(32 * 48 * 6);
    for (int i = 0; i <= 32; ++i) {
        for (int j = 0; j <= 48; ++j) {
            const float u = static_cast<float>(j) / 48.0f;
            const float v = static_cast<float>(i) / 32.0f;
            // Distances are measured in design proportions, so the falloff stretches with the
            // window. In the middle of the window du is 0.4 and dv about 0.467, so k is about 0.88
            // and red is 44 - 19.3, rounded to 25.
            const float du = (u - 0.2f) * 1200.0f / 900.0f;
            const float dv = (v - 0.1f) * 700.0f / 600.0f;
            const float k = std::min(1.0f, std::sqrt(du * du + dv * dv) / 0.7f);
            const Rgba base{channel(44 - 22 * k), channel(56 - 28 * k), channel(61 - 30 * k), 255};
            background.vertices.push_back(
                {{content.min.x + u * content.width(), content.min.y + v * content.height()}, with_opacity(base, alpha)});
            if (i >= 1 && j >= 1) {
                // Each row holds 49 vertices, so n - 49 lies directly above n and n - 50 above and
                // to the left. The guard skips the first row and column, where those neighbours do
                // not exist.
                const auto n = static_cast<std::uint32_t>(49 * i + j);
                background.indices.insert(background.indices.end(), {n - 50, n - 49, n, n - 50, n, n - 1});
            }
        }
    }
    shapes.push_back(std::move(background));

    // 2-3. The picture with its shadow.
    const Rect picture = square(canvas.at(600, 130), 190 * s);
    Rect shadow = picture;
    // The shadow is the picture's square moved straight down. At scale 1 the drop is 20, the
    // radius 66 and the blur 52.
    const float drop = std::min(rnd(20 * s), 127.0f);
    shadow.min.y += drop;
    shadow.max.y += drop;
    shapes.push_back(ShapeRect{shadow, std::min(rnd(65.625f * s), 255.0f), std::min(rnd(52 * s), 255.0f),
                               with_opacity(kShadow, alpha)});
    const float ppp = input.pixels_per_point > 0 ? input.pixels_per_point : 1;
    // Puts the picture's edges on whole device pixels: at 1.5 pixels per point, 10.2 becomes 15.3,
    // then 15, then 10 points. The fallback to 1 above prevents a division by zero.
    auto snap = [&](float v) { return std::round(v * ppp) / ppp; };
    shapes.push_back(ShapePicture{Rect{{snap(picture.min.x), snap(picture.min.y)}, {snap(picture.max.x), snap(picture.max.y)}},
                                  with_opacity(Rgba{255, 255, 255, 255}, alpha)});

    // 4-5. Title and subtitle.
    shapes.push_back(ShapeText{splash.title, canvas.at(600, 265), 84 * s, SplashFamily::Title, TextAnchor::Center,
                               with_opacity(kWarmWhite, alpha)});
    shapes.push_back(ShapeText{splash.subtitle, canvas.at(600, 327), 34 * s,
                               has_arabic(splash.subtitle) ? SplashFamily::Arabic : SplashFamily::Outfit,
                               TextAnchor::Center, with_opacity(kLime, alpha)});

    // 6. The steps.
    std::size_t done = 0;
    const std::vector<StartupStep> no_steps;
    const std::vector<StartupStep>& steps = splash.steps ? splash.steps->steps : no_steps;
    const bool rtl = splash.steps && splash.steps->right_to_left;
    const bool reduce_motion = splash.steps && splash.steps->reduce_motion;
    const float elapsed = splash.first_frame ? seconds(input.now - *splash.first_frame) : 0.0f;
    bool current_seen = false;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const StartupStep& step = steps[k];
        const float y_design = 400 + 30 * static_cast<float>(k);
        // Right-to-left mirrors the list about the design centre at 600: markers sit 204 to either
        // side, labels 185.
        const Point2 marker = canvas.at(rtl ? 804 : 396, y_design);
        const Point2 label = canvas.at(rtl ? 785 : 415, y_design);
        shapes.push_back(ShapeText{step.label, label, 20 * s, rtl ? SplashFamily::Arabic : SplashFamily::Outfit,
                                   rtl ? TextAnchor::RightCenter : TextAnchor::LeftCenter,
                                   with_opacity(step.done ? kLime : kWarmWhite, alpha)});
        if (step.done) {
            ++done;
            const Rgba lime = with_opacity(kLime, alpha);
            const Point2 corner{marker.x - 2 * s, marker.y + 5 * s};
            shapes.push_back(ShapeLine{{marker.x - 6 * s, marker.y}, corner, 2 * s, lime});
            shapes.push_back(ShapeLine{corner, {marker.x + 7 * s, marker.y - 6 * s}, 2 * s, lime});
        } else {
            float f = 0.55f;
            // The first pending step pulses between 0.25 and 0.85, about every 1.6 seconds; later
            // pending steps, and all of them under reduced motion, stay at 0.55.
            if (!current_seen && !reduce_motion)
                f = 0.55f + 0.3f * std::sin(4 * elapsed);
            current_seen = true;
            shapes.push_back(ShapeCircle{marker, 3 * s, with_opacity(kWarmWhite, f * alpha)});
        }
    }

    // 7-8. Progress bar.
    const Point2 bar_centre = canvas.at(600, 686);
    const Rect track{{bar_centre.x - 210 * s, bar_centre.y - 3 * s}, {bar_centre.x + 210 * s, bar_centre.y + 3 * s}};
    shapes.push_back(ShapeRect{track, rnd(3 * s), 0, with_opacity(kBarTrack, alpha)});
    // Reported load progress takes precedence; otherwise the steps counted in the loop above
    // decide, 3 of 5 giving 0.6. An empty list keeps 0 and avoids dividing by zero.
    float fraction = 0;
    if (splash.load_progress)
        fraction = splash.load_progress->fraction;
    else if (!steps.empty())
        fraction = static_cast<float>(done) / static_cast<float>(steps.size());
    shapes.push_back(paint_spectrum_bar(track, fraction, alpha));

    // 9. The line along the bottom edge.
    shapes.push_back(paint_spectrum_bar(Rect{{content.min.x, content.max.y - s}, content.max}, 1, alpha));
    return shapes;
}

SplashFrame splash_show_frame(SplashScreen& splash, const SplashFrameInput& input)
{
    SplashFrame frame;
    if (splash.finished)
        return frame;
    if (!splash.first_frame)
        splash.first_frame = input.now;
    float alpha = 1;
    if (!splash.load_progress) {
        const Clock::time_point deadline =
            splash.fade_start ? *splash.fade_start
                              : *splash.first_frame + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<float>(kSkipSeconds));
        if (input.now >= deadline) {
            // 0.14 s past the deadline t is 0.4 and the opacity 0.6; from 0.35 s on the splash is
            // finished for good and later calls return at once.
            const float t = seconds(input.now - deadline) / kFadeSeconds;
            if (t >= 1) {
                splash.finished = true;
                return frame;
            }
            alpha = 1 - t;
        }
    }
    frame.shown = true;
    frame.takes_pointer = splash.load_progress.has_value();
    frame.shapes = paint_spectrum(splash, input, alpha);
    const auto skip_deadline =
        *splash.first_frame + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(kSkipSeconds));
    // Set after painting, so this frame is still opaque and the fade shows from the next one. A
    // second click cannot restart the fade, and past the skip deadline a new start would jump back
    // to full opacity.
    if ((input.clicked || input.key_pressed) && !splash.load_progress && !splash.fade_start && input.now < skip_deadline)
        splash.fade_start = input.now;
    return frame;
}

}
