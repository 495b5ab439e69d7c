#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/roles/lattice.h"

#include <string_view>
#include <vector>

// The cell of one written word: every reading the pack allows for the word as written or for a host
// left after cutting off affixes whose marks the writer typed (subject suffixes, mood endings, the
// imperfect's prefix, object and possessive pronouns, the article, the support alif, dual and sound
// plural endings). Proclitics are cut by the view before it asks for a cell.
namespace calvera::orq::roles {

// The typed word agrees with a spelling: the same letters (alif and alif wasla alike), shadda where
// and only where the spelling has one, and every short vowel typed before the last letter also
// written there. The last letter's vowels and tanwin are the ending and stay free.
[[nodiscard]] bool agrees_with_spelling(std::string_view typed, std::string_view spelling);
[[nodiscard]] bool contains_reading(const std::vector<LatticeReading>& readings, const LatticeReading& reading);

// The readings of the word taken as written, nothing cut: segment Whole, no pronoun.
[[nodiscard]] std::vector<LatticeReading> readings_as_written(const provider::OrqPack& pack, const provider::VerbValence& valence,
                                                              std::string_view word);
// The nominal readings of a host, each given the segment that cut it.
[[nodiscard]] std::vector<LatticeReading> host_readings(const provider::OrqPack& pack, const provider::VerbValence& valence,
                                                        std::string_view host, const Segment& segment);
// Dual and sound plural endings cut off a noun, adjective or proper noun; `construct` takes the
// endings that stand before an attached pronoun (the nun dropped).
[[nodiscard]] std::vector<LatticeReading> sound_ending_readings(const provider::OrqPack& pack, const provider::VerbValence& valence,
                                                                std::string_view word, bool construct);
[[nodiscard]] std::vector<LatticeReading> lattice_cell(const provider::OrqPack& pack, const provider::VerbValence& valence,
                                                       std::string_view word);

}
