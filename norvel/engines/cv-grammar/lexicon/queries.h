#pragma once

#include "engines/cv-grammar/lexicon/pack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The statements run against an opened lexicon pack for one skeleton or one surface, and the rows
// they give. None of them reports an error: a statement that cannot run answers empty.
namespace calvera::cvgrammar {

struct ReadingRow {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> lexeme_id;
    std::optional<std::int64_t> form_id;
    std::string vocalized;
    std::string pos;
    std::string gloss_en;
    double weight = 0.0;
    std::optional<std::string> prior_scope;
    std::optional<std::int64_t> best_mark_pos;
    std::optional<std::string> best_mark;
    std::string ambiguity_class;
    bool operator==(const ReadingRow&) const = default;
};

// The skeleton function "nl-skeleton-1": marks, tatweel, joiners and direction controls dropped,
// alef forms and alef maqsura folded, the Allah ligature spelt out, Arabic digits made ASCII.
[[nodiscard]] std::string letter_skeleton(std::string_view text);
// Only Arabic letters, marks, tatweel, joiners and direction controls, and at least one letter.
[[nodiscard]] bool is_arabic_lexicon_word(std::string_view text);

[[nodiscard]] std::vector<ReadingRow> skeleton_readings(LexiconPack& pack, std::string_view skeleton);
[[nodiscard]] std::vector<ReadingRow> readings_or_surfaces(LexiconPack& pack, std::string_view skeleton);
[[nodiscard]] bool skeleton_in_forms(LexiconPack& pack, std::string_view skeleton);
// The (form id, lexeme id) of the one form with exactly this surface; none when two have it.
[[nodiscard]] std::optional<std::pair<std::int64_t, std::int64_t>> lexicon_forms_for_surface(LexiconPack& pack, std::string_view surface);
[[nodiscard]] bool is_surface_of_skeleton(std::string_view surface, std::string_view skeleton);
[[nodiscard]] std::vector<ReadingRow> drop_excluded_readings(const std::vector<ReadingRow>& rows, const AmbiguitySettings& settings, bool article);
[[nodiscard]] std::vector<ReadingRow> keep_weighted_readings(const std::vector<ReadingRow>& rows, const AmbiguitySettings& settings);

}
