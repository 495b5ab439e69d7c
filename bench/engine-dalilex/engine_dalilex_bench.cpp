// The dictionary engine over the seed verb database: loading the engine and opening the seed
// delivery through the adapter (the target for opening: 150 ms), and per word the template
// analysis, the ranked readings and the full readings query (the data set opened on every query)
// with the analysis cache cold and warm (target for a readings query: a median of 50 µs).
#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"
#include "engines/engine-dalilex/adapter/dictionary_adapter.h"
#include "engines/engine-dalilex/readings/readings_query.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include "base/sha256.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;

// The seed engine as the dictionary opens it: its verbs and the nouns its derived templates make.
EngineOptions options()
{
    EngineOptions o;
    o.main_db_path = DALILEX_SEED_VERBS;
    o.derived_db_path = DALILEX_SEED_DERIVED;
    o.sources = {"arabize"};
    return o;
}

struct Fixture {
    std::vector<std::string> words;
};

// Every word the seed's templates build from its verbs (verb forms and derived nouns), bare and
// vocalised, with و before them, and some words no template explains: 10,000 words are drawn from
// these in turn.
const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture fx;
        auto engine = load_dictionary_engine(options());
        if (!engine) {
            std::fprintf(stderr, "cannot open the seed verbs: %s\n", engine.error().message().c_str());
            std::exit(1);
        }
        for (const CompiledTemplate& t : (*engine)->templates) {
            const auto verbs = (*engine)->verbs_by_type.find(
                {json_field_i64(t.attributes, "type_id"), json_field_i64(t.attributes, "present_id")});
            if (verbs == (*engine)->verbs_by_type.end())
                continue;
            for (std::size_t vi : verbs->second) {
                const std::string root(json_field_str((*engine)->verbs[vi], "root"));
                const std::string word = text::apply_root_to_template(t.pattern, text::to_chars(root));
                fx.words.push_back(word);
                fx.words.push_back(text::strip_diacritics(word));
                fx.words.push_back("و" + text::strip_diacritics(word));
            }
        }
        for (const char* other : {"الكتاب", "مدرسة", "في", "على", "الطالب", "جميل", "إلى", "هذا"})
            fx.words.emplace_back(other);
        return fx;
    }();
    return f;
}

// The engine and its ranking context, opened once for every run that queries words and checked
// before any run uses them; none (the run skipped with the reason) when either cannot be opened.
// Each run starts with the engine's caches empty, as on a fresh opening.
struct Opened {
    std::unique_ptr<DictionaryEngine> engine;
    RankingContext context;
    dataset::DictionaryEngineConfig config;
};

const Opened* open_seed(benchmark::State& state)
{
    static const Result<Opened> opened = []() -> Result<Opened> {
        auto engine = load_dictionary_engine(options());
        if (!engine)
            return tl::make_unexpected(engine.error());
        auto context = open_ranking_context(**engine);
        if (!context)
            return tl::make_unexpected(context.error());
        dataset::DictionaryEngineConfig config = readings::engine_config(**engine);
        return Opened{std::move(*engine), std::move(*context), std::move(config)};
    }();
    if (!opened) {
        state.SkipWithError(("cannot open the engine: " + opened.error().message()).c_str());
        return nullptr;
    }
    const auto empty = [](const auto& cache) {
        std::lock_guard lock(cache.lock);
        cache.entries.clear();
    };
    empty(opened->engine->analysis_cache);
    empty(opened->engine->reading_cache);
    return &*opened;
}

void BM_LoadEngine(benchmark::State& state)
{
    for (auto _ : state) {
        auto engine = load_dictionary_engine(options());
        if (!engine)
            state.SkipWithError(engine.error().message().c_str());
        benchmark::DoNotOptimize(engine);
    }
}
BENCHMARK(BM_LoadEngine)->Unit(benchmark::kMillisecond)->Iterations(50);

// 10,000 words per run; the cache emptied before every word (cold) or left as it is (warm). The
// seed gives more distinct words than the 1024 the cache holds, so "warm" over all of them keeps
// emptying it; "warm1000" repeats the first thousand words, which then stay cached.
template <bool kCold, bool kRanked, std::size_t kDistinct = 0>
void BM_Words(benchmark::State& state)
{
    const Opened* opened = open_seed(state);
    if (!opened)
        return;
    DictionaryEngine& engine = *opened->engine;
    const auto& words = fixture().words;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t n = kDistinct ? std::min(kDistinct, words.size()) : words.size();
        const std::string& word = words[i++ % n];
        if constexpr (kCold) {
            state.PauseTiming();
            std::lock_guard lock(engine.analysis_cache.lock);
            engine.analysis_cache.entries.clear();
            state.ResumeTiming();
        }
        if constexpr (kRanked) {
            auto ranked = rank_word_readings(opened->context, engine, word, false);
            benchmark::DoNotOptimize(ranked);
        } else {
            auto readings = template_readings(engine, word);
            benchmark::DoNotOptimize(readings);
        }
    }
}
BENCHMARK(BM_Words<true, false>)->Name("BM_TemplateReadings/cold")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<false, false>)->Name("BM_TemplateReadings/warm")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<false, false, 1000>)->Name("BM_TemplateReadings/warm1000")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<true, true>)->Name("BM_RankedReadings/cold")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<false, true>)->Name("BM_RankedReadings/warm")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<false, true, 1000>)->Name("BM_RankedReadings/warm1000")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();

