#pragma once

#include "engines/dalilex-core/nouns/data_set.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::dalilex::nouns {

// One number form of a reading; sound masculine plurals and duals carry their case in the ending.
struct InflectedForm {
    std::string form;
    std::string number;  // "singular", "plural" or "dual"
    std::optional<std::string> case_;
    friend bool operator==(const InflectedForm&, const InflectedForm&) = default;
};

// One written form of a number form in a text, with the case its ending shows (none for the form
// without an ending).
struct CaseVariant {
    std::string form;
    std::optional<std::string> case_;
    friend bool operator==(const CaseVariant&, const CaseVariant&) = default;
};

struct AttachmentContext {
    std::string suffix;  // an attached pronoun, or empty
    bool has_article = false;
};

// The forms of every plural candidate of the entry, in their order.
[[nodiscard]] std::vector<std::string> noun_plural_forms(const NounDataSet& data, const Row& entry);
// The singular, the listed plurals (sound masculine ones rebuilt on the singular's vowels), the
// dual and, for a singular in ة, the sound feminine plural.
[[nodiscard]] std::vector<InflectedForm> noun_number_forms(const NounDataSet& data, const Row& reading, bool suffix_empty);
// The case endings a number form shows in a context: tanween when indefinite, plain vowels after
// the article or before a pronoun, with diptotes, defective nouns and final alef as the grammar has them.
[[nodiscard]] std::vector<CaseVariant> noun_case_variants(const NounDataSet& data, const Row& reading,
                                                          const InflectedForm& form, const AttachmentContext& context);

// The entry among the reading's homographs whose vowels are to be trusted (the reading itself
// when no other is better vocalised).
[[nodiscard]] const Row& vowel_source_entry(const NounDataSet& data, const Row& entry);

}
