#pragma once

#include "engines/engine-dalilex/dataset/data_tables.h"
#include "engines/engine-dalilex/dataset/template_table.h"
#include "engines/engine-dalilex/readings/noun_facts.h"
#include "engines/engine-dalilex/readings/reading_cells.h"

#include "json/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One ranked candidate of the dictionary engine turned into one reading of the readings answer: a
// JSON object of exactly the 37 reading keys, with its identity, part of speech, grammatical fields,
// affix pieces and provenance; whatever the row does not settle stays "unknown" or "n/a".
namespace calvera::dalilex::readings {

struct ReadingCandidate {
    std::uint64_t tier_number = 5;  // 1 held_closed … 4 generated, 5 any other tier
    std::uint64_t order = 0;
    std::string table;              // "proper_name" for proper names
    std::string tier;
    std::optional<std::string> variant_rule;
    std::optional<std::string> variant;
    std::optional<std::string> pos_fine;
    json::Value cells;
};

struct BuiltReading {
    ReadingFacts facts;
    // The candidate's cells, which outlive the readings built from them.
    const json::Value* row = nullptr;
    ReadingCells record;
};
// `templates` are the derived-forms database's, for the facts of nouns derived from verbs;
// `arabize_only` is whether every source of the query is "arabize".
[[nodiscard]] BuiltReading build_reading_record(const dataset::ReadingsDataSet& data, const dataset::LexiconIndex& lexicon,
                                                const dataset::TemplateTable& templates, const ReadingCandidate& candidate,
                                                bool arabize_only);
// The same with the candidate's cells kept elsewhere (its own `cells` are not read); `cells` must
// outlive the reading built, which points at them.
[[nodiscard]] BuiltReading build_reading_record(const dataset::ReadingsDataSet& data, const dataset::LexiconIndex& lexicon,
                                                const dataset::TemplateTable& templates, const ReadingCandidate& candidate,
                                                const json::Value& cells, bool arabize_only);
// Numbers the readings from 0, publishes the excluded states a reading of unknown state has, and runs
// the case step and the surface cases on each.
[[nodiscard]] std::vector<json::Value> finish_readings(const dataset::ReadingsDataSet& data, std::vector<BuiltReading> built);

}
