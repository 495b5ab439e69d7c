#pragma once

#include "engines/cv-grammar/lexicon/ambiguity.h"
#include "engines/cv-grammar/lexicon/marks.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a judged word's readings are shown: the fewest marks that single a reading out, the surface
// with those marks, the reading's form cut into runs with those marks flagged, and a short gloss.
namespace calvera::cvgrammar {

struct ReadingSegment {
    std::string text;
    bool flagged = false;  // the run consists of distinguishing marks
    bool operator==(const ReadingSegment&) const = default;
};

// Zero, one or two marks of reading `index` that no other reading carries together; letters are
// those of a skeleton of `letters` characters. `index` is below the number of lists.
[[nodiscard]] std::vector<MarkAt> distinguishing_marks(const std::vector<std::optional<std::vector<MarkAt>>>& mark_lists, std::size_t index,
                                                       std::uint64_t letters);
// The surface with the reading's marks; none when it has none, they clash or nothing changes.
[[nodiscard]] std::optional<std::string> apply_reading_marks(std::string_view surface, const WordReading& reading);
// The marked surface of reading `index`, or the bare surface when there is nothing to add.
[[nodiscard]] std::string form_text_for_reading(const WordReadings& readings, std::size_t index);
[[nodiscard]] std::vector<ReadingSegment> reading_segments(const WordReadings& readings, std::size_t index);
// At most the first two senses of the English gloss, joined by "; ".
[[nodiscard]] std::string short_gloss(const WordReading& reading);
[[nodiscard]] std::vector<std::string> reading_forms(const std::vector<PackReading>& readings);
// Proclitic readings carry whole-word forms: they keep all their marks, counted in the surface.
void refresh_proclitic_marks(WordReadings& readings, const std::vector<std::string>& forms);

}
