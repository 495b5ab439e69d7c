#pragma once

// A small indeterminate progress indicator for waits whose length nobody knows (a worker decoding
// a picture, recognising text, checking packs): a ring in the palette's hairline colour with an
// arc in the accent colour that turns and breathes with the clock. Where the interface asks for
// still pictures it stands as a fixed three-quarter arc, so it still reads as "working".

#include "ui/shell/window_fit.h"

#include <optional>
#include <string_view>

namespace calvera::ui {

struct AppState;

enum class SpinnerMotion : bool { Still, Turning };

// The arc's start angle and its sweep in radians, clockwise on the screen from the three o'clock
// position. Turning, it repeats every kSpinnerCycleSeconds.
struct SpinnerArc {
    float start = 0;
    float sweep = 0;
    friend bool operator==(const SpinnerArc&, const SpinnerArc&) = default;
};
inline constexpr double kSpinnerCycleSeconds = 2.4;
inline constexpr float kSpinnerLeastSweep = 0.25f;  // fractions of a turn
inline constexpr float kSpinnerMostSweep = 0.75f;
[[nodiscard]] SpinnerArc spinner_arc(double seconds, SpinnerMotion motion);

// The animation setting ("on", "off", "system") with the desktop's answer, none when it gave
// none: a desktop that says nothing leaves animations on, as elsewhere in the interface.
[[nodiscard]] SpinnerMotion spinner_motion(std::string_view animations, std::optional<bool> desktop);
[[nodiscard]] SpinnerMotion spinner_motion(const AppState& state);

// Draws the spinner as one item of `diameter` points at the cursor of the current window and
// returns its rectangle; the caller records it, since only it knows what is awaited.
Rect spinner(const AppState& state, float diameter);

}
