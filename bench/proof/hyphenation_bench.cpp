// One word's hyphenation points once the language's patterns are loaded: at most a microsecond a
// word, so that hyphenating every word of a paragraph stays small beside shaping it.

#include "proof/hyphen/hyphenator.h"

#include <benchmark/benchmark.h>

#include <string_view>

namespace {

using namespace calvera::proof::hyphen;

constexpr std::string_view kEnglish[] = {
    "hyphenation", "international", "organization", "responsibility", "environment", "government",
    "particular",  "understanding", "development",  "information",    "algorithm",   "documentation",
    "characteristics", "laboratories", "implementation", "comprehensive",
};
// "Möglichkeit" and "Straßenbahn" bring in letters that take two bytes in UTF-8.
constexpr std::string_view kGerman[] = {
    "Silbentrennung", "Rechtschreibung", "Entwicklung", "Wissenschaft", "Bundesregierung", "Geschwindigkeit",
    "Verantwortung",  "Möglichkeit",     "Straßenbahn", "Fernsehapparat",
};

// N comes from the array itself, so lists of different lengths share this body and the index wraps
// at the right place: after 16 English words, after 10 German ones. The patterns are asked for
// before the loop, and a language without them reports an error instead of a time.
template <std::size_t N>
void run(benchmark::State& state, HyphenLang lang, const std::string_view (&words)[N])
{
    if (!language_patterns(lang)) {
        state.SkipWithError("the hyphen-* pattern files are not installed");
        return;
    }
    const HyphenationOptions options;
    std::size_t i = 0;
    for (auto _ : state) {
        auto points = hyphenation_points(words[i++ % N], options, lang);
        benchmark::DoNotOptimize(points);
    }
    // Each iteration handles one word, so items per second means words per second; a microsecond a
    // word shows as one million.
    state.SetItemsProcessed(state.iterations());
}

void BM_HyphenateEnglishWord(benchmark::State& state) { run(state, HyphenLang::English, kEnglish); }
void BM_HyphenateGermanWord(benchmark::State& state) { run(state, HyphenLang::German, kGerman); }

BENCHMARK(BM_HyphenateEnglishWord);
BENCHMARK(BM_HyphenateGermanWord);

}

BENCHMARK_MAIN();
