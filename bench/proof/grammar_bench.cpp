// The English grammar pass: the mechanical checks and the checker's fourteen rules over a whole
// document, and over the one paragraph a keystroke re-checks. No engine is involved, so the figures
// hold from the first pass on; they sit beside the spelling pass's budget of 300 ms a document
// and 2 ms a paragraph.

#include "proof/rules/english_grammar.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace calvera;

// Sentences as a report's paragraphs hold them, one in about eight with an error the rules find.
constexpr const char* kSentences[] = {
    "The report describes how our team measured river levels during the spring.",
    "Weather stations along the valley sent hourly readings to the office.",
    "Each morning the readings were checked against manual samples.",
    "The results show a steady rise after heavy rain, but little change otherwise.",
    "We compared them with records from earlier years and found an upward trend.",
    "Their going to publish the figures next month.",
    "It was a hour before the last station reported.",
    "Nobody could of predicted the flood in the lower valley.",
    "The new gauges are more accurate then the old ones.",
    "I don't have no doubt that the trend will continue.",
    "He have sent the data to the regional office.",
    "Every sample was stored in a sealed container at a fixed temperature.",
    "The engineers replaced two sensors that had failed in the winter.",
    "A second survey is planned for the autumn, when the water is low.",
    "The figures in the appendix list every reading by station and hour.",
    "Questions about the method can be sent to the project office.",
};
constexpr std::size_t kSentencesPerParagraph = 6;
// About 500 words a page, some 13 words a sentence.
constexpr std::size_t kParagraphs = 50 * 500 / (13 * kSentencesPerParagraph);

const std::vector<std::string>& document()
{
    static const std::vector<std::string> paragraphs = [] {
        std::vector<std::string> out;
        std::uint64_t state = 0x2545F4914F6CDD1DULL;
        for (std::size_t p = 0; p < kParagraphs; ++p) {
            std::string text;
            for (std::size_t s = 0; s < kSentencesPerParagraph; ++s) {
                state = state * 6364136223846793005ULL + 1442695040888963407ULL;
                if (!text.empty())
                    text += ' ';
                text += kSentences[(state >> 33) % std::size(kSentences)];
            }
            out.push_back(std::move(text));
        }
        return out;
    }();
    return paragraphs;
}

void BM_GrammarPassFiftyPages(benchmark::State& state)
{
    std::size_t findings = 0;
    for (auto _ : state) {
        findings = 0;
        for (const std::string& p : document())
            findings += proof::english_grammar_findings(p).size();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["paragraphs"] = static_cast<double>(document().size());
    state.counters["findings"] = static_cast<double>(findings);
}

void BM_GrammarKeystrokeParagraph(benchmark::State& state)
{
    std::size_t i = 0;
    for (auto _ : state) {
        auto findings = proof::english_grammar_findings(document()[i++ % document().size()]);
        benchmark::DoNotOptimize(findings);
    }
}

BENCHMARK(BM_GrammarPassFiftyPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrammarKeystrokeParagraph)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
