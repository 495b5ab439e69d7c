/*
 * Small tests and filters over database rows, used to match a row against a root, a lemma or a
 * source. They read fields through json_field_str and json_field_i64, so a missing field compares
 * as empty text or 0.
 */
#include "engines/dalilex-core/api/row_predicates.h"

#include "engines/dalilex-core/nouns/rule_forms.h"
#include "engines/dalilex-core/text/arabic_text.h"
#include "engines/dalilex-core/text/letter_clusters.h"

namespace calvera::dalilex {

bool row_is_draft(const Row& row) { return json_field_str(row, "_lexicon_evidence") == "lexicon-draft"; }

bool row_matches_root(const Row& row, std::string_view root)
{
    const auto r = json_field_str(row, "root");
    return !r.empty() && r == root && !row_is_draft(row);
}

// Two missing roots count as equal, so with a reference from lemma_row only rows without a root
// can match.
bool row_matches_lemma_and_root(const Row& row, std::string_view lemma_vocalized, const Row& reference)
{
    return json_field_str(row, "lemma_vocalized") == lemma_vocalized &&
           json_field_str(row, "root") == json_field_str(reference, "root") && !row_is_draft(row);
}

// The fields differ on purpose of the comparison: the row's lemma_vocalized is held against the
// reference's form.
bool row_matches_root_and_form(const Row& row, std::string_view root, const Row& reference)
{
    return row_matches_root(row, root) &&
           text::vocalized_forms_agree(json_field_str(row, "lemma_vocalized"), json_field_str(reference, "form"));
}

bool row_root_ends_weak(const Row& row)
{
    const std::u32string r = text::to_chars(text::strip_diacritics(json_field_str(row, "root")));
    // The weak endings are waw, alif maqsura and ya; a plain alif does not count.
    return !r.empty() && (r.back() == 0x0648 || r.back() == 0x0649 || r.back() == 0x064A);
}

bool row_is_arabize(const Row& row) { return json_field_str(row, "source") == "arabize"; }

// An absent id is compared as 0, so it matches a row that lacks the field.
bool row_is_arabize_with_ids(const Row& row, std::optional<std::int64_t> type_id, std::optional<std::int64_t> present_id)
{
    return row_is_arabize(row) && json_field_i64(row, "type_id") == type_id.value_or(0) &&
           json_field_i64(row, "present_id") == present_id.value_or(0);
}

bool row_is_rule_draft_for_root(const Row& row, std::string_view root)
{
    return json_field_str(row, "source") == "rule-draft" && nouns::root_fits_pattern(row, root);
}

// Keeps the order. An arabize_id stored as a number is dropped like a missing one.
std::vector<Row> keep_arabize_rows(std::vector<Row> rows)
{
    std::vector<Row> out;
    for (auto& row : rows) {
        const json::Value* id = row.get("arabize_id");
        if (row_is_arabize(row) && id && id->is_string() && !id->str().empty())
            out.push_back(std::move(row));
    }
    return out;
}

Row lemma_row(std::string_view lemma_vocalized)
{
    return Row{{"lemma_vocalized", json::Value(lemma_vocalized)}, {"root", json::Value("")}};
}

}
