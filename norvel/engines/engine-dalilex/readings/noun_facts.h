#pragma once

#include "engines/engine-dalilex/dataset/data_tables.h"
#include "engines/engine-dalilex/dataset/noun_shape.h"
#include "engines/engine-dalilex/dataset/template_table.h"
#include "engines/engine-dalilex/readings/reading_cells.h"

#include "json/value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The facts of a noun reading: for each grammatical field the kind of evidence that settled it. A
// value only a weak source supports (the lexeme's ending class, a usual default) never stands in the
// reading; the field says "unknown" and the weak value is kept as a candidate, so that a caller who
// writes case endings can tell a known declension from a guessed one.
namespace calvera::dalilex::readings {

struct FactCandidate {
    json::Value value;
    std::string basis;
    friend bool operator==(const FactCandidate&, const FactCandidate&) = default;
};

struct ReadingFacts {
    std::optional<std::vector<std::string>> states_excluded;
    std::map<std::string, std::string> basis;
    std::map<std::string, FactCandidate> candidates;
};

// A strong basis ("stored", "form", "pattern", "cell_label") writes the value into the record and
// clears any candidate; a weak one ("ending", "default") only proposes a candidate for a field that
// is still "unknown" and has no basis.
void set_fact(ReadingFacts& facts, ReadingCells& record, std::string_view field, json::Value value, std::string_view basis);
// Turns every declension, diptote, plural kind, gender and number that nothing settled into
// "unknown" with the old value as a candidate.
void settle_facts(ReadingCells& record, ReadingFacts& facts);

struct NounFactsInputs {
    const dataset::TemplateTable& templates;
    const dataset::LexiconIndex& lexicon;
    // The plural rule drafts the engine holds for the row's root; none for an engine without them.
    const std::vector<dataset::PluralDraft>& plural_drafts;
    bool arabize_only = false;
};

// The facts of a reading whose part of speech is "noun" and which is not a name: from the derived
// templates of its cell for a noun derived from a verb, else from its lexeme row; then the triptote
// confirmation from the shape of the stem.
void build_noun_facts(const NounFactsInputs& inputs, const json::Value& row, ReadingCells& record, ReadingFacts& facts);

// The case step of a finished reading: the case kind a settled declension implies, case fields of an
// unsettled declension taken back as tentative, and the settled bases and tentative values published
// in the reading's extras. `enums` is the data set's enumerations document.
void settle_case_kind(const json::Value& enums, ReadingCells& record, const ReadingFacts& facts);
// The cases visible on the surface of a nominal reading, under its extras; other readings lose them.
void finish_reading_cells(ReadingCells& record);

// (declension, diptote) that one derived template gives.
[[nodiscard]] std::pair<std::string, std::string> template_row_declension(const dataset::TemplateRow& row);
// The gender one derived template gives its noun, with the basis, or none.
[[nodiscard]] std::optional<std::pair<json::Value, std::string>> template_row_gender(std::optional<std::int64_t> tense,
                                                                                    std::optional<std::int64_t> person,
                                                                                    const dataset::TemplateRow& row,
                                                                                    std::string_view number,
                                                                                    std::string_view bare_suffix);
[[nodiscard]] bool ends_with_tanween_alif(std::string_view text);

}
