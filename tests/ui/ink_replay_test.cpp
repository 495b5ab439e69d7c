// Ink Replay's timeline: each stroke's time from its length, the clock that a long frame cannot
// jump, the bar's rewind, play and forward, the part of a stroke shown at a moment, and the switch
// that builds the timeline from the document's ink and drops it again.

#include "ui/canvas/canvas.h"
#include "ui/canvas/ink_replay.h"

#include "canvas_fixtures.h"
#include "engine/executor.h"

#include <gtest/gtest.h>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

// An L of two equal legs, right and then down, whose total length is the one given: 20 makes (0,
// 0), (10, 0), (10, 10). Start and duration are set directly, without the timeline builder.
ReplayStroke line_stroke(float length, float start = 0, float duration = 1)
{
    ReplayStroke s;
    s.polylines = {{{0, 0}, {length / 2, 0}, {length / 2, length / 2}}};
    s.start = start;
    s.duration = duration;
    return s;
}

// Document ink as the timeline builder receives it. The width of 100 is above the limit on
// purpose, and the half alpha over red 200 shows whether colours are premultiplied.
engine::InkStrokeRef straight_ink(float length)
{
    engine::InkStrokeRef ref;
    ref.rect = {10, 10, length, 1};
    doc::Freeform ff;
    ff.w = length;
    ff.h = 1;
    ff.alpha = 0.5f;
    ff.paths = {doc::FreePath{{{0, 0}, {length, 0}}, false}};
    ref.freeform = doc::Shared<doc::Freeform>(std::move(ff));
    ref.stroke = doc::Rgb{200, 0, 0};
    ref.stroke_width = 100;
    return ref;
}

TEST(InkReplay, StrokesPlayForTheirLengthOneAfterAnother)
{
    const std::vector<std::pair<std::size_t, engine::InkStrokeRef>> strokes = {
        {0, straight_ink(40)}, {0, straight_ink(600)}, {1, straight_ink(2000)}};
    const std::vector<ReplayStroke> timeline = ink_replay_timeline(strokes);
    ASSERT_EQ(timeline.size(), 3u);
    // 600 points in 1.5 s is 400 points a second. At that rate 40 points would take 0.1 s and 2000
    // points 5 s, so the outer two strokes meet the shortest and longest times allowed.
    const float durations[] = {0.15f, 1.5f, 2.5f};
    float start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(timeline[i].duration, durations[i], 1e-4f);
        EXPECT_NEAR(timeline[i].start, start, 1e-4f) << "the next starts 0.12 s after the last ends";
        // The expected starts are 0, 0.27 and 1.89.
        start += durations[i] + 0.12f;
    }
    EXPECT_EQ(timeline[2].page, 1u);
    EXPECT_EQ(timeline[0].width, 72) << "the width is held to 72 points";
    // 200 * 0.5 = 100 for red, and 255 * 0.5 = 127.5 rounds to 128 for alpha.
    EXPECT_EQ(timeline[0].colour, (InkColour{100, 0, 0, 128})) << "half opacity, stored premultiplied";
}

TEST(InkReplay, TheClockTheBarAndTheCounter)
{
    InkReplay replay;
    // The strokes end at 1, 2.12 and 2.24. The last has no duration, so its start and its end are
    // the same moment.
    replay.strokes = {line_stroke(10, 0, 1), line_stroke(10, 1.12f, 1), line_stroke(10, 2.24f, 0)};
    replay.playing = true;
    EXPECT_EQ(replay.started(), 1u) << "the first stroke counts from the start";
    advance_replay(replay, 2);
    EXPECT_FLOAT_EQ(replay.clock, 0.1f) << "a long frame moves the clock a tenth of a second";
    apply_replay_action(replay, ReplayAction::Play);
    EXPECT_FALSE(replay.playing) << "play in the middle pauses";
    advance_replay(replay, 0.05f);
    EXPECT_FLOAT_EQ(replay.clock, 0.1f) << "paused, the clock stands";
    apply_replay_action(replay, ReplayAction::Play);
    EXPECT_TRUE(replay.playing);
    EXPECT_FLOAT_EQ(replay.clock, 0.1f) << "and resumes at the same time";

    apply_replay_action(replay, ReplayAction::Forward);
    // From 0.1, inside the first stroke, forward goes to that stroke's end and not to the start of
    // the next.
    EXPECT_FLOAT_EQ(replay.clock, 1);
    apply_replay_action(replay, ReplayAction::Forward);
    EXPECT_FLOAT_EQ(replay.clock, 2.12f) << "from a stroke's end to the next stroke's end";
    EXPECT_EQ(replay.started(), 2u);
    apply_replay_action(replay, ReplayAction::Forward);
    EXPECT_FLOAT_EQ(replay.clock, 2.24f);
    // The clock stands exactly at the third stroke's start, and a stroke counts as started from
    // that moment on.
    EXPECT_EQ(replay.started(), 3u);
    // The clock is already at the last end. These steps give it time past the end, by which
    // playing must have stopped.
    for (int i = 0; i < 3; ++i)
        advance_replay(replay, 0.1f);
    EXPECT_FALSE(replay.playing) << "the end pauses";
    apply_replay_action(replay, ReplayAction::Play);
    EXPECT_TRUE(replay.playing);
    EXPECT_EQ(replay.clock, 0) << "play at the end starts again";
    // Set by hand to the middle of the second stroke, with the replay running.
    replay.clock = 1.5f;
    apply_replay_action(replay, ReplayAction::Rewind);
    EXPECT_EQ(replay.clock, 0);
    EXPECT_TRUE(replay.playing) << "rewinding keeps playing";
}

