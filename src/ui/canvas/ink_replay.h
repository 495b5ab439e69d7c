#pragma once

// Ink Replay: the document's ink played back in the order it was drawn, each stroke growing along
// its path over a short time, one after the other, with a small bar at the foot of the canvas to
// rewind, play or pause, go forward and close. The engine only keeps the switch ("draw.replay");
// the timeline, its clock and the painting are the window's.

#include "engine/cmd/objects/ink_strokes.h"
#include "ui/canvas/ink_tools.h"
#include "ui/shell/window_fit.h"

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace calvera::ui {

struct AppState;

// A stroke plays for its length at this speed (page points a second), within these bounds, and
// the next one starts after a pause.
inline constexpr float kReplaySpeed = 400;
inline constexpr float kReplayMinDuration = 0.15f;
inline constexpr float kReplayMaxDuration = 2.5f;
inline constexpr float kReplayPause = 0.12f;
// A frame advances the clock by at most this much, so that a window hidden for a while does not
// jump to the end.
inline constexpr float kReplayMaxStep = 0.1f;

struct ReplayStroke {
    std::vector<std::vector<Point2>> polylines;  // page points
    std::size_t page = 0;
    InkColour colour;  // premultiplied
    float width = 1;   // points
    float start = 0;   // seconds on the replay clock
    float duration = 0;

    friend bool operator==(const ReplayStroke&, const ReplayStroke&) = default;
};

struct InkReplay {
    std::vector<ReplayStroke> strokes;
    float clock = 0;
    bool playing = false;
    std::optional<double> last_ms;  // the frame time the clock last moved at

    [[nodiscard]] float end() const { return strokes.empty() ? 0 : strokes.back().start + strokes.back().duration; }
    // The strokes that have begun: the first counts from the clock's start.
    [[nodiscard]] std::size_t started() const;
};

enum class ReplayAction : std::uint8_t { Rewind, Play, Forward, Close };

// The strokes laid end to end on one clock, from the engine's strokes in drawing order.
[[nodiscard]] std::vector<ReplayStroke>
ink_replay_timeline(const std::vector<std::pair<std::size_t, engine::InkStrokeRef>>& strokes);

// Advances the clock by `seconds` (clamped to 0..kReplayMaxStep) while playing; reaching the end
// pauses with the last stroke whole.
void advance_replay(InkReplay& replay, float seconds);

// Rewind, Play (pause, resume, or again from the start at the end) and Forward (to the end of the
// next stroke); Close is the caller's.
void apply_replay_action(InkReplay& replay, ReplayAction action);

// What of `stroke` shows at `clock`: its polylines cut where the drawn length runs out, in page
// points; a polyline of one point stands for a dot.
[[nodiscard]] std::vector<std::vector<Point2>> replay_visible_polylines(const ReplayStroke& stroke, float clock);

// Early in each frame: builds the timeline when the switch went on, closes an empty replay, drops
// it when the switch went off, and moves the clock. True while the animation needs frames.
bool ink_replay_tick(AppState& state, double now_ms);

// The bar over the canvas while a replay is shown; true when a frame should follow.
bool draw_ink_replay_bar(AppState& state);

// Drops the timeline and turns the switch off.
void ink_replay_close(AppState& state);

// The strokes of the replay as far as the clock has come, over the pages.
void paint_ink_replay(AppState& state, void* draw_list);

}