// The seed delivery opened as the editor opens it: layout walk, noun database digest, engine,
// ranker and the data set's manifest.
void BM_OpenAdapter(benchmark::State& state)
{
    const std::string db = std::filesystem::path(DALILEX_SEED_VERBS).parent_path().string();
    auto first = adapter::open_dalilex_engine(db, "");
    std::string hash;
    if (!first && first.error().kind() == adapter::AdapterError::Kind::Fingerprint) {
        // The refusal names the fingerprint found; the bench opens with it.
        const std::string text = first.error().text();
        hash = text.substr(std::string("dictionary data fingerprint ").size(), 64);
    }
    for (auto _ : state) {
        auto engine = adapter::open_dalilex_engine(db, hash);
        if (!engine)
            state.SkipWithError(engine.error().text().c_str());
        benchmark::DoNotOptimize(engine);
    }
}
BENCHMARK(BM_OpenAdapter)->Unit(benchmark::kMillisecond)->Iterations(20);

template <bool kCold, std::size_t kDistinct = 0>
void BM_ReadingsQuery(benchmark::State& state)
{
    const Opened* opened = open_seed(state);
    if (!opened)
        return;
    DictionaryEngine& engine = *opened->engine;
    const auto& words = fixture().words;
    std::size_t i = 0;
    const std::size_t n = kDistinct ? std::min(kDistinct, words.size()) : words.size();
    for (auto _ : state) {
        const std::string& word = words[i++ % n];
        if constexpr (kCold) {
            state.PauseTiming();
            std::lock_guard lock(engine.analysis_cache.lock);
            engine.analysis_cache.entries.clear();
            state.ResumeTiming();
        }
        auto answer = readings::query_readings(opened->context, engine, opened->config, word, {.skip_names = true});
        if (!answer)
            state.SkipWithError(answer.error().message().c_str());
        benchmark::DoNotOptimize(answer);
    }
}

// The target is a median per word, so each of 10,000 words is timed on its own and the median and
// the 90th percentile of those times are reported beside the mean that the runs above give.
template <bool kCold, std::size_t kDistinct = 0>
void BM_ReadingsQueryPerWord(benchmark::State& state)
{
    const Opened* opened = open_seed(state);
    if (!opened)
        return;
    DictionaryEngine& engine = *opened->engine;
    const auto& words = fixture().words;
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        times.clear();
        const std::size_t n = kDistinct ? std::min(kDistinct, words.size()) : words.size();
        for (std::size_t i = 0; i < 10000; ++i) {
            const std::string& word = words[i % n];
            if constexpr (kCold) {
                std::lock_guard lock(engine.analysis_cache.lock);
                engine.analysis_cache.entries.clear();
            }
            const auto start = std::chrono::steady_clock::now();
            auto answer = readings::query_readings(opened->context, engine, opened->config, word, {.skip_names = true});
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(answer);
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = times[times.size() / 2];
    state.counters["p90_us"] = times[times.size() * 9 / 10];
}

// Not a timing: the digest of every benchmark word's full answer, one compact JSON a line, shown as
// the run's label, so that a change made for speed can be checked to leave every answer as it was.
void BM_AnswersDigest(benchmark::State& state)
{
    const Opened* opened = open_seed(state);
    if (!opened)
        return;
    std::string all;
    for (auto _ : state) {
        all.clear();
        for (const std::string& word : fixture().words) {
            auto answer = readings::query_readings(opened->context, *opened->engine, opened->config, word, {.skip_names = true});
            all += answer ? answer->to_compact() : "error: " + answer.error().message();
            all += '\n';
        }
    }
    state.SetLabel(std::to_string(fixture().words.size()) + " words "
                   + calvera::base::sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(all.data()), all.size())));
}
BENCHMARK(BM_AnswersDigest)->Iterations(1);

BENCHMARK(BM_ReadingsQuery<true>)->Name("BM_ReadingsQuery/cold")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ReadingsQuery<false>)->Name("BM_ReadingsQuery/warm")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ReadingsQuery<false, 1000>)->Name("BM_ReadingsQuery/warm1000")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
// One short run of each, for counting instructions under callgrind, where the runs above take long.
BENCHMARK(BM_ReadingsQuery<true>)->Name("BM_ReadingsQuery/cold2000")->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ReadingsQuery<false, 1000>)->Name("BM_ReadingsQuery/warm2000")->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK(BM_ReadingsQueryPerWord<true>)->Name("BM_ReadingsQueryPerWord/cold")->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReadingsQueryPerWord<false>)->Name("BM_ReadingsQueryPerWord/warm")->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ReadingsQueryPerWord<false, 1000>)->Name("BM_ReadingsQueryPerWord/warm1000")->Iterations(1)->Repetitions(3);

}

BENCHMARK_MAIN();
