// The i'rab analysis of a ten-page Arabic document, paragraph by paragraph as the view's worker
// makes it (target: 300 ms for the whole document, off the interface thread), and of one paragraph
// of twenty sentences (no target; for comparison).
#include "engine/cmd/view/irab_analysis.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace calvera::engine;

// Vowelled sentences of the kinds the grammar decides, and one it leaves open.
constexpr const char* kSentences[] = {
    "كَتَبَ الطَّالِبُ الدَّرْسَ.",
    "فَتَحَ الْوَلَدُ الْبَابَ.",
    "قَرَأَ الْمُعَلِّمُ الْكِتَابَ فِي الْبَيْتِ.",
    "جَلَسَ الطَّالِبُ.",
    "شَرِبَ الطِّفْلُ الْمَاءَ.",
    "كتب الطالب الدرس.",
};

const IrabGrammar& grammar()
{
    static const std::shared_ptr<const IrabGrammar> g = [] {
        auto opened = IrabGrammar::open(IRAB_SEED_PACK);
        if (!opened) {
            std::fprintf(stderr, "cannot open the grammar pack: %s\n", opened.error().c_str());
            std::exit(1);
        }
        return *opened;
    }();
    return *g;
}

std::string paragraph(std::size_t sentences, std::size_t first)
{
    std::string out;
    for (std::size_t i = 0; i < sentences; ++i) {
        if (i > 0)
            out += ' ';
        out += kSentences[(first + i) % std::size(kSentences)];
    }
    return out;
}

// Ten pages of about 330 words: 200 paragraphs of five sentences, some 3,300 words.
std::vector<std::string> ten_pages()
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 200; ++i)
        out.push_back(paragraph(5, i));
    return out;
}

void TenPageDocument(benchmark::State& state)
{
    const std::vector<std::string> document = ten_pages();
    (void)grammar();
    std::size_t words = 0;
    for (auto _ : state) {
        words = 0;
        for (const std::string& text : document) {
            const IrabAnalysis analysis = analyse_irab_paragraph(grammar(), text);
            words += analysis.rows.size();
            benchmark::DoNotOptimize(analysis);
        }
    }
    state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(TenPageDocument)->Unit(benchmark::kMillisecond);

void TwentySentenceParagraph(benchmark::State& state)
{
    const std::string text = paragraph(20, 0);
    (void)grammar();
    for (auto _ : state)
        benchmark::DoNotOptimize(analyse_irab_paragraph(grammar(), text));
}
BENCHMARK(TwentySentenceParagraph)->Unit(benchmark::kMillisecond);

void OpenGrammar(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(IrabGrammar::open(IRAB_SEED_PACK));
}
BENCHMARK(OpenGrammar)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
