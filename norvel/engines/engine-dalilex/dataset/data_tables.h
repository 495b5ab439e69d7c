#pragma once

#include "engines/dalilex-core/api/dictionary_error.h"
#include "engines/engine-dalilex/dataset/data_set.h"

#include "json/value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// The tables of the readings data set and of the nouns database that every query reads, loaded once
// per data folder or database and process and shared read-only.
namespace calvera::dalilex::dataset {

struct AffixSegment {
    std::string text;
    std::vector<std::size_t> rows;  // positions in the affix-slot table, in table order
};

using AffixSegmentations = std::vector<std::vector<AffixSegment>>;

// The segmentations of the affix texts met so far, by side, host kind and bare text. Readings
// carry a few dozen distinct affixes, and segmenting one searches every row of the affix-slot table,
// so each is segmented once for the data set rather than once for every reading that carries it.
struct SegmentationMemo {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const AffixSegmentations>, std::less<>> entries;
};

struct ReadingsDataSet {
    std::vector<TableRow> affix_slots;
    std::map<std::string, std::size_t> affix_slot_index;  // id → position in affix_slots; the last of a repeated id
    json::Value enums;
    std::map<std::pair<std::string, std::int64_t>, std::string> arabize_ids;  // (kind, id) → label
    std::map<std::string, TableRow> pronouns;                                // id → row; the last of a repeated id
    // Filled as queries segment affixes; what it holds follows from the tables above alone.
    std::shared_ptr<SegmentationMemo> segmentations = std::make_shared<SegmentationMemo>();
};

using LexiconKey = std::tuple<std::string, std::string, std::string>;  // (lemma, root, pattern id)

struct LexiconIndex {
    std::map<std::string, std::string> pattern_tanween;  // pattern id → takes_tanween
    std::optional<std::map<LexiconKey, std::string>> origins;
};

// A signed decimal whole number of 64 bits between optional white space: an optional sign, then
// digits only; anything else, or an overflow, is none.
[[nodiscard]] std::optional<std::int64_t> parse_whole_number(std::string_view text);

[[nodiscard]] Result<std::shared_ptr<const ReadingsDataSet>> readings_data_set_for(const std::string& folder);
// Never fails: a database that is missing or cannot be read gives an empty index, cached as such.
[[nodiscard]] std::shared_ptr<const LexiconIndex> lexicon_index_for(const std::optional<std::string>& nouns_db,
                                                                   const std::vector<std::string>& sources);

}
