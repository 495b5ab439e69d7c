// The table pen and eraser on the canvas: how the bare commands switch the tool, what a stroke, a
// click and a jiggle send in page points, and that Escape stops the tool without sending anything.

#include "ui/canvas/canvas.h"
#include "ui/canvas/table_tool.h"

#include "canvas_fixtures.h"
#include "doc/story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calvera::ui {
namespace {

using namespace canvas_fixtures;

// Picks out the table commands in the order they were sent, so anything else a gesture may send
// does not upset the counts below.
std::vector<std::string> sent_table(const PointerRecorder& recorder)
{
    std::vector<std::string> out;
    for (const std::string& line : recorder.sent) {
        if (line.starts_with("table."))
            out.push_back(line);
    }
    return out;
}

// No answer, a failed answer and an answer without "tool" all come back as JSON null. Null alone
// therefore does not prove that the tool was switched off, and callers check the mode as well.
json::Value tool_answer(AppState& state, std::string_view id, const json::Value& params)
{
    auto answer = table_tool_command(state, id, params);
    if (!answer || !*answer)
        return json::Value(nullptr);
    const json::Value* tool = (*answer)->get("tool");
    return tool ? *tool : json::Value(nullptr);
}

TEST(TableTool, TheBareCommandsToggleSwitchOrSetTheToolAndAStrokeGoesOnToTheEngine)
{
    PointerRecorder recorder;
    AppState& state = recorder.state;
    struct Step {
        const char* id;
        json::Value params;
        json::Value tool;
        TableToolMode mode;
    };
    // The rows run in order on one state, so each starts from the mode the row before it left. A
    // bare "table.draw" gives Draw from Off in the first row, then Off from Draw in the second.
    // With "on" true it does not toggle: the fifth row finds the pen on and leaves it on. Moving
    // or removing a row changes what the next bare command should give.
    const Step steps[] = {
        {"table.draw", json::Value::object(), json::Value("table.draw"), TableToolMode::Draw},
        {"table.draw", json::Value::object(), json::Value(nullptr), TableToolMode::Off},  // again: off
        {"table.eraser", json::Value(nullptr), json::Value("table.eraser"), TableToolMode::Eraser},
        {"table.draw", json::Value::object(), json::Value("table.draw"), TableToolMode::Draw},  // eraser to pen
        {"table.draw", json::Value::object({{"on", true}}), json::Value("table.draw"), TableToolMode::Draw},
        {"table.eraser", json::Value::object({{"on", true}}), json::Value("table.eraser"), TableToolMode::Eraser},
        {"table.draw", json::Value::object({{"on", true}}), json::Value("table.draw"), TableToolMode::Draw},
        {"table.draw", json::Value::object({{"on", false}}), json::Value(nullptr), TableToolMode::Off},
        {"table.eraser", json::Value::object({{"on", false}}), json::Value(nullptr), TableToolMode::Off},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.id) + " " + step.params.to_compact());
        EXPECT_EQ(tool_answer(state, step.id, step.params), step.tool);
        EXPECT_EQ(state.canvas->objects.table_tool.mode, step.mode);
    }

    // Switching the pen on asks for the canvas's keys and says how the pen works.
    state.canvas_focus_request = false;
    // Both are cleared because the steps above have already switched the pen on, and what they
    // left could satisfy the checks. The last step ended at Off, so the bare command below
    // switches on.
    state.status_notice.reset();
    (void)tool_answer(state, "table.draw", json::Value::object());
    EXPECT_TRUE(state.canvas_focus_request);
    ASSERT_TRUE(state.status_notice);
    EXPECT_NE(state.status_notice->find("Esc stops"), std::string::npos) << *state.status_notice;

    // With a page the command is a stroke: the tool leaves it alone, and so do other commands.
    EXPECT_FALSE(table_tool_command(state, "table.draw", json::Value::object({{"page", 0}})));
    EXPECT_FALSE(table_tool_command(state, "table.eraser", json::Value::object({{"page", 0}, {"x", 1}, {"y", 1}})));
    EXPECT_FALSE(table_tool_command(state, "table.insert", json::Value::object()));
    // Still Draw from the bare command above: had one of the three been taken as a switch, the
    // mode would have changed.
    EXPECT_EQ(state.canvas->objects.table_tool.mode, TableToolMode::Draw);
}

