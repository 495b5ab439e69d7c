#pragma once

#include "engines/dalilex-core/api/database.h"
#include "engines/dalilex-core/text/letter_clusters.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calvera::dalilex::nouns {

// (type_id, present_id, tense_id, person_id) of every derived-form row of source "rule-draft".
[[nodiscard]] std::set<std::array<std::int64_t, 4>> rule_draft_derived_keys(const std::vector<Row>& rows);
// The root slots (digit minus one) a template writes.
[[nodiscard]] std::set<unsigned> template_root_slots(std::string_view templ);
[[nodiscard]] std::set<std::pair<std::string, std::string>> root_pattern_pairs(const std::vector<Row>& rows);
[[nodiscard]] std::set<std::string> root_texts(const std::vector<Row>& rows);
[[nodiscard]] std::vector<std::string> forms_of_rows(const std::vector<Row>& rows);
[[nodiscard]] std::vector<std::u32string> folded_letter_lists(const std::vector<std::string>& texts);
// A JSON true as "true", false as "false", a string as itself, anything else as "".
[[nodiscard]] std::vector<std::string> member_texts(const Row& row, const std::vector<std::string_view>& keys);

// A search that resumes after its last match; once it has returned nothing it stays exhausted.
struct RowCursor {
    std::size_t next = 0;
};

using RowTest = std::function<bool(const Row&)>;
// The next row, among the positions an index lists, that passes the test. A missing list finds nothing.
[[nodiscard]] const Row* find_indexed_row(RowCursor& cursor, const std::vector<std::size_t>* positions,
                                          const std::vector<Row>& rows, const RowTest& test);

// The next pattern row whose template, filled with the root, agrees with the target; an entry with
// analyses of its own is tried only against arabize patterns.
[[nodiscard]] std::optional<std::string> first_template_match(RowCursor& cursor, const std::vector<Row>& patterns,
                                                              const Row& entry, std::string_view root,
                                                              std::string_view target);

struct ClusterMatch {
    const Row* row = nullptr;
    std::vector<text::LetterCluster> clusters;
};
using RowForm = std::function<std::string(const Row&)>;
// The next listed row whose form has the target's letters, shadda on the same letters and the
// same vowels wherever both carry vowels.
[[nodiscard]] std::optional<ClusterMatch> first_cluster_match(RowCursor& cursor, const std::vector<std::size_t>& positions,
                                                              const std::vector<Row>& rows, const RowForm& form_of,
                                                              const std::vector<text::LetterCluster>& target);

// Whether two cluster lists could be the same word: same letters, shadda on the same letters, and
// identical marks wherever both clusters carry a mark besides shadda.
[[nodiscard]] bool cluster_sequences_compatible(const std::vector<text::LetterCluster>& a,
                                                const std::vector<text::LetterCluster>& b);

}
