#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/text/outcome.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The small model of verb inflection the verb predicates judge a typed verb against: the thirteen
// conjugation slots, the person suffix of each slot by tense and mood, the imperfect prefix and the
// root radicals of a form.
namespace calvera::orq::rules {

// A pack form as the verb predicates read it. The pack spells the tenses "past" and "present"; they
// are read as the perfect and the imperfect.
struct VerbForm {
    std::optional<std::string> pos;
    std::optional<std::string> root;
    std::optional<std::string> wazn;
    std::optional<std::string> verb_form;
    std::map<std::string, std::string> features;
};
[[nodiscard]] VerbForm verb_form_of(const provider::PackEntry& entry);

inline constexpr std::uint8_t kNoSlot = 255;
[[nodiscard]] std::uint8_t conjugation_slot(const std::map<std::string, std::string>& features);
// Empty: the slot takes no suffix; none: undecidable.
[[nodiscard]] std::optional<std::string> slot_suffix(const VerbForm& form, std::uint8_t slot);
[[nodiscard]] std::string imperfect_prefix(std::uint8_t slot);
[[nodiscard]] std::optional<std::string> imperfect_form(const VerbForm& form, std::string_view stem);
[[nodiscard]] std::optional<std::array<char32_t, 3>> root_radicals(const VerbForm& form);
// 0 no, 1 yes, 2 undecided.
[[nodiscard]] std::uint8_t pattern_form_match(const VerbForm& form, std::string_view pattern, std::string_view form_name);
[[nodiscard]] bool known_verb_form(std::string_view form);

// One of the nine verb calls on one form and the typed stem: 0 false, 1 true, 2 undecided.
[[nodiscard]] std::uint8_t verb_predicate(std::string_view name, std::string_view argument, const VerbForm& form, std::string_view stem);

[[nodiscard]] bool is_verb_predicate(std::string_view name);
[[nodiscard]] bool is_slot_predicate(std::string_view name);
// The call's answer over every form the pack gives the word.
[[nodiscard]] text::PredicateOutcome pack_evidence(const provider::OrqPack& pack, std::string_view token, std::string_view name,
                                                   std::string_view argument);
// The slot calls over the word's attested finite readings, falling back to the pack's forms.
[[nodiscard]] text::PredicateOutcome attested_evidence(const provider::OrqPack& pack, const provider::SwitchMap& switches,
                                                       std::string_view token, std::string_view name);

}
