// The grammar check of a 300-word Arabic paragraph, cut into sentences and checked one by one as
// the interface does; the target is 30 ms for the whole paragraph.
#include "engines/engine-orq/grammar/check.h"
#include "engines/engine-orq/grammar/engine.h"
#include "engines/engine-orq/grammar/sentences.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace calvera::orq::grammar;

// The engine is loaded once, on the first call, and a failed load prints its error and aborts.
// Both benchmarks call this before their loops, which keeps loading out of the measured time.
const GrammarEngine& engine()
{
    static const GrammarEngine e = [] {
        auto loaded = load_grammar_engine(ORQ_SEED_PACK, ORQ_GRAMMAR_RESOURCES);
        if (!loaded) {
            std::fprintf(stderr, "grammar engine: %s\n", loaded.error().c_str());
            std::abort();
        }
        return std::move(*loaded);
    }();
    return e;
}

// Sentences of three to five words, correct and with errors, repeated to 300 words.
std::string paragraph()
{
    const char* sentences[] = {
        "كَتَبَ الطَّالِبُ الدَّرْسَ.",          "جَلَسَ الْوَلَدُ فِي الْحَدِيقَةُ.", "إِنَّ الطَّالِبَ مُجْتَهِدٌ.",
        "كَانَ الْجَوُّ جَمِيلٌ.",               "قَرَأْتُ خَمْسَ كُتُبٍ.",            "خَرَجَ الْوَلَدُ مِنَ الْبَيْتِ.",
        "شَرِبَ الْبِنْتُ الْمَاءَ.",            "الطَّالِبُ فِي الْمَدْرَسَةِ الْجَدِيدَةِ.", "هَذَا الْكِتَابُ جَدِيدٌ.",
        "قَرَأَ الطَّالِبُ كِتَابَ الْمُعَلِّمِ.",
    };
    std::string out;
    std::size_t words = 0;
    // The word count ends the loop, and it is tested only between sentences, so the text always
    // closes on a whole sentence and may run slightly past 300. Counting words between spaces, one
    // round of ten sentences has 34: eight rounds give 272, and the ninth round stops after its
    // ninth sentence, at 302.
    for (std::size_t i = 0; words < 300; ++i) {
        const std::string s = sentences[i % std::size(sentences)];
        // Full stops come back as tokens of their own and are left out of the count; each
        // comparison adds 1 or 0.
        for (const auto& t : grammar_tokens(s))
            words += t.text != ".";
        out += s + " ";
    }
    return out;
}

void BM_CheckParagraph(benchmark::State& state)
{
    const GrammarEngine& e = engine();
    const std::string text = paragraph();
    for (auto _ : state) {
        std::size_t findings = 0;
        // Splitting is part of the measured time. A span holds start and end offsets into the
        // text, so its length is end minus start, and each sentence is passed as a view without
        // copying the paragraph.
        for (const auto& span : split_sentences(text))
            findings += evaluate_rules(e, std::string_view(text).substr(span.start, span.end - span.start)).findings.size();
        benchmark::DoNotOptimize(findings);
    }
}
BENCHMARK(BM_CheckParagraph)->Unit(benchmark::kMillisecond);

void BM_AnalyseParagraphWords(benchmark::State& state)
{
    const GrammarEngine& e = engine();
    const std::string text = paragraph();
    for (auto _ : state) {
        std::size_t words = 0;
        // The same spans as in BM_CheckParagraph go through check_arabic_grammar instead, and the
        // sizes of its results are summed, so the two times can be compared directly.
        for (const auto& span : split_sentences(text))
            words += check_arabic_grammar(e, std::string_view(text).substr(span.start, span.end - span.start)).size();
        benchmark::DoNotOptimize(words);
    }
}
BENCHMARK(BM_AnalyseParagraphWords)->Unit(benchmark::kMillisecond);

}

BENCHMARK_MAIN();
