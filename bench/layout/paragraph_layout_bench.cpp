// One paragraph from the model to its lines: a 700-byte Latin paragraph at 468 pt (a Letter page's
// text width) should take at most 150 microseconds, a justified Arabic one at most 250. A paragraph
// of millions of characters takes time in proportion to its length (the same bytes per second at
// 64 KiB as at 5.5 MB), and what its layout keeps stays near fifty bytes a character.

#include "doc/construct.h"
#include "layout/para/line_breaker.h"
#include "layout/para/paragraph_layout.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

namespace calvera::layout {
namespace {

doc::CharProps text_props()
{
    doc::CharProps props;
    props.font = doc::OptStr("Liberation Serif");
    props.fontCs = doc::OptStr("Noto Naskh Arabic");
    props.size = 12;
    props.sizeCs = 12;
    return props;
}

std::string repeat_to(std::string_view piece, std::size_t bytes)
{
    std::string text;
    while (text.size() + piece.size() <= bytes)
        text += piece;
    return text;
}

doc::Paragraph paragraph(std::string_view text, bool rtl, bool rtl_runs = false)
{
    doc::CharProps props = text_props();
    if (rtl_runs)
        props.rtl = true;
    doc::Paragraph p = doc::paragraph_from_text(text, props);
    auto edit = p.edit();
    edit.mark() = text_props();
    if (rtl) {
        edit.props().bidi = true;
        edit.props().align = doc::ParaAlign::Justify;
    }
    return p;
}

void run(benchmark::State& state, const doc::Paragraph& p)
{
    const doc::Document document = doc::new_document();
    ParaLayoutEnv env;
    env.document = &document;
    env.width = 468;
    std::size_t lines = 0;
    for (auto _ : state) {
        ParaLayout layout = layout_paragraph(p, env);
        lines = layout.lines.size();
        benchmark::DoNotOptimize(layout);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["bytes"] = static_cast<double>(p.text().size());
}

void BM_LatinParagraph(benchmark::State& state)
{
    const std::string text =
        repeat_to("The quick brown fox jumps over the lazy dog, and then it rests a while by the river. ", 700);
    run(state, paragraph(text, false));
}
BENCHMARK(BM_LatinParagraph)->Unit(benchmark::kMicrosecond);

// "The quick brown fox jumps over the lazy dog" in Arabic words, repeated.
std::string arabic_text()
{
    return repeat_to("\xD8\xA7\xD9\x84\xD8\xAB\xD8\xB9\xD9\x84\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB3\xD8\xB1\xD9\x8A\xD8\xB9 "
                  "\xD9\x8A\xD9\x82\xD9\x81\xD8\xB2 \xD9\x81\xD9\x88\xD9\x82 \xD8\xA7\xD9\x84\xD9\x83\xD9\x84\xD8\xA8 "
                  "\xD8\xA7\xD9\x84\xD9\x83\xD8\xB3\xD9\x88\xD9\x84\xD8\x8C ",
                  700);
}

// The runs as given, without the right-to-left run property: the spaces take the Latin face, so
// every word and every space is an item run of its own.
void BM_ArabicJustifiedParagraph(benchmark::State& state) { run(state, paragraph(arabic_text(), true)); }
BENCHMARK(BM_ArabicJustifiedParagraph)->Unit(benchmark::kMicrosecond);

// The runs marked right to left, as word processors save Arabic text: one item run for the whole
// paragraph.
void BM_ArabicJustifiedRtlRuns(benchmark::State& state) { run(state, paragraph(arabic_text(), true, true)); }
BENCHMARK(BM_ArabicJustifiedRtlRuns)->Unit(benchmark::kMicrosecond);

// The line breaker alone, over the Latin paragraph already shaped: the part of the total that
// breaking, tabs, heights and alignment take.
void BM_LatinBreakLines(benchmark::State& state)
{
    const std::string text =
        repeat_to("The quick brown fox jumps over the lazy dog, and then it rests a while by the river. ", 700);
    const doc::Document document = doc::new_document();
    ParaLayoutEnv env;
    env.document = &document;
    env.width = 468;
    ParaLayout shaped = layout_paragraph(paragraph(text, false), env);
    LineBreakSettings settings;
    settings.width = 468;
    const HyphenMeasure no_hyphen = [](const ParaLayout&, std::uint32_t run) { return HyphenGlyph{run, 0, 0}; };
    for (auto _ : state) {
        break_lines(shaped, settings, 0, nullptr, no_hyphen);
        benchmark::DoNotOptimize(shaped.lines);
    }
}
BENCHMARK(BM_LatinBreakLines)->Unit(benchmark::kMicrosecond);

// What a laid-out paragraph keeps, in bytes: its per-character lists and its lines.
std::size_t kept_bytes(const ParaLayout& layout)
{
    std::size_t bytes = layout.clusters.capacity() * sizeof(Cluster) + layout.glyphs.capacity() * sizeof(PlacedGlyph) +
                        layout.lines.capacity() * sizeof(LayoutLine) + layout.levels.capacity() +
                        layout.keep_ranges.capacity() * sizeof(TextRange);
    for (const LayoutLine& line : layout.lines)
        bytes += line.positions.capacity() * sizeof(float) + line.visual.capacity() * sizeof(VisualBox);
    return bytes;
}

// A paragraph of words with no break character in it, as a text file of one long line gives it.
void long_paragraph(benchmark::State& state, std::string_view piece, bool rtl, bool hyphenate = false)
{
    const doc::Paragraph p = paragraph(repeat_to(piece, static_cast<std::size_t>(state.range(0))), rtl);
    doc::Document document = doc::new_document();
    document.settings.make_mut().autoHyphenation = hyphenate;
    ParaLayoutEnv env;
    env.document = &document;
    env.width = 468;
    std::size_t kept = 0;
    for (auto _ : state) {
        ParaLayout layout = layout_paragraph(p, env);
        kept = kept_bytes(layout);
        benchmark::DoNotOptimize(layout);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(p.text().size()));
    state.counters["kept_per_byte"] = static_cast<double>(kept) / static_cast<double>(p.text().size());
}

void BM_LongLatinParagraph(benchmark::State& state)
{
    long_paragraph(state, "The quick brown fox jumps over the lazy dog, and then it rests a while by the river. ", false);
}
BENCHMARK(BM_LongLatinParagraph)->Arg(64 << 10)->Arg(512 << 10)->Arg(5'500'000)->Unit(benchmark::kMillisecond);

// Arabic words with Latin words and numbers among them, justified right to left, with automatic
// hyphenation: every Latin word is looked up, and every Arabic one is a range no hyphen enters.
void BM_LongMixedParagraph(benchmark::State& state)
{
    long_paragraph(state,
                   "\xD8\xA7\xD9\x84\xD8\xAB\xD8\xB9\xD9\x84\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB3\xD8\xB1\xD9\x8A\xD8\xB9 "
                   "jumping 2024 \xD9\x84\xD8\xA7 overlooking the \xD8\xA7\xD9\x84\xD9\x83\xD9\x84\xD8\xA8 12.5 ",
                   true, true);
}
BENCHMARK(BM_LongMixedParagraph)->Arg(64 << 10)->Arg(512 << 10)->Arg(5'500'000)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
