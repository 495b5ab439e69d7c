#pragma once

#include "engines/cv-grammar/lexicon/marks.h"
#include "engines/cv-grammar/lexicon/pack.h"
#include "engines/cv-grammar/lexicon/pack_reading.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The statements run against an opened lexicon pack for one skeleton or one surface, and the rows
// they give. None of them reports an error: a statement that cannot run answers empty.
namespace calvera::cvgrammar {


// Only Arabic letters, marks, tatweel, joiners and direction controls, and at least one letter.
[[nodiscard]] bool is_arabic_lexicon_word(std::string_view text);

// The next readable row of the readings query (id, lexeme_id, form_id, vocalized, pos, gloss_en,
// prior, best_mark_pos, best_mark, ambiguity_class), or none at the end of the rows. Rows that
// cannot be read are passed over; a failing step ends the rows.
[[nodiscard]] std::optional<PackReading> next_pack_reading(sqlite3_stmt* rows, std::string_view lookup_skeleton);
// The next surface of the form query (surface) that `is_candidate_surface` accepts, as a reading.
[[nodiscard]] std::optional<PackReading> next_candidate_reading(sqlite3_stmt* rows, std::string_view lookup_skeleton);

// Up to 64 readings of the skeleton, in the pack's order.
[[nodiscard]] std::vector<PackReading> readings_for_skeleton(LexiconPack& pack, std::string_view skeleton);
// The readings, or when there are none and the pack has forms by skeleton, its surfaces of the skeleton.
[[nodiscard]] std::vector<PackReading> candidate_readings_for_skeleton(LexiconPack& pack, std::string_view skeleton);
[[nodiscard]] bool skeleton_in_forms(LexiconPack& pack, std::string_view skeleton);
// The (form id, lexeme id) of the one form with exactly this surface; none when two have it.
[[nodiscard]] std::optional<std::pair<std::int64_t, std::int64_t>> lexicon_forms_for_surface(LexiconPack& pack, std::string_view surface);
// At most 48 characters of an Arabic word whose skeleton is `skeleton`.
[[nodiscard]] bool is_candidate_surface(std::string_view surface, std::string_view skeleton);

}
