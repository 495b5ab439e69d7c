#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/roles/closed_lists.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// What a typed ending settles by itself (tanwin, the five-verb nun, a mood mark), the comparisons
// of a word with listed closed forms, and the code texts every verdict is labelled with.
namespace calvera::orq::rules {

// "yes" or "no"; none when the ending is not written.
[[nodiscard]] std::optional<std::string> tanwin_feature(std::string_view word);
// "indefinite" for "state", the tanwin's case for "case"; none when the tanwin does not decide.
[[nodiscard]] std::optional<std::string> tanwin_feature_value(std::string_view word, const std::vector<const provider::PackEntry*>& readings,
                                                              std::string_view feature);
[[nodiscard]] bool has_nominal_tanwin(std::string_view word, const std::vector<const provider::PackEntry*>& readings);
[[nodiscard]] bool lacks_five_verb_nun(std::string_view word);
[[nodiscard]] std::optional<std::string_view> mood_mark_objection(std::string_view word);

[[nodiscard]] bool vowelled_class_member(const roles::ClosedLists& lists, std::string_view klass, std::string_view word);
[[nodiscard]] std::set<std::string> governing_classes(const roles::ClosedLists& lists, std::string_view word);
[[nodiscard]] bool is_dagger_alif_variant(const std::set<std::string>& members, std::string_view word);
[[nodiscard]] bool is_damma_ya_variant(std::string_view word, std::string_view listed);
[[nodiscard]] bool is_multifunction_governor(std::string_view word);
[[nodiscard]] bool all_readings_pos_in(const std::vector<const provider::PackEntry*>& readings, const std::vector<std::string_view>& values);

inline constexpr std::size_t kVerdictCodeCount = 88;
using VerdictCode = std::uint8_t;
// The order is part of the interface: callers store and compare the byte values.
[[nodiscard]] std::string_view verdict_code_text(VerdictCode code);

}
