// Typing through the executor on a long document, and what the undo history of that typing holds.

#include "doc/construct.h"
#include "doc/paragraph.h"
#include "doc/story.h"
#include "engine/executor.h"
#include "engine/session.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

namespace {

using namespace calvera;

constexpr std::uint32_t kParagraphs = 3000;

doc::Document long_document()
{
    doc::Document document = doc::new_document();
    document.body.clear();
    const std::string text = "The quick brown fox jumps over the lazy dog, والثعلب البني السريع يقفز فوق الكلب.";
    for (std::uint32_t i = 0; i < kParagraphs; ++i)
        document.body.push_back(doc::share_block(doc::Block(doc::paragraph_from_text(text, {}))));
    return document;
}

const json::Value& typed_x()
{
    static const json::Value params = json::Value::object({{"text", "x"}});
    return params;
}

// Every character takes an undo step of its own: the typing run is ended before each one, as a
// caret move would.
void BM_TypeCharacterWithUndoStep(benchmark::State& state)
{
    auto session = engine::session_new(long_document());
    session.selection = engine::selection_caret(doc::body_pos(kParagraphs / 2, 40));
    for (auto _ : state) {
        session.typing_open = false;
        auto result = engine::execute(session, "text.insert", typed_x());
        benchmark::DoNotOptimize(result);
    }
    state.counters["undo steps"] = static_cast<double>(session.undo_stack.size());
}
BENCHMARK(BM_TypeCharacterWithUndoStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// As above, but the caret goes on to the next paragraph after every 64 characters, so that the
// paragraph typed into keeps an ordinary length instead of growing by every iteration: this is the
// cost of the executor and the undo step, not of copying one ever longer paragraph.
void BM_TypeCharacterWithUndoStepInOrdinaryParagraphs(benchmark::State& state)
{
    auto session = engine::session_new(long_document());
    std::uint32_t paragraph = kParagraphs / 2;
    std::uint32_t typed = 0;
    session.selection = engine::selection_caret(doc::body_pos(paragraph, 40));
    for (auto _ : state) {
        if (++typed % 64 == 0) {
            paragraph = (paragraph + 1) % kParagraphs;
            session.selection = engine::selection_caret(doc::body_pos(paragraph, 40));
        }
        session.typing_open = false;
        auto result = engine::execute(session, "text.insert", typed_x());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_TypeCharacterWithUndoStepInOrdinaryParagraphs)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A typing run: one step for the whole run, the executor's rollback copy for every character.
void BM_TypeCharacterInTypingRun(benchmark::State& state)
{
    auto session = engine::session_new(long_document());
    session.selection = engine::selection_caret(doc::body_pos(kParagraphs / 2, 40));
    for (auto _ : state) {
        auto result = engine::execute(session, "text.insert", typed_x());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_TypeCharacterInTypingRun)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// 500 undo steps of typing, each in the next paragraph so that every step has its own changed
// block; the counters compare the bytes the history holds with the document's own.
void BM_UndoHistoryMemory(benchmark::State& state)
{
    for (auto _ : state) {
        const std::size_t start = heap_in_use();
        auto session = engine::session_new(long_document());
        const std::size_t with_document = heap_in_use();
        for (std::uint32_t i = 0; i < engine::kUndoLimit; ++i) {
            session.typing_open = false;
            session.selection = engine::selection_caret(doc::body_pos(i % kParagraphs, 10));
            auto result = engine::execute(session, "text.insert", typed_x());
            benchmark::DoNotOptimize(result);
        }
        const std::size_t with_history = heap_in_use();
        const double document_bytes = static_cast<double>(with_document - start);
        const double history_bytes = static_cast<double>(with_history - with_document);
        state.counters["document KiB"] = document_bytes / 1024;
        state.counters["history KiB"] = history_bytes / 1024;
        state.counters["history/document"] = history_bytes / document_bytes;
        state.counters["undo steps"] = static_cast<double>(session.undo_stack.size());
    }
}
BENCHMARK(BM_UndoHistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}

BENCHMARK_MAIN();
