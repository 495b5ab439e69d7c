#pragma once

#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/spelling_variants.h"

#include "engines/dalilex/ranking/resources.h"
#include "engines/dalilex/ranking/tiers.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The ranking of everything the dictionary knows about a written word into tiered readings: the
// engine's readings gated by the evidence on them, then the closed-class readings; a word without
// any is retried with its spelling variants, rule by rule.
namespace calvera::dalilex::engine {

struct NasikhEntry {
    std::string id;
    std::string family;
    friend bool operator==(const NasikhEntry&, const NasikhEntry&) = default;
};

using NawasikhByRoot = std::map<std::pair<std::string, std::int64_t>, std::vector<NasikhEntry>>;

struct RankingContext {
    ranking::RankingResources resources;
    NawasikhByRoot nawasikh_by_root;
    // Absent when the main engine accepts exactly "arabize"; the main engine then stands in for it.
    std::unique_ptr<DictionaryEngine> arabize_engine;
};

[[nodiscard]] Result<RankingContext> open_ranking_context(const DictionaryEngine& engine);
[[nodiscard]] Result<RankingContext> build_ranking_context(const DictionaryEngine& engine, const std::string& data_folder);
// The verbs of "nawasikh_verbs" that the verb database holds, by (root, present_id); rows in table order.
[[nodiscard]] Result<NawasikhByRoot> load_nawasikh(const std::string& data_folder);
[[nodiscard]] bool root_has_arabize_verb(const DictionaryEngine& engine, std::string_view root);

// The reading as the cells of a ranked reading: every member under its JSON key, facts flattened.
[[nodiscard]] json::Value engine_reading_to_json(const EngineReading& reading);

struct RankQueryOptions {
    std::optional<std::string> names_path;
    bool names_disabled = false;
    bool variants = false;
    bool analysis_flag = false;
};

[[nodiscard]] Result<std::vector<ranking::RankedReading>> rank_word_readings(const RankingContext& context,
                                                                             const DictionaryEngine& engine,
                                                                             std::string_view word, bool analysis_flag,
                                                                             const std::optional<std::string>& names_source = {});
[[nodiscard]] Result<std::vector<ranking::RankedReading>> rank_readings_with_variants(const RankingContext& context,
                                                                                      const DictionaryEngine& engine,
                                                                                      std::string_view word,
                                                                                      const RankQueryOptions& options);

struct WordKnowledge {
    bool known = false;
    bool known_via_variant = false;
    bool candidate_only = false;
    friend bool operator==(const WordKnowledge&, const WordKnowledge&) = default;
};

// Known and candidate-only from the engine alone: its readings of the word, and whether every one
// of them is a template candidate.
[[nodiscard]] WordKnowledge quick_word_knowledge(const DictionaryEngine& engine, std::string_view word);
[[nodiscard]] Result<WordKnowledge> word_knowledge(const RankingContext& context, const DictionaryEngine& engine,
                                                   std::string_view word, const std::optional<std::string>& names_path,
                                                   const RankQueryOptions& options);
[[nodiscard]] Result<WordKnowledge> word_knowledge_with_variants(const RankingContext& context, const DictionaryEngine& engine,
                                                                 std::string_view word, const RankQueryOptions& options);

}
