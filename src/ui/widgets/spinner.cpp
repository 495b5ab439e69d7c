#include "ui/widgets/spinner.h"

#include "ui/frame/app_state.h"
#include "ui/state/interface_settings.h"
#include "ui/system/desktop_animations.h"
#include "ui/theme/appearance.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace calvera::ui {

namespace {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;
// Two turns a cycle reads as busy without looking frantic at the sizes a dialog line allows.
constexpr double kTurnsPerCycle = 2;
// The arc segments of a whole ring; a part of it takes its share, never fewer than a few.
constexpr int kRingSegments = 32;

// An angle in [0, one turn).
float wrapped(double radians)
{
    double r = std::fmod(radians, static_cast<double>(kTurn));
    if (r < 0)
        r += kTurn;
    return static_cast<float>(r);
}

}

SpinnerArc spinner_arc(double seconds, SpinnerMotion motion)
{
    // Both pictures start at twelve o'clock, where a reader looks for the hand of a dial.
    const double top = -std::numbers::pi / 2;
    if (motion == SpinnerMotion::Still || !std::isfinite(seconds))
        return {wrapped(top), kSpinnerMostSweep * kTurn};
    const double phase = std::fmod(seconds, kSpinnerCycleSeconds) / kSpinnerCycleSeconds;
    const double at = phase < 0 ? phase + 1 : phase;
    // The sweep grows and shrinks once a cycle, so the arc reads as moving even where its speed
    // blurs on a slow frame rate.
    const double breath = (1 - std::cos(2 * std::numbers::pi * at)) / 2;
    const float sweep = static_cast<float>(kSpinnerLeastSweep + (kSpinnerMostSweep - kSpinnerLeastSweep) * breath);
    return {wrapped(top + kTurnsPerCycle * kTurn * at), sweep * kTurn};
}

SpinnerMotion spinner_motion(std::string_view animations, std::optional<bool> desktop)
{
    if (animations == "on")
        return SpinnerMotion::Turning;
    if (animations == "system")
        return desktop.value_or(true) ? SpinnerMotion::Turning : SpinnerMotion::Still;
    return SpinnerMotion::Still;
}

SpinnerMotion spinner_motion(const AppState& state)
{
    return spinner_motion(setting(state.ui, kAnimations), desktop_animations_enabled(state.desktop_animations));
}

Rect spinner(const AppState& state, float diameter)
{
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(diameter, diameter));
    const ThemePalette palette = current_palette(state);
    const float stroke = std::max(2.0f, diameter / 8);
    const float radius = diameter / 2 - stroke / 2;
    const ImVec2 centre(at.x + diameter / 2, at.y + diameter / 2);
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->AddCircle(centre, radius, palette.border, kRingSegments, stroke);
    const SpinnerArc arc = spinner_arc(ImGui::GetTime(), spinner_motion(state));
    const int segments = std::max(4, static_cast<int>(kRingSegments * arc.sweep / kTurn));
    dl->PathArcTo(centre, radius, arc.start, arc.start + arc.sweep, segments);
    dl->PathStroke(palette.accent, 0, stroke);
    return Rect{{at.x, at.y}, {at.x + diameter, at.y + diameter}};
}

}
