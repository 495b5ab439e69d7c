#pragma once

#include "engines/engine-dalilex/dataset/data_tables.h"
#include "engines/engine-dalilex/engine/dictionary_engine.h"
#include "engines/engine-dalilex/engine/ranking.h"
#include "engines/engine-dalilex/readings/reading_record.h"

#include "json/value.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The case forms of a noun reading: for each state its lexeme shows in the answer, the word as it
// was written (the same clitics and suffix) with the ending of each case, from the engine's noun
// inflection, else from attested analyses of the same lexeme; the states the answer shows no
// reading in, and whether the word shows its case at all.
namespace calvera::dalilex::readings {

// The texts the forms are compared by.
[[nodiscard]] std::optional<std::string> canonical_state(std::string_view state);
[[nodiscard]] std::string bare_suffix(const json::Value& object);
[[nodiscard]] std::string vocalized_text(const json::Value& value);
// Marks of any script gone, tatweel dropped and alef wasla written as alef.
[[nodiscard]] std::string bare_letters(std::string_view text);
// The form without its case ending and, for a non-empty bare suffix, without the suffix's letters;
// a final shadda or sukun stays.
[[nodiscard]] std::string stem_without_ending(std::string_view text, std::string_view bare_suffix);
[[nodiscard]] std::string without_article(std::string_view text);
[[nodiscard]] std::string case_group_key(const ReadingCells& record, const json::Value& row);
[[nodiscard]] std::vector<std::string> map_piece_vocalized_forms(std::span<const json::Value> pieces, std::string_view bare_suffix);

// What a noun reading's clitics say about its cases.
struct PrefixAnalysis {
    std::optional<std::string> vocalized;  // the clitics as the word writes them; none when a piece is unknown
    bool prepositional = false;            // only the genitive follows
    bool has_article = false;
};
[[nodiscard]] std::optional<std::string> vocalized_prefix(const ReadingCells& record);
[[nodiscard]] PrefixAnalysis analyse_prefix(const ReadingCells& record, const json::Value& row, const dataset::ReadingsDataSet& data);
[[nodiscard]] bool affix_row_fits_form(const dataset::TableRow& row, std::string_view form);

// {"nom", "acc", "gen"} of the paradigm the written word belongs to, or "unknown" when none fits
// or the fitting ones disagree. `target` is the bare word without clitics and article, `written`
// the vocalised word without its clitics.
[[nodiscard]] json::Value select_case_forms(std::span<const json::Value> analyses, std::string_view target,
                                            std::span<const std::string_view> allowed, std::string_view written,
                                            std::string_view bare_suffix);
[[nodiscard]] json::Value attested_case_forms(std::span<const json::Value> cells, const json::Value& row, std::string_view state,
                                              std::span<const std::string_view> allowed);
[[nodiscard]] bool is_attested_sibling(const json::Value& cells, const json::Value& row, std::string_view state,
                                       std::string_view bare_suffix);
[[nodiscard]] bool is_usable_form(const json::Value& forms);
[[nodiscard]] json::Value rebuild_with_prefix(const json::Value& forms, const std::optional<std::string>& prefix, bool has_article);

// The noun grammar's forms of a lemma in one state ("def", "indef", "idafa" or "suffixed"), as
// analysis objects with their case endings located; none without a noun grammar.
struct NounFormRequest {
    std::string lemma;
    std::string number;
    std::string state;
    std::string bare_suffix;
};
[[nodiscard]] Result<std::vector<json::Value>> inflect_noun(const engine::DictionaryEngine& engine, const NounFormRequest& request);

struct CellsContext {
    const engine::RankingContext& ranking;
    const engine::DictionaryEngine& engine;
    const dataset::ReadingsDataSet& data;
    // The cells of the query's second ranking pass.
    std::span<const json::Value> second_pass_cells;
    std::string_view word;  // the query word, normalised
    // A word whose ranking without names the second-pass cells already are.
    std::optional<std::string> first_pass_word;
    // The ranker's cells of the words the cells step ranked, by word.
    std::vector<std::pair<std::string, std::vector<json::Value>>> ranked_words;
};

// Writes case_forms, states_excluded and case_kind of every noun and name reading, and the lexeme's
// forms in the extras of each noun; other readings are left as they are.
void build_reading_cells(CellsContext& context, std::vector<BuiltReading>& readings);

}
