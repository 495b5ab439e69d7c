/*
 * Declares the tests that decide whether a dictionary row belongs to a given root, lemma or
 * source, along with one filter and one row builder.
 */
#pragma once

#include "engines/dalilex-core/api/database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex {

// A row whose facts came from a lexicon draft rather than the lexicon itself.
[[nodiscard]] bool row_is_draft(const Row& row);
// An empty root matches nothing, and draft rows are refused.
[[nodiscard]] bool row_matches_root(const Row& row, std::string_view root);
[[nodiscard]] bool row_matches_lemma_and_root(const Row& row, std::string_view lemma_vocalized, const Row& reference);
[[nodiscard]] bool row_matches_root_and_form(const Row& row, std::string_view root, const Row& reference);
[[nodiscard]] bool row_root_ends_weak(const Row& row);
[[nodiscard]] bool row_is_arabize(const Row& row);
[[nodiscard]] bool row_is_arabize_with_ids(const Row& row, std::optional<std::int64_t> type_id,
                                           std::optional<std::int64_t> present_id);
// Looks at the source field and the root pattern, not at row_is_draft.
[[nodiscard]] bool row_is_rule_draft_for_root(const Row& row, std::string_view root);
[[nodiscard]] std::vector<Row> keep_arabize_rows(std::vector<Row> rows);
// The result has an empty root and can serve as a reference row.
[[nodiscard]] Row lemma_row(std::string_view lemma_vocalized);

}
