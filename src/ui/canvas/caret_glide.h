#pragma once

// The caret that glides: with caret animation on, a caret moved by the keyboard slides to its new
// place in 0.1 s, its opacity ramps back up after every move, and its blink fades in and out
// instead of switching. Pure: the canvas hands in the caret, the time and what input came, and
// draws what comes back.

#include <cstdint>
#include <optional>

namespace calvera::ui {

struct AppState;

inline constexpr double kCaretGlideSeconds = 0.1;
// The blink's half period, as the hard blink of a still caret.
inline constexpr double kCaretBlinkHalfSeconds = 0.53;
// Moves shorter than this are no moves; places further than this outside the view jump.
inline constexpr float kCaretGlideThreshold = 0.5f;
inline constexpr float kCaretGlideMargin = 48;

// A caret line as a rectangle of no width: left edge equal to right edge.
struct GlideRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    friend bool operator==(const GlideRect&, const GlideRect&) = default;
};

struct CaretGlideState {
    bool gliding = false;
    GlideRect from;
    GlideRect to;
    double glide_start = 0;
    bool fading = false;
    double fade_start = 0;
    float fade_from = 0;
    std::uint64_t last_content_key = 0;
    std::uint64_t last_view_key = 0;
    std::uint64_t last_frame = 0;
    bool has_last_rect = false;
    GlideRect last_rect;
    bool has_last_output = false;
    GlideRect last_output;
    float last_alpha = 0;
    bool last_keyboard = false;
    bool last_pointer = false;
};

struct CaretGlideInput {
    GlideRect rect;     // relative to the painted area, so that scrolling alone moves nothing
    GlideRect visible;  // the area's clip, relative to the same origin
    std::uint64_t content_key = 0;  // the document's change and the caret's position
    std::uint64_t view_key = 0;     // the document and the geometry of the caret's page
    double time = 0;                // seconds
    std::uint64_t frame = 0;
    double blink_time = 0;  // seconds since the caret's last activity
    bool shown = false;
    bool keyboard = false;  // keys or text came this frame
    bool pointer = false;   // a button is held, pressed or released this frame
};

struct CaretGlideOutput {
    GlideRect rect;
    float alpha = 1;
    bool animating = false;
};

[[nodiscard]] CaretGlideOutput caret_glide_update(CaretGlideState& state, const CaretGlideInput& input);

// The opacity of a caret at rest `t` seconds after its last activity: solid for one half period,
// then fading in and out over `d` at the start of each half.
[[nodiscard]] float caret_blink_alpha(double t, double d);

// When the next frame is wanted for the caret, milliseconds from now: at once while it animates,
// every 16 ms in a blink edge, else at the start of the next edge; none while no caret is shown.
[[nodiscard]] std::optional<double> caret_glide_repaint_ms(bool animating, bool shown, double blink_time);

// Forgets the glide, as when animation is off or no caret is shown.
void reset_caret_glide(CaretGlideState& state);

// The caret line of this frame as drawn: its top, its length down the line and its opacity.
struct CaretDraw {
    float x = 0;
    float top = 0;
    float length = 0;
    float alpha = 1;
};
// Once a frame for the canvas's caret at `now_ms` in the toolkit's frame `frame`: with animation
// on it glides and fades, else it jumps and blinks hard. None when no caret is to be drawn.
// Leaves in the canvas when the caret wants the next frame.
[[nodiscard]] std::optional<CaretDraw> caret_glide_frame(AppState& state, double now_ms, std::uint64_t frame);

// Caret animation is on, the interface's animations are on (or follow a desktop that does not
// turn them off).
[[nodiscard]] bool caret_animation_on(const AppState& state);

}
