// A hundred pages of justified English text laid out paragraph by paragraph, with automatic
// hyphenation on and off: hyphenating should cost at most 1.3 times the time without it.

#include "doc/construct.h"
#include "layout/para/paragraph_layout.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace calvera::layout {
namespace {

// Builds the paragraphs once, then times passes that lay out each one on its own, with no page
// layout around them. Both benchmarks go through run() with the same text and width and differ in
// one document setting, so their times can be divided directly. Many of the words are long, so a
// line end can often fall inside one.
constexpr const char* kWords[] = {
    "the",         "committee",    "considered",   "international", "organizations", "responsible",
    "for",         "environmental", "administration", "and",        "recommended",   "comprehensive",
    "documentation", "of",         "unconventional", "methodologies", "particularly", "where",
    "collaboration", "between",    "universities", "determines",    "characteristics", "experimental",
    "infrastructure", "nevertheless", "considerable", "uncertainty", "surrounds",     "implementation",
};
constexpr std::size_t kWordsPerParagraph = 80;
// 100 * 500 / 80 gives 625 paragraphs; the products come first, so the integer division loses
// nothing.
constexpr std::size_t kParagraphs = 100 * 500 / kWordsPerParagraph;  // about 500 words a page

std::vector<doc::Paragraph> document_paragraphs()
{
    doc::CharProps props;
    props.font = doc::OptStr("Liberation Serif");
    props.size = 11;
    std::vector<doc::Paragraph> out;
    std::size_t w = 0;
    for (std::size_t p = 0; p < kParagraphs; ++p) {
        std::string text;
        for (std::size_t i = 0; i < kWordsPerParagraph; ++i) {
            if (!text.empty())
                text += ' ';
            // The step 7 shares no factor with the 30 words, so all of them come up (0, 7, 14, 21,
            // 28, 5, ...) before one repeats. w runs on across paragraphs: the second starts at
            // 560 % 30 = 20, "universities".
            text += kWords[(w++ * 7) % std::size(kWords)];
        }
        doc::Paragraph para = doc::paragraph_from_text(text, props);
        auto edit = para.edit();
        edit.mark() = props;
        edit.props().align = doc::ParaAlign::Justify;
        out.push_back(std::move(para));
    }
    return out;
}

void run(benchmark::State& state, bool hyphenate)
{
    const std::vector<doc::Paragraph> paragraphs = document_paragraphs();
    // The paragraphs never enter this document's body; it is there for its settings, and must
    // outlive env, which keeps a pointer to it.
    doc::Document document = doc::new_document();
    document.settings.make_mut().autoHyphenation = hyphenate;
    ParaLayoutEnv env;
    env.document = &document;
    env.width = 468;
    std::size_t lines = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counter shows the lines of one pass whatever the number of
        // iterations.
        lines = 0;
        for (const auto& p : paragraphs)
            lines += layout_paragraph(p, env).lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_HundredPagesHyphenationOff(benchmark::State& state) { run(state, false); }
void BM_HundredPagesHyphenationOn(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_HundredPagesHyphenationOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredPagesHyphenationOn)->Unit(benchmark::kMillisecond);

}
}

BENCHMARK_MAIN();
