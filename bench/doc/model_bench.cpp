// An undo step copies the whole document, so the copy must cost pointer copies, never block copies;
// typing goes through the position primitives on a document that such copies share.

#include "doc/construct.h"
#include "doc/edit/edit.h"
#include "doc/story.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<std::size_t> g_allocations{0};

}

// Counts every allocation of the process, so the copy benchmark can report allocations per copy.
// Kept out of line so that the compiler does not pair our malloc and free with inlined callers.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace calvera::doc {
namespace {

constexpr int kParagraphs = 3000;  // about 300 pages

// 3,000 paragraphs of about 60 words, every tenth block a small table, and a few headers.
Document long_document()
{
    Document doc = new_document();
    doc.body.clear();
    std::string text;
    for (int w = 0; w < 60; ++w)
        text += (w % 3 == 2) ? "\xD9\x83\xD9\x84\xD9\x85\xD8\xA9 " : "word ";
    CharProps bold;
    bold.bold = true;
    for (int i = 0; i < kParagraphs; ++i) {
        if (i % 10 == 9) {
            Table table;
            for (int r = 0; r < 3; ++r) {
                Row row;
                for (int c = 0; c < 3; ++c) {
                    Cell cell;
                    cell.blocks.push_back(share_block(Block(paragraph_from_text("cell", CharProps{}))));
                    row.cells.push_back(std::move(cell));
                }
                table.rows.push_back(std::move(row));
            }
            doc.body.push_back(share_block(Block(std::move(table))));
            continue;
        }
        Paragraph p = paragraph_from_text(text, CharProps{});
        (void)apply_char_props(p, 5, 10, [&](CharProps& props) { props = bold; });
        doc.body.push_back(share_block(Block(std::move(p))));
    }
    doc.body.push_back(share_block(Block(new_paragraph())));
    for (int h = 0; h < 4; ++h)
        (void)add_part(doc, PartKind::Header, {share_block(Block(paragraph_from_text("Header", CharProps{})))});
    return doc;
}

using Clock = std::chrono::steady_clock;

// The copy alone: an undo step keeps it, and dropping it later is measured apart.
void BM_CopyDocumentForUndo(benchmark::State& state)
{
    const Document doc = long_document();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations.load(std::memory_order_relaxed);
        const auto start = Clock::now();
        Document copy = doc;
        const auto end = Clock::now();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(copy);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.counters["blocks"] = static_cast<double>(doc.body.size());
    state.counters["allocs/copy"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CopyDocumentForUndo)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CopyAndDropDocument(benchmark::State& state)
{
    const Document doc = long_document();
    for (auto _ : state) {
        Document copy = doc;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyAndDropDocument)->Unit(benchmark::kMicrosecond);

void BM_InsertCharacter(benchmark::State& state)
{
    Document doc = long_document();
    Pos pos = body_pos(1500, 40);
    for (auto _ : state) {
        pos = *insert_text_at(doc, pos, "x", CharProps{});
        benchmark::DoNotOptimize(pos);
    }
}
BENCHMARK(BM_InsertCharacter)->Unit(benchmark::kMicrosecond);

// Typing right after an undo step: the edited paragraph is shared with the copy and is copied first.
void BM_InsertCharacterAfterUndoCopy(benchmark::State& state)
{
    Document doc = long_document();
    Pos pos = Pos{StoryRef::body(), {1499, 1, 1, 0}, 2};
    for (auto _ : state) {
        state.PauseTiming();
        Document undo = doc;
        state.ResumeTiming();
        pos = *insert_text_at(doc, pos, "x", CharProps{});
        benchmark::DoNotOptimize(pos);
        state.PauseTiming();
        undo = Document();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertCharacterAfterUndoCopy)->Unit(benchmark::kMicrosecond);

}
}

BENCHMARK_MAIN();
