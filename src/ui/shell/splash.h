#pragma once

// The start-up splash: its timing (opaque while loading, then a 350 ms fade) and its picture as a
// list of shapes on a 1200 × 700 design canvas scaled into the window. The frame host paints the
// shapes; nothing here knows the GUI toolkit, so the geometry and colours are testable as data.

#include "ui/shell/startup.h"
#include "ui/shell/window_fit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace calvera::ui {

// 8-bit RGBA, colour premultiplied by alpha.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

inline constexpr Rgba kWarmWhite{246, 241, 227, 255};
inline constexpr Rgba kLime{216, 238, 115, 255};
inline constexpr Rgba kShadow{0, 0, 0, 140};
inline constexpr Rgba kBarTrack{31, 31, 31, 31};
inline constexpr Rgba kSpectrum[4] = {{245, 158, 11, 255}, {251, 113, 133, 255}, {216, 238, 115, 255}, {6, 182, 212, 255}};

// Each channel times α, plus 0.5, clamped and truncated.
[[nodiscard]] Rgba with_opacity(Rgba color, float alpha);

struct MeshVertex {
    Point2 pos;
    Rgba color;
};
struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
};
struct ShapeRect {
    Rect rect;
    float radius = 0;
    float blur = 0;
    Rgba fill;
};
struct ShapePicture {
    Rect rect;
    Rgba tint;
};
enum class TextAnchor : std::uint8_t { Center, LeftCenter, RightCenter };
enum class SplashFamily : std::uint8_t { Title, Outfit, Arabic };
struct ShapeText {
    std::string text;
    Point2 pos;
    float size = 0;
    SplashFamily family = SplashFamily::Outfit;
    TextAnchor anchor = TextAnchor::Center;
    Rgba color;
};
struct ShapeCircle {
    Point2 centre;
    float radius = 0;
    Rgba fill;
};
struct ShapeLine {
    Point2 from;
    Point2 to;
    float width = 0;
    Rgba color;
};
using SplashShape = std::variant<Mesh, ShapeRect, ShapePicture, ShapeText, ShapeCircle, ShapeLine>;

struct SplashScreen {
    std::string title;
    std::string subtitle;
    std::optional<LoadProgress> load_progress;
    std::optional<StartupSnapshot> steps;
    std::optional<Clock::time_point> first_frame;
    std::optional<Clock::time_point> fade_start;
    bool finished = false;
};

// What the splash needs of one frame.
struct SplashFrameInput {
    Rect content;               // the window's content rectangle, points
    float pixels_per_point = 1;
    bool clicked = false;       // primary click on the layer this frame
    bool key_pressed = false;   // any key press this frame
    Clock::time_point now;
};

struct SplashFrame {
    bool shown = false;
    bool takes_pointer = false;  // while loading, the layer swallows pointer input
    std::vector<SplashShape> shapes;
};

// Timing, then the shapes; `shown` false (and no shapes) once the fade has ended.
[[nodiscard]] SplashFrame splash_show_frame(SplashScreen& splash, const SplashFrameInput& input);

// The shapes at opacity α, in painting order.
[[nodiscard]] std::vector<SplashShape> paint_spectrum(const SplashScreen& splash, const SplashFrameInput& input,
                                                      float alpha);

// The four-stop gradient compressed into the filled part of `rect`.
[[nodiscard]] Mesh paint_spectrum_bar(const Rect& rect, float fraction, float alpha);

// The design canvas's scale and origin for a content rectangle.
struct SplashCanvas {
    float scale = 1;
    Point2 origin;
    [[nodiscard]] Point2 at(float x, float y) const { return {origin.x + scale * x, origin.y + scale * y}; }
};
[[nodiscard]] SplashCanvas splash_canvas(const Rect& content);

}