TEST(InkReplay, AStrokeGrowsAlongItsPath)
{
    // Two segments of 10 points: at 3/4 of the time the second is half drawn.
    const ReplayStroke stroke = line_stroke(20, 1, 2);
    EXPECT_TRUE(replay_visible_polylines(stroke, 0.5f).empty()) << "not begun";
    // (2.5 - 1) / 2 is 3/4 of the time, so 15 of the 20 points are drawn: the first leg whole and
    // 5 of the second. The cut end is a new point at (10, 5).
    const auto part = replay_visible_polylines(stroke, 2.5f);
    ASSERT_EQ(part.size(), 1u);
    ASSERT_EQ(part[0].size(), 3u);
    EXPECT_FLOAT_EQ(part[0][2].x, 10);
    EXPECT_FLOAT_EQ(part[0][2].y, 5);
    EXPECT_EQ(replay_visible_polylines(stroke, 9)[0], stroke.polylines[0]) << "whole once done";
    // A stroke of no duration is whole as soon as it begins; a dot stays a dot.
    ReplayStroke dot = line_stroke(0, 1, 0);
    // A single point has no length to measure progress by, so it must come back unchanged and not
    // be dropped.
    dot.polylines = {{{4, 4}}};
    EXPECT_EQ(replay_visible_polylines(dot, 1), dot.polylines);
    // A second path waits for the first to be drawn.
    ReplayStroke two = line_stroke(20, 0, 1);
    // Both paths are 20 long and share the stroke's one second. At 0.4 s 16 of the 40 points are
    // drawn, which is still within the first path.
    two.polylines.push_back({{50, 50}, {70, 50}});
    EXPECT_EQ(replay_visible_polylines(two, 0.4f).size(), 1u);
    EXPECT_EQ(replay_visible_polylines(two, 1).size(), 2u);
}

TEST(InkReplay, TheSwitchBuildsTheTimelineFromTheDocumentsInkAndDropsIt)
{
    AppState state = state_with_paragraphs(1);
    for (const float y : {100.0f, 200.0f}) {
        ASSERT_TRUE(engine::execute(
            state.session, "draw.stroke",
            json::Value::object({{"page", std::uint64_t{0}},
                                 {"points", json::Value(json::Array{json::Value(json::Array{json::Value(100.0), json::Value(double(y))}),
                                                                    json::Value(json::Array{json::Value(300.0), json::Value(double(y))})})},
                                 {"tool", "pen"}})));
    }
    // The command only turns the switch on. The timeline is built by the next tick, so the canvas
    // is looked at after that.
    ASSERT_TRUE(engine::execute(state.session, "draw.replay", json::Value::object({{"value", true}})));
    EXPECT_TRUE(ink_replay_tick(state, 1000));
    ASSERT_TRUE(state.canvas->ink_replay);
    EXPECT_EQ(state.canvas->ink_replay->strokes.size(), 2u);
    EXPECT_TRUE(state.canvas->ink_replay->playing);
    EXPECT_TRUE(ink_replay_tick(state, 1050));
    // Ticks are given in milliseconds and the clock runs in seconds. The first tick only sets the
    // starting time, so 1000 to 1050 moves the clock by 0.05.
    EXPECT_NEAR(state.canvas->ink_replay->clock, 0.05f, 1e-4f);
    // Ink drawn meanwhile is not picked up until the replay starts again.
    ink_replay_close(state);
    EXPECT_FALSE(state.canvas->ink_replay);
    // Closing clears the session's switch along with the canvas state. If the switch stayed on,
    // the next tick would build the timeline again.
    EXPECT_FALSE(state.session.view.draw.replaying);
    EXPECT_FALSE(ink_replay_tick(state, 1100));
    EXPECT_FALSE(state.canvas->ink_replay);

    // Hidden ink leaves nothing to play: the replay closes itself.
    ASSERT_TRUE(engine::execute(state.session, "draw.replay", json::Value::object({{"value", true}})));
    ASSERT_TRUE(engine::execute(state.session, "review.hideInk", json::Value::object({{"value", true}})));
    // The switch is on, but the tick finds no visible ink. It reports nothing to animate and turns
    // the switch off again, so no empty replay stays open.
    EXPECT_FALSE(ink_replay_tick(state, 1200));
    EXPECT_FALSE(state.canvas->ink_replay);
    EXPECT_FALSE(state.session.view.draw.replaying);
}

}
}
