// The noun data set: loading it once (target: 50 ms), and the noun readings of a word of running
// text (target: a median of 20 µs) over 10,000 words made from the seed nouns.
#include "engines/dalilex-core/nouns/declension.h"
#include "engines/dalilex-core/nouns/loader.h"
#include "engines/dalilex-core/nouns/noun_readings_entry.h"
#include "engines/dalilex-core/text/arabic_text.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::nouns;

EngineLoadOptions seed_options()
{
    EngineLoadOptions o;
    o.main_db = std::string(DALILEX_SEED_DIR) + "/db/dalilex.db";
    o.nouns_db = std::string(DALILEX_SEED_DIR) + "/db/nouns.db";
    o.sources = {"core", "rule-draft"};
    return o;
}

std::unique_ptr<NounDataSet> load_seed()
{
    const auto o = seed_options();
    auto data = load_noun_data_set(o.nouns_db, o, {});
    if (!data) {
        std::fprintf(stderr, "%s\n", data.error().message().c_str());
        std::abort();
    }
    return std::move(*data);
}

// Text as it is typed: case forms of the seed nouns, some with proclitics, some without their
// marks, and one word in eight that no noun spells.
std::vector<std::string> generated_words(const NounDataSet& data, std::size_t count)
{
    std::mt19937 random(20261227);
    static const char* kPrefixes[] = {"", "", "", "و", "ب", "ال", "وال", "بال", "لل", "ف"};
    static const char* kOthers[] = {"إِلَى", "مِنْ", "كَتَبَ", "يَذْهَبُ", "هَذَا", "الَّذِي", "قَالَ", "أَنَّ"};
    std::vector<std::string> words;
    while (words.size() < count) {
        if (random() % 8 == 0) {
            words.emplace_back(kOthers[random() % std::size(kOthers)]);
            continue;
        }
        const Row& entry = data.entries[random() % data.entries.size()];
        const auto forms = noun_case_forms(data, entry, random() % 2 ? "indef" : "def", "");
        if (forms.empty())
            continue;
        std::string word = kPrefixes[random() % std::size(kPrefixes)] + forms[random() % forms.size()].form;
        if (random() % 3 == 0)
            word = text::strip_diacritics(word);
        words.push_back(std::move(word));
    }
    return words;
}

void BM_LoadNounData(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(load_seed());
}
BENCHMARK(BM_LoadNounData)->Unit(benchmark::kMillisecond);

void BM_NounReadings(benchmark::State& state)
{
    const auto data = load_seed();
    const auto words = generated_words(*data, 10000);
    std::vector<double> micros(words.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(noun_readings(*data, words[i]));
            micros[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_NounReadings)->Unit(benchmark::kMillisecond);

// The table-driven analysis: every proclitic split, every lemma the rest may be, every declined form.
void BM_TableAnalysis(benchmark::State& state)
{
    const auto data = load_seed();
    const auto words = generated_words(*data, 10000);
    std::vector<double> micros(words.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(analyze_noun_by_table(*data, words[i]));
            micros[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_TableAnalysis)->Unit(benchmark::kMillisecond);

// The full noun readings entry (table analysis through the stem lookup with its variants, fills,
// rule drafts and broken plurals, then the rule-draft families): a first pass over the words with
// the memo caches empty, and a second pass with them filled.
void BM_NounReadingsEntry(benchmark::State& state)
{
    const bool warm = state.range(0) != 0;
    std::vector<double> micros;
    for (auto _ : state) {
        state.PauseTiming();
        const auto data = load_seed();
        const auto words = generated_words(*data, 10000);
        micros.assign(words.size(), 0.0);
        if (warm) {
            for (const auto& w : words)
                benchmark::DoNotOptimize(noun_readings_of_word(*data, w, {}));
        }
        state.ResumeTiming();
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(noun_readings_of_word(*data, words[i], {}));
            micros[i] = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        }
    }
    std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(micros.size() / 2), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_NounReadingsEntry)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NormalizeInputWord(benchmark::State& state)
{
    const std::string word = "\xEF\xBB\xBF وَبِالْمَدْرَسَةِ ";
    for (auto _ : state)
        benchmark::DoNotOptimize(text::normalize_input_word(word));
}
BENCHMARK(BM_NormalizeInputWord);

}

BENCHMARK_MAIN();
