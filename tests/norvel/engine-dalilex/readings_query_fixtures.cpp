/*
 * Loads the seed engine once and gives the query tests their way to it. The first call of seed()
 * opens the engine, then the ranking context from it, then takes the configuration from the
 * engine; query() runs on all three, and text() and piece_kinds() read its answers.
 */
#include "readings_query_fixtures.h"

#include "engines/engine-dalilex/readings/readings_query.h"

#include "test_paths.h"

#include <gtest/gtest.h>

namespace calvera::dalilex::readings_test {

// The trailing slash matters: file names are appended directly.
const std::string kSeedDb = std::string(CALVERA_BINARY_DIR) + "/data/arabic/engine/db/";
const std::string kSeedNames = std::string(CALVERA_SOURCE_DIR) + "/data/arabic/names/proper_names.tsv";

const Seed& seed()
{
    // A function-local static is initialized once, so a load failure is reported in the test that
    // called first.
    static const Seed s = [] {
        Seed out;
        engine::EngineOptions options;
        options.main_db_path = kSeedDb + "verbs.db";
        options.sources = {"arabize"};
        options.nouns_db_path = kSeedDb + "nouns.db";
        options.derived_db_path = kSeedDb + "derived.db";
        auto loaded = engine::load_dictionary_engine(options);
        EXPECT_TRUE(loaded) << (loaded ? "" : loaded.error().message());
        out.engine = std::move(*loaded);
        auto context = engine::open_ranking_context(*out.engine);
        EXPECT_TRUE(context) << (context ? "" : context.error().message());
        out.context = std::make_unique<engine::RankingContext>(std::move(*context));
        out.config = readings::engine_config(*out.engine);
        return out;
    }();
    return s;
}

json::Value query(std::string_view word, const dataset::ReadingsOptions& options)
{
    auto answer = readings::query_readings(*seed().context, *seed().engine, seed().config, word, options);
    EXPECT_TRUE(answer) << (answer ? "" : answer.error().message());
    return answer ? *answer : json::Value();
}

std::string text(const json::Value& v, std::string_view key)
{
    // A number 3 and a string "3" both read as 3; compare to_compact() where the type matters.
    const json::Value* m = v.get(key);
    return m && m->is_string() ? std::string(m->str()) : m ? m->to_compact() : std::string("(absent)");
}

std::vector<std::string> piece_kinds(const json::Value& reading)
{
    std::vector<std::string> out;
    for (const json::Value& p : *reading.get("pieces")->as_array())
        out.push_back(text(p, "kind"));
    return out;
}

}