TEST(TableTool, APenStrokeSendsItsEndsInPagePointsAndAClickOrAJiggleSendsNothing)
{
    PointerRecorder recorder;
    (void)tool_answer(recorder.state, "table.draw", json::Value::object());
    // Taken before the first gesture, so the comparison at the end covers the click, the jiggle
    // and the stroke.
    const doc::Pos caret = recorder.state.session.selection.focus;

    recorder.click({200, 300});
    // Each coordinate moves by 1.9, which is about 2.7 along the diagonal, so a limit on the
    // straight distance sees a longer move than a limit on each axis.
    recorder.drag({200, 300}, {{201.9f, 301.9f}});
    EXPECT_TRUE(sent_table(recorder).empty()) << "a click and a move under 2 pt draw nothing";

    // The middle point lies off the straight line between the ends, yet one command goes out,
    // holding just the press and the last point.
    recorder.drag({100, 150}, {{150, 170}, {300, 250}});
    const std::vector<std::string> sent = sent_table(recorder);
    ASSERT_EQ(sent.size(), 1u);
    // A recorded line is the command id, a space and the JSON parameters, so parsing starts after
    // the first space.
    const json::Value params = *json::parse(sent[0].substr(sent[0].find(' ') + 1));
    EXPECT_EQ(*params.get("page"), json::Value(std::uint64_t{0}));
    const Point2 from = recorder.local({100, 150}), to = recorder.local({300, 250});
    // A value that is not a number becomes -1 and misses the expected point.
    EXPECT_NEAR(params.get("x0")->as_f64().value_or(-1), from.x, 0.01);
    EXPECT_NEAR(params.get("y0")->as_f64().value_or(-1), from.y, 0.01);
    EXPECT_NEAR(params.get("x1")->as_f64().value_or(-1), to.x, 0.01);
    EXPECT_NEAR(params.get("y1")->as_f64().value_or(-1), to.y, 0.01);
    EXPECT_EQ(recorder.state.session.selection.focus, caret) << "the pen does not move the caret";
    EXPECT_FALSE(recorder.state.canvas->objects.table_tool.drag.active);
}

TEST(TableTool, TheEraserSendsTheReleasePointAndEscapeStopsTheToolWithoutSending)
{
    PointerRecorder recorder;
    (void)tool_answer(recorder.state, "table.eraser", json::Value::object());
    // Press and release differ by 5 and 10, far more than the tolerance of 0.01, so sending the
    // press point would fail.
    recorder.drag({120, 200}, {{125, 210}});
    std::vector<std::string> sent = sent_table(recorder);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(sent[0].starts_with("table.eraser ")) << sent[0];
    const json::Value params = *json::parse(sent[0].substr(sent[0].find(' ') + 1));
    const Point2 at = recorder.local({125, 210});
    EXPECT_NEAR(params.get("x")->as_f64().value_or(-1), at.x, 0.01);
    EXPECT_NEAR(params.get("y")->as_f64().value_or(-1), at.y, 0.01);

    // A pen stroke under way is dropped by Escape, and the release after it sends nothing.
    (void)tool_answer(recorder.state, "table.draw", json::Value::object());
    recorder.press({100, 100});
    recorder.move({300, 300});
    // Without a stroke under way here, Escape would have nothing to drop and the silent release
    // would prove nothing.
    ASSERT_TRUE(recorder.state.canvas->objects.table_tool.drag.active);
    recorder.frame({KeyEvent{Key{"Escape"}, true, false, {}}});
    EXPECT_EQ(recorder.state.canvas->objects.table_tool.mode, TableToolMode::Off);
    recorder.release({300, 300});
    // The one command is the eraser's from the start of the test.
    EXPECT_EQ(sent_table(recorder).size(), 1u);
}

TEST(TableTool, ARectangleDrawnWithThePenBecomesATableInTheDocument)
{
    PointerRecorder recorder;
    // The stroke goes the way a ribbon button's command goes, through the window to the engine.
    recorder.state.canvas->pointer_dispatch = nullptr;
    ASSERT_TRUE(dispatch_command(recorder.state, "table.draw", json::Value::object()));
    // Counts tables among the body's own blocks, not those nested inside other blocks. A body that
    // cannot be found counts as zero.
    const auto tables = [&] {
        std::size_t n = 0;
        if (const doc::BlockList* blocks = doc::story_blocks(recorder.state.session.document, doc::StoryRef::body()))
            for (const doc::SharedBlock& block : *blocks)
                n += block->is_table() ? 1 : 0;
        return n;
    };
    // The zero start ties the one table found later to the stroke.
    ASSERT_EQ(tables(), 0u);
    const float y = recorder.line_y(1);
    recorder.drag({100, y}, {{250, y + 40}, {300, y + 60}});
    EXPECT_EQ(tables(), 1u) << (recorder.state.status_notice ? *recorder.state.status_notice : std::string());
    EXPECT_EQ(recorder.state.canvas->objects.table_tool.mode, TableToolMode::Draw) << "the pen stays on";
}

}
}
