#pragma once

#include "engines/engine-dalilex/dataset/data_set.h"
#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"

#include "engines/dalilex-core/api/dictionary_error.h"

#include "json/value.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The one door through which the editor reaches the Arabic dictionary: an engine opened from an
// installed dictionary folder only once its layout, its noun database and its data's fingerprint
// have been checked, and the word queries answered as typed records, every failure as one error
// with a fixed text.
namespace calvera::dalilex::adapter {

class AdapterError {
public:
    enum class Kind { EnvOverride, Layout, Engine, Fingerprint, Answer };

    static AdapterError env_override() { return {Kind::EnvOverride, {}, {}}; }
    static AdapterError layout(std::string text) { return {Kind::Layout, std::move(text), {}}; }
    static AdapterError engine(std::string text) { return {Kind::Engine, std::move(text), {}}; }
    static AdapterError fingerprint(std::string expected, std::string found) { return {Kind::Fingerprint, std::move(expected), std::move(found)}; }
    static AdapterError answer(std::string text) { return {Kind::Answer, std::move(text), {}}; }

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The display text, the same for every caller that shows or logs it.
    [[nodiscard]] std::string text() const;
    friend bool operator==(const AdapterError&, const AdapterError&) = default;

private:
    AdapterError(Kind kind, std::string first, std::string second)
        : m_kind(kind), m_first(std::move(first)), m_second(std::move(second)) {}
    Kind m_kind;
    std::string m_first;   // the text, or the expected fingerprint
    std::string m_second;  // the fingerprint found
};

template <typename T>
using AdapterResult = tl::expected<T, AdapterError>;

struct NotApplicable {
    friend bool operator==(const NotApplicable&, const NotApplicable&) = default;
};
struct UnknownValue {
    friend bool operator==(const UnknownValue&, const UnknownValue&) = default;
};
using FeatureValue = std::variant<UnknownValue, NotApplicable, std::string, std::vector<std::string>>;

struct BasedFeature {
    FeatureValue value;
    std::optional<std::string> basis;
    friend bool operator==(const BasedFeature&, const BasedFeature&) = default;
};

struct ReadingPiece {
    std::string kind;
    std::string text;
    std::optional<std::string> affix_id;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    friend bool operator==(const ReadingPiece&, const ReadingPiece&) = default;
};

struct DictionaryReading {
    std::uint64_t rank = 0;
    std::vector<ReadingPiece> pieces;
    std::string vocalized, stem, pos, pos_fine, rank_tier;
    std::optional<json::Object> case_forms;
    std::string reading_id, lexeme_id, origin_id, source;
    std::vector<std::string> sources;
    bool candidate = false;
    bool via_variant = false;
    FeatureValue lemma, root;
    BasedFeature state, gender, number, declension, case_kind;
    FeatureValue person, tense, mood, voice;
    friend bool operator==(const DictionaryReading&, const DictionaryReading&) = default;
};

struct WordKnowledge {
    bool known = false;
    bool via_variant = false;
    bool candidate_only = false;
    friend bool operator==(const WordKnowledge&, const WordKnowledge&) = default;
};

// The open dictionary: owned by its caller, never changed once opened.
struct DictionaryEngine {
    std::unique_ptr<engine::DictionaryEngine> engine;
    std::unique_ptr<engine::RankingContext> ranker;
    std::string data_hash;
    std::string manifest_hash;
    dataset::DictionaryEngineConfig config;
    dataset::ReadingsOptions options;
};

// `db_folder` is the "db" folder of a delivery (its parent holds "data"); `expected_data_hash` the
// readings data's fingerprint the caller was built for (letter case does not matter).
[[nodiscard]] AdapterResult<DictionaryEngine> open_dalilex_engine(const std::string& db_folder, std::string_view expected_data_hash);
// The dictionary opened on the first of `folders` whose data is exactly the pinned data set; folders
// that are missing, unreadable or hold other data are passed over without a word.
[[nodiscard]] std::optional<DictionaryEngine> first_pinned_dictionary(std::vector<std::string> folders, std::string_view pinned_data_hash);
// The digest a delivery's noun database must have.
[[nodiscard]] std::string_view approved_noun_database_sha256();

[[nodiscard]] AdapterResult<std::vector<DictionaryReading>> readings_json(const DictionaryEngine& engine, std::string_view word);
// Whether some reading of the word is held (any tier but "generated" and "candidate").
[[nodiscard]] AdapterResult<bool> readings_json_for_query(const DictionaryEngine& engine, std::string_view word);
[[nodiscard]] AdapterResult<WordKnowledge> word_knowledge_json(const DictionaryEngine& engine, std::string_view word);

// The typed readings of a readings answer; one bad reading fails the whole answer.
[[nodiscard]] AdapterResult<std::vector<DictionaryReading>> readings_from_answer(const json::Value& answer);
[[nodiscard]] AdapterResult<WordKnowledge> knowledge_from_answer(const json::Value& answer);
[[nodiscard]] FeatureValue feature_value(const json::Value* value);
[[nodiscard]] AdapterError readings_to_string(const DictionaryError& error);

}
