// The drawing tools on the canvas: what each gesture of the pens, the lasso and the eraser sends,
// in page points, that the caret stays where it was meanwhile, and the colour ink shows in.

#include "ui/canvas/canvas.h"
#include "ui/canvas/ink_tools.h"

#include "canvas_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

// Matches by prefix in the order sent. A recorded line is the command id followed, where there are
// parameters, by a space and their compact JSON, so "caret." catches a whole family of commands.
// The lines are copies and stay valid after a test clears recorder.sent.
std::vector<std::string> sent_starting(const PointerRecorder& recorder, std::string_view prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : recorder.sent) {
        if (line.starts_with(prefix))
            out.push_back(line);
    }
    return out;
}

// The parameters of every command `id` the gestures sent, as values.
struct ParamsRecorder {
    std::vector<json::Value> params;
    // Goes in front of the dispatcher already on the canvas and passes each command on with its
    // result, so the recorder and the command work as before. Attach before the gesture under
    // test. The lambda holds `this`, so this object must not move or die while the canvas can
    // still dispatch.
    void attach(PointerRecorder& recorder, std::string id)
    {
        // A copy is needed: the member is replaced next, and a lambda that called the member
        // itself would recurse without end.
        auto inner = recorder.state.canvas->pointer_dispatch;
        recorder.state.canvas->pointer_dispatch = [this, inner, id](AppState& app, std::string_view sent,
                                                                   const json::Value& value) {
            if (sent == id)
                params.push_back(value);
            return inner(app, sent, value);
        };
    }
};

// The points of a stroke or loop, page points.
std::vector<Point2> points_of(const json::Value& params)
{
    std::vector<Point2> out;
    // Missing or misshapen "points" give an empty list, which then fails the size check in
    // expect_points instead of crashing here.
    const json::Value* points = params.get("points");
    if (!points || !points->as_array())
        return out;
    for (const json::Value& p : *points->as_array()) {
        const json::Array* pair = p.as_array();
        // An entry that is not a pair is dropped and so shows up as a wrong count; a coordinate
        // that is not a number becomes -1, which matches no expected point in these tests.
        if (pair && pair->size() == 2)
            out.push_back({static_cast<float>((*pair)[0].as_f64().value_or(-1)),
                           static_cast<float>((*pair)[1].as_f64().value_or(-1))});
    }
    return out;
}

void expect_points(const json::Value& params, std::vector<Point2> expected)
{
    const std::vector<Point2> got = points_of(params);
    // Stops before the loop can index past the shorter list. ASSERT returns from this helper
    // alone, so the calling test carries on.
    ASSERT_EQ(got.size(), expected.size()) << params.to_compact();
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 0.01f) << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 0.01f) << i;
    }
}

