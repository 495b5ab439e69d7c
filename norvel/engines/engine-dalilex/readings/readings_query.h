#pragma once

#include "engines/engine-dalilex/dataset/data_set.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/dalilex-core/api/dictionary_error.h"

#include "json/value.h"

#include <string>
#include <string_view>

// What one Arabic word can be, asked of the dictionary engine through the readings data set: the
// full "readings-v1" answer, and the cheap question of whether the engine knows the word at all.
namespace calvera::dalilex::readings {

// The members of the engine's options the data set reads.
[[nodiscard]] dataset::DictionaryEngineConfig engine_config(const engine::DictionaryEngine& engine);

// A leading byte order mark dropped, white space trimmed, marks in their normal order, no tatweel.
[[nodiscard]] std::string normalize_query_word(std::string_view word);

// The data set is opened (and refused when incomplete or stale) on every query; the answer holds the
// word as given, normalised and bare, the ranker's decision and the readings in rank order.
[[nodiscard]] Result<json::Value> query_readings(const engine::RankingContext& context, const engine::DictionaryEngine& engine,
                                                 const dataset::DictionaryEngineConfig& config, std::string_view word,
                                                 const dataset::ReadingsOptions& options);

// {candidate_only, known, via_variant} from the engine alone; the data set is not opened.
[[nodiscard]] Result<json::Value> query_word_knowledge(const engine::RankingContext& context, const engine::DictionaryEngine& engine,
                                                       std::string_view word, const dataset::ReadingsOptions& options);

}
