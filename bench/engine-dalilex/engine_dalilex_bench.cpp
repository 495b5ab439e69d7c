// The dictionary engine over the sound Form I verbs of the seed list: loading the engine (the
// issue's target for opening: 150 ms), and per word the template analysis and the ranked readings
// with the analysis cache cold and warm (target for a readings query: a median of 50 µs).
#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/templates.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace calvera::dalilex;
using namespace calvera::dalilex::engine;

std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

// The vowel code of the mark after the n-th letter of a vocalised word.
char vowel_after_letter(const std::string& word, std::size_t letter)
{
    std::size_t seen = 0;
    const std::u32string chars = text::to_chars(word);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (text::is_arabic_mark(chars[i]))
            continue;
        if (seen++ == letter && i + 1 < chars.size()) {
            switch (chars[i + 1]) {
            case text::kFatha: return 'Q';
            case text::kDamma: return 'E';
            case text::kKasra: return 'A';
            default: return 0;
            }
        }
    }
    return 0;
}

struct Fixture {
    fs::path dir;
    std::string main_db;
    std::vector<std::string> words;
};

// Past he, she, I, you, we; present he, she, I, we; with و, ف, سـ and the object pronouns.
const Fixture& fixture()
{
    static const Fixture f = [] {
        Fixture fx;
        fx.dir = fs::temp_directory_path() / ("dalilex-bench-" + std::to_string(::getpid()));
        fs::create_directories(fx.dir);
        fx.main_db = (fx.dir / "verbs.db").string();
        std::ifstream in(DALILEX_VERB_FORMS);
        std::string line;
        std::getline(in, line);
        std::ostringstream sql;
        sql << "CREATE TABLE verbs (root TEXT, type_id INTEGER, present_id INTEGER, lemma_past TEXT, source TEXT);"
               "CREATE TABLE templates (id INTEGER, source TEXT, type_id INTEGER, present_id INTEGER, tense_id INTEGER,"
               " person_id INTEGER, template TEXT, template_bare TEXT);"
               "CREATE TABLE prefixes (chars TEXT, tense_id INTEGER, source TEXT);"
               "CREATE TABLE suffixes (chars TEXT, tense_id INTEGER, source TEXT);";
        std::set<std::pair<char, char>> classes;
        int id = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> cols;
            std::stringstream ss(line);
            std::string col;
            while (std::getline(ss, col, '\t'))
                cols.push_back(col);
            if (cols.size() < 5 || cols[1] != "I" || cols[2] != "sound")
                continue;
            const char past = vowel_after_letter(cols[3], 1);
            const char present = vowel_after_letter(cols[4], 2);
            if (!past || !present)
                continue;
            const int type = 1 + (past == 'Q' ? 0 : past == 'A' ? 1 : 2);
            const int present_id = present == 'E' ? 1 : present == 'Q' ? 2 : 3;
            sql << "INSERT INTO verbs VALUES (" << quote(cols[0]) << "," << type << "," << present_id << "," << quote(cols[3])
                << ",'arabize');";
            for (const std::string& w : {cols[3], cols[4], text::strip_diacritics(cols[3]), text::strip_diacritics(cols[4])})
                fx.words.push_back(w);
            if (!classes.emplace(past, present).second)
                continue;
            const std::string p(1, past), v(1, present);
            const std::pair<int, std::string> past_rows[] = {{1, "1Q2" + p + "3Q"}, {11, "1Q2" + p + "3QتX"}, {41, "1Q2" + p + "3XتE"},
                                                             {21, "1Q2" + p + "3XتQ"}, {42, "1Q2" + p + "3XنQا"}};
            const std::pair<int, std::string> present_rows[] = {{1, "يQ1X2" + v + "3E"}, {11, "تQ1X2" + v + "3E"},
                                                                {41, "أQ1X2" + v + "3E"}, {42, "نQ1X2" + v + "3E"}};
            for (const auto& [person, pattern] : past_rows)
                sql << "INSERT INTO templates VALUES (" << ++id << ",'arabize'," << type << "," << present_id << ",11," << person
                    << "," << quote(pattern) << "," << quote(text::template_bare_form(pattern)) << ");";
            for (const auto& [person, pattern] : present_rows)
                sql << "INSERT INTO templates VALUES (" << ++id << ",'arabize'," << type << "," << present_id << ",21," << person
                    << "," << quote(pattern) << "," << quote(text::template_bare_form(pattern)) << ");";
        }
        for (int tense : {11, 21}) {
            for (const char* prefix : {"", "و", "ف"})
                sql << "INSERT INTO prefixes VALUES (" << quote(prefix) << "," << tense << ",'arabize');";
            for (const char* suffix : {"", "ه", "ها", "هم"})
                sql << "INSERT INTO suffixes VALUES (" << quote(suffix) << "," << tense << ",'arabize');";
        }
        sql << "INSERT INTO prefixes VALUES ('س', 21, 'arabize');";
        sqlite3* db = nullptr;
        char* error = nullptr;
        if (sqlite3_open(fx.main_db.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "cannot build the bench database: %s\n", error ? error : "");
            std::exit(1);
        }
        sqlite3_close(db);
        // Words as they stand in text: with clitics, pronouns and words no verb explains.
        const std::vector<std::string> base = fx.words;
        for (const std::string& w : base) {
            const std::string bare = text::strip_diacritics(w);
            for (const char* pre : {"و", "ف"})
                fx.words.push_back(pre + bare);
            for (const char* suf : {"ه", "ها"})
                fx.words.push_back(bare + suf);
        }
        for (const char* other : {"الكتاب", "مدرسة", "في", "على", "الطالب", "جميل"})
            fx.words.emplace_back(other);
        return fx;
    }();
    return f;
}

EngineOptions options()
{
    EngineOptions o;
    o.main_db_path = fixture().main_db;
    o.sources = {"arabize"};
    return o;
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

// 10,000 words per run; the cache emptied before every word (cold) or left filled (warm).
template <bool kCold, bool kRanked>
void BM_Words(benchmark::State& state)
{
    auto engine = load_dictionary_engine(options());
    auto context = open_ranking_context(**engine);
    if (!engine || !context) {
        state.SkipWithError("cannot open the engine");
        return;
    }
    const auto& words = fixture().words;
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& word = words[i++ % words.size()];
        if constexpr (kCold) {
            state.PauseTiming();
            std::lock_guard lock((*engine)->analysis_cache.lock);
            (*engine)->analysis_cache.entries.clear();
            state.ResumeTiming();
        }
        if constexpr (kRanked) {
            auto ranked = rank_word_readings(*context, **engine, word, false);
            benchmark::DoNotOptimize(ranked);
        } else {
            auto readings = template_readings(**engine, word);
            benchmark::DoNotOptimize(readings);
        }
    }
}
BENCHMARK(BM_Words<true, false>)->Name("BM_TemplateReadings/cold")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<false, false>)->Name("BM_TemplateReadings/warm")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<true, true>)->Name("BM_RankedReadings/cold")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_Words<false, true>)->Name("BM_RankedReadings/warm")->Unit(benchmark::kMicrosecond)->Iterations(10000)->Repetitions(5)->ReportAggregatesOnly();

}

BENCHMARK_MAIN();
