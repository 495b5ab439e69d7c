// Typing and Enter in a long, richly formatted paragraph: the edits must not grow with the run count.

#include "doc/paragraph.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace calvera::doc {
namespace {

constexpr int kChars = 10000;
constexpr int kRuns = 500;

// 10,000 characters, Latin and Arabic mixed, in 500 runs that alternate between four formats.
Paragraph long_paragraph()
{
    CharProps formats[4];
    formats[1].bold = true;
    formats[2].italic = true;
    formats[3].font = "Amiri";
    formats[3].rtl = true;
    Paragraph p = new_paragraph();
    const int per_run = kChars / kRuns;
    for (int r = 0; r < kRuns; ++r) {
        std::string text;
        for (int c = 0; c < per_run; ++c)
            text += (r % 2 == 0) ? std::string(1, static_cast<char>('a' + c % 26)) : std::string("\u0628");
        (void)insert_text_in_paragraph(p, p.text().size(), text, formats[r % 4]);
    }
    return p;
}

using Clock = std::chrono::steady_clock;

void set_time(benchmark::State& state, Clock::time_point start, Clock::time_point end)
{
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
}

// Typing: the character takes the properties in force where it goes.
void BM_InsertCharacter(benchmark::State& state)
{
    Paragraph p = long_paragraph();
    const std::uint64_t at = p.text().size() / 2 + 1;
    const CharProps props = char_props_at(p, at);
    for (auto _ : state) {
        const auto start = Clock::now();
        auto inserted = insert_text_in_paragraph(p, at, "x", props);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(inserted);
        set_time(state, start, end);
        (void)delete_in_paragraph(p, at, at + 1);
    }
}
BENCHMARK(BM_InsertCharacter)->UseManualTime();

// A character of other properties inside a run, which cuts the run in three: every run after it
// moves up by two.
void BM_InsertCharacterNewFormat(benchmark::State& state)
{
    Paragraph p = long_paragraph();
    const std::uint64_t at = p.text().size() / 2 + 1;
    CharProps props = char_props_at(p, at);
    props.size = 30;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto inserted = insert_text_in_paragraph(p, at, "x", props);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(inserted);
        set_time(state, start, end);
        (void)delete_in_paragraph(p, at, at + 1);
    }
}
BENCHMARK(BM_InsertCharacterNewFormat)->UseManualTime();

// Enter in the middle of a run: the half of the runs after it move to the new paragraph.
void BM_SplitParagraph(benchmark::State& state)
{
    Paragraph p = long_paragraph();
    const std::uint64_t at = p.text().size() / 2 + 1;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto tail = split_paragraph(p, at);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(tail);
        set_time(state, start, end);
        append_paragraph(p, std::move(*tail));
    }
}
BENCHMARK(BM_SplitParagraph)->UseManualTime();

// Enter at the end, the common case: no run moves.
void BM_SplitParagraphAtEnd(benchmark::State& state)
{
    Paragraph p = long_paragraph();
    const std::uint64_t at = p.text().size();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto tail = split_paragraph(p, at);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(tail);
        set_time(state, start, end);
        append_paragraph(p, std::move(*tail));
    }
}
BENCHMARK(BM_SplitParagraphAtEnd)->UseManualTime();

// Enter at the start, which opens an empty line above: every run moves, as one list.
void BM_SplitParagraphAtStart(benchmark::State& state)
{
    Paragraph p = long_paragraph();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto tail = split_paragraph(p, 0);
        const auto end = Clock::now();
        benchmark::DoNotOptimize(tail);
        set_time(state, start, end);
        append_paragraph(p, std::move(*tail));
    }
}
BENCHMARK(BM_SplitParagraphAtStart)->UseManualTime();

}
}

BENCHMARK_MAIN();
