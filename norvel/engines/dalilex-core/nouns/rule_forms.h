#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <string>
#include <string_view>

namespace calvera::dalilex::nouns {

// A rule's form text: either a stem placeholder ("{stem}", "{stem-1}") with a prefix and suffix
// around it, built from a base word, or a template filled from the root.
[[nodiscard]] std::string render_rule_form(std::string_view form_text, std::string_view base_form, std::string_view root);
// The prefix before a word whose first letter it assimilates: the letter takes a shadda.
[[nodiscard]] std::string attach_prefix_doubled(std::string_view prefix, std::string_view word);

// A pattern's vocalised form for a root, with hamza on its seats.
[[nodiscard]] std::string pattern_form_for_root(const Row& pattern, std::string_view root);
// Whether the root may fill the pattern: where the template drops a root letter, the root must
// have the kind of letter its example root has.
[[nodiscard]] bool root_fits_pattern(const Row& pattern, std::string_view root);
[[nodiscard]] std::string attach_suffix(std::string_view stem, std::string_view suffix, std::string_view orth_rule);

// The class of a noun's last letter as the grammar names it ("صحيح", "تاء مربوطة", "منقوص", ...).
[[nodiscard]] std::string weak_ending_class(const NounDataSet& data, const Row& entry);

}
