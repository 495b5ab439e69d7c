// Moving a floating picture on a document of about 50 pages: the command through the executor and
// the view's layout after it, as dragging a picture on the page does.

#include "base/base64.h"
#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/layout_caret_geometry.h"
#include "engine/selection.h"
#include "engine/session.h"
#include "render/pixmap.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace calvera;

// About 25 words a paragraph and 20 paragraphs a page.
constexpr std::uint32_t kParagraphs = 1000;
constexpr std::uint32_t kPictureParagraph = 500;

enum class Floated { Picture, Chart };

engine::Session session_with_floating_object(Floated floated)
{
    doc::Document document = doc::new_document();
    document.body.clear();
    const std::string text = "The quick brown fox jumps over the lazy dog and the fox runs on, while the "
                             "writer keeps typing words into a paragraph of ordinary length.";
    for (std::uint32_t i = 0; i < kParagraphs; ++i)
        document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
    auto session = engine::session_new(std::move(document));
    render::Pixmap pixmap;
    pixmap.width = 120;
    pixmap.height = 90;
    pixmap.data.assign(std::size_t{pixmap.width} * pixmap.height * 4, 0x90);
    const std::string data = base::base64_encode(render::encode_png(pixmap));
    session.selection = engine::selection_caret(doc::body_pos(kPictureParagraph, 0));
    const bool inserted =
        floated == Floated::Picture
            ? engine::execute(session, "insert.picture", json::Value::object({{"data", json::Value(data)}})).has_value()
            : engine::execute(session, "insert.chart", json::Value::object({{"type", "column"}})).has_value();
    if (!inserted)
        return session;
    session.selection = engine::Selection{doc::body_pos(kPictureParagraph, 0), doc::body_pos(kPictureParagraph, 3)};
    (void)engine::execute(session, "arrange.wrap", json::Value::object({{"wrap", "square"}}));
    (void)engine::session_layout(session);
    return session;
}

engine::Session session_with_floating_picture() { return session_with_floating_object(Floated::Picture); }

void BM_NudgeFloatingPictureAndRelayout(benchmark::State& state)
{
    auto session = session_with_floating_picture();
    double dx = 6;
    for (auto _ : state) {
        auto result = engine::execute(session, "arrange.nudge", json::Value::object({{"dx", dx}, {"dy", 2}}));
        if (!result) {
            state.SkipWithError(result.error().message().c_str());
            break;
        }
        auto layout = engine::session_layout(session);
        benchmark::DoNotOptimize(layout);
        dx = -dx;
    }
}
BENCHMARK(BM_NudgeFloatingPictureAndRelayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The selected object taken to and fro between two points on its page, laid out again each time.
void drag_to_and_fro(benchmark::State& state, engine::Session& session)
{
    double x = 150;
    for (auto _ : state) {
        auto result = engine::execute(session, "arrange.bounds", json::Value::object({{"x", x}, {"y", 300}}));
        if (!result) {
            state.SkipWithError(result.error().message().c_str());
            break;
        }
        auto layout = engine::session_layout(session);
        benchmark::DoNotOptimize(layout);
        x = x == 150 ? 250 : 150;
    }
}

// The drag: a point on the picture's page, re-anchored and measured from its paragraph.
void BM_DragFloatingPictureAndRelayout(benchmark::State& state)
{
    auto session = session_with_floating_picture();
    drag_to_and_fro(state, session);
}
BENCHMARK(BM_DragFloatingPictureAndRelayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A floating chart moved on the page keeps its drawing: only a new size draws it again.
void BM_DragFloatingChartAndRelayout(benchmark::State& state)
{
    auto session = session_with_floating_object(Floated::Chart);
    drag_to_and_fro(state, session);
}
BENCHMARK(BM_DragFloatingChartAndRelayout)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}

BENCHMARK_MAIN();
