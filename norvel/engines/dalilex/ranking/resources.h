#pragma once

#include "engines/dalilex-core/api/database.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The closed word lists of the dictionary's bases database: particles, pronouns, demonstratives and
// relatives, built words and adverbs, the prefix clitics that may stand before them, and every word
// a closed word makes with an attached pronoun.
namespace calvera::dalilex::ranking {

struct PrefixForm {
    std::int64_t slot_order = 0;
    std::string form;
    std::string id;
    friend auto operator<=>(const PrefixForm&, const PrefixForm&) = default;
};

struct ClosedWordEntry {
    std::string form;
    std::string table;
    std::string id;
    bool is_particle_or_zarf = false;
    friend auto operator<=>(const ClosedWordEntry&, const ClosedWordEntry&) = default;
};

struct AttachedForm {
    std::string form;
    std::string table;
    std::string id;
    std::string suffix_id;
    friend auto operator<=>(const AttachedForm&, const AttachedForm&) = default;
};

// Keyed by the bare letters of a word.
using AttachmentTable = std::unordered_map<std::string, std::vector<AttachedForm>>;
using ClosedTables = std::map<std::string, std::vector<Row>, std::less<>>;

struct RankingResources {
    std::vector<PrefixForm> particle_prefixes;
    std::vector<PrefixForm> noun_prefixes;
    std::unordered_map<std::string, std::vector<ClosedWordEntry>> closed_words;
    AttachmentTable attachment_table;
};

// A cell as text: a string unchanged, null or absent as empty, anything else as its JSON text.
[[nodiscard]] std::string row_text(const Row& row, std::string_view column);
// A cell as a decimal integer with at most one sign, surrounding white space allowed; 0 otherwise.
[[nodiscard]] std::int64_t row_integer(const Row& row, std::string_view column);
// The written forms a row lists (vocalised forms and allomorphs), sorted.
[[nodiscard]] std::vector<std::string> row_forms(const Row& row);
// The row's forms less the yeh-sukun allomorph a particle in alef takes before a pronoun.
[[nodiscard]] std::vector<std::string> particle_forms(const Row& row);
[[nodiscard]] bool is_word_form(std::string_view text);

// A folder without bases.db gives empty resources; a bases.db that cannot be opened is an error.
[[nodiscard]] Result<RankingResources> load_ranking_resources(const std::string& data_folder);
// The same from tables already read, for callers that hold the rows.
[[nodiscard]] RankingResources build_ranking_resources(const ClosedTables& closed, const std::vector<Row>& affix_slots,
                                                       const std::set<std::string>& sound_changes,
                                                       const std::vector<Row>& affix_compat);

[[nodiscard]] std::optional<std::string> closed_word_government(const Row& row, std::string_view table);
[[nodiscard]] AttachmentTable build_attachment_table(const ClosedTables& closed, const std::set<std::string>& sound_changes,
                                                     const std::vector<Row>& affix_compat);
[[nodiscard]] std::string rewrite_final_letter(std::string_view text, std::optional<char32_t> base,
                                               std::optional<std::u32string_view> marks, bool add_shadda);

}
