#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/rules/hosts.h"

#include <string_view>
#include <vector>

// The neighbours of a word rule readings out before any check reads its features: after a word that
// only governs nouns a verb reading is no reading, after one that only governs verbs a noun reading
// is none, and the word after a governor narrows the governor the same way.
namespace calvera::orq::rules {

// Removes from `readings` the governors of a kind the next word cannot follow: nominal governors
// before a word that is only a verb, verbal governors before a word with no verb reading. Readings
// that govern nothing always stay, so only a list of such governors alone can be emptied.
void narrow_by_next_word(std::vector<provider::PackEntry>& readings, const std::vector<provider::PackEntry>& next);

// The cached readings of the sentence's word at `index`, narrowed by the word before it and the word
// after it. The abstention and the tier settlement are those of the word's own readings.
[[nodiscard]] provider::TokenReadings selected_readings(const SentenceContext& context, std::size_t index);
[[nodiscard]] bool selected_all_nominal(const SentenceContext& context, std::size_t index);
[[nodiscard]] bool has_token_readings(const provider::OrqPack& pack, const provider::SwitchMap& switches, std::string_view token);

}
