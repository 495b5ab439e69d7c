// One paragraph from the model to its lines: a 700-byte Latin paragraph at 468 pt (a Letter page's
// text width) should take at most 150 microseconds, a justified Arabic one at most 250.

#include "doc/construct.h"
#include "layout/para/line_breaker.h"
#include "layout/para/paragraph_layout.h"

#include <benchmark/benchmark.h>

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

doc::Paragraph paragraph(std::string_view text, bool rtl)
{
    doc::Paragraph p = doc::paragraph_from_text(text, text_props());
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

void BM_ArabicJustifiedParagraph(benchmark::State& state)
{
    // "The quick brown fox jumps over the lazy dog" in Arabic words, repeated.
    const std::string text =
        repeat_to("\xD8\xA7\xD9\x84\xD8\xAB\xD8\xB9\xD9\x84\xD8\xA8 \xD8\xA7\xD9\x84\xD8\xB3\xD8\xB1\xD9\x8A\xD8\xB9 "
                  "\xD9\x8A\xD9\x82\xD9\x81\xD8\xB2 \xD9\x81\xD9\x88\xD9\x82 \xD8\xA7\xD9\x84\xD9\x83\xD9\x84\xD8\xA8 "
                  "\xD8\xA7\xD9\x84\xD9\x83\xD8\xB3\xD9\x88\xD9\x84\xD8\x8C ",
                  700);
    run(state, paragraph(text, true));
}
BENCHMARK(BM_ArabicJustifiedParagraph)->Unit(benchmark::kMicrosecond);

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

}
}

BENCHMARK_MAIN();