TEST(InkTools, APenDragBecomesOneStrokeInPagePointsAndLeavesTheCaret)
{
    struct Case {
        const char* tool;
        const char* name;
    };
    const Case cases[] = {{"draw.pen", "pen"}, {"draw.pencil", "pencil"}, {"draw.highlighter", "highlighter"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        PointerRecorder recorder;
        ASSERT_TRUE(engine::execute(recorder.state.session, c.tool, json::Value::object()));
        ParamsRecorder strokes;
        strokes.attach(recorder, "draw.stroke");
        // Read after the tool command, so a later difference can come from the gesture alone.
        const doc::Pos caret = recorder.state.session.selection.focus;
        recorder.press({100, 100});
        recorder.move({100.2f, 100});  // closer than the step: no point
        recorder.move({150, 120});
        ASSERT_TRUE(recorder.state.canvas->ink.live);
        // The press and the second move make the two points; the 0.2 point move between them added
        // none.
        EXPECT_EQ(recorder.state.canvas->ink.live->points.size(), 2u);
        // Released where the last move ended, which must not add a third point.
        recorder.release({150, 120});
        ASSERT_EQ(strokes.params.size(), 1u);
        const json::Value& stroke = strokes.params[0];
        EXPECT_EQ(*stroke.get("page"), json::Value(std::uint64_t{0}));
        EXPECT_EQ(*stroke.get("tool"), json::Value(c.name));
        expect_points(stroke, {{100, 100}, {150, 120}});
        EXPECT_FALSE(recorder.state.canvas->ink.live);
        EXPECT_EQ(recorder.state.session.selection.focus, caret) << "the pen does not move the caret";
        // The position check above would miss a caret command that happened to land on the same
        // place; this one catches it.
        EXPECT_TRUE(sent_starting(recorder, "caret.").empty());
    }

    // A click without a move is a dot.
    PointerRecorder recorder;
    ParamsRecorder dots;
    dots.attach(recorder, "draw.stroke");
    ASSERT_TRUE(engine::execute(recorder.state.session, "draw.pen", json::Value::object()));
    recorder.click({200, 300});
    ASSERT_EQ(dots.params.size(), 1u);
    expect_points(dots.params[0], {{200, 300}});
}

TEST(InkTools, AStrokeStopsGrowingAtItsCap)
{
    PointerRecorder recorder;
    ASSERT_TRUE(engine::execute(recorder.state.session, "draw.pen", json::Value::object()));
    recorder.press({10, 10});
    std::vector<InputEvent> moves;
    // x swings between 10 and 15, so neighbouring moves lie about 5 points apart and count as
    // separate points. The first move repeats the press position, and the 50 extra moves still
    // carry the stroke past the cap without it.
    for (std::size_t i = 0; i < kMaxInkPoints + 50; ++i)
        moves.push_back(PointerMoved{recorder.screen({10 + static_cast<float>(i % 2) * 5, 10 + static_cast<float>(i) * 0.1f})});
    recorder.frame(moves);
    // No release has come, so the stroke is still live: reaching the cap stops its growth but does
    // not end it.
    ASSERT_TRUE(recorder.state.canvas->ink.live);
    EXPECT_EQ(recorder.state.canvas->ink.live->points.size(), kMaxInkPoints);
}

TEST(InkTools, TheLassoLoopsOrClearsAndTheEraserSendsNothingWhereThereIsNoInk)
{
    PointerRecorder recorder;
    ParamsRecorder loops;
    loops.attach(recorder, "draw.lasso");
    ASSERT_TRUE(engine::execute(recorder.state.session, "draw.lasso", json::Value::object()));
    recorder.drag({100, 100}, {{200, 100}, {200, 200}, {100, 200}});
    ASSERT_EQ(loops.params.size(), 1u);
    EXPECT_EQ(*loops.params[0].get("page"), json::Value(std::uint64_t{0}));
    // The press and three moves give four points; the starting point is not repeated to close the
    // loop.
    expect_points(loops.params[0], {{100, 100}, {200, 100}, {200, 200}, {100, 200}});

    recorder.sent.clear();
    recorder.click({300, 300});
    // Comparing the whole list also proves that the click sent one lasso command and not a loop
    // before or after the clear.
    EXPECT_EQ(sent_starting(recorder, "draw.lasso"), std::vector<std::string>{"draw.lasso {\"clear\":true}"})
        << "a loop of two points or fewer chooses nothing";

    recorder.sent.clear();
    ASSERT_TRUE(engine::execute(recorder.state.session, "draw.eraser", json::Value::object()));
    recorder.drag({100, 100}, {{150, 150}});
    EXPECT_TRUE(sent_starting(recorder, "draw.erase").empty()) << "no stroke lies there";
    EXPECT_TRUE(sent_starting(recorder, "caret.").empty());
    // The drag must return the eraser to Idle even when it found nothing to erase, or the next
    // gesture would start in the middle of an erasure.
    EXPECT_EQ(recorder.state.canvas->ink.erase, ErasePhase::Idle);

    // With the select tool the pointer is the caret's again.
    ASSERT_TRUE(engine::execute(recorder.state.session, "draw.select", json::Value::object()));
    // The counterpart of the empty "caret." checks: the same recorder does see caret commands once
    // a click belongs to the caret.
    recorder.click({100, 100});
    EXPECT_FALSE(sent_starting(recorder, "caret.").empty());
}

TEST(InkTools, InkShowsPremultipliedAndReadableInTheDarkView)
{
    struct Case {
        bool dark;
        doc::Rgb rgb;
        std::uint8_t alpha;
        InkColour shown;
    };
    // In the light view the channels are scaled by alpha: 255 * 128 / 255 = 128, and at alpha 0
    // the colour vanishes altogether. The dark rows are opaque, so premultiplying leaves them
    // alone and they test the colour change by itself.
    const Case cases[] = {
        {false, {10, 20, 30}, 255, {10, 20, 30, 255}},
        {false, {255, 255, 0}, 0, {0, 0, 0, 0}},
        {false, {255, 255, 0}, 128, {128, 128, 0, 128}},
        // Lightness mirrored: black shows white and white the darkest grey, no channel below 51.
        {true, {0, 0, 0}, 255, {255, 255, 255, 255}},
        {true, {255, 255, 255}, 255, {51, 51, 51, 255}},
        // Pure red keeps its hue: k = 0, so each channel is only lifted.
        {true, {255, 0, 0}, 255, {255, 51, 51, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rgb.r) + " " + std::to_string(c.rgb.g) + " " + std::to_string(c.rgb.b));
        EXPECT_EQ(ink_display_colour(c.dark, c.rgb, c.alpha), c.shown);
    }
}

}
}
