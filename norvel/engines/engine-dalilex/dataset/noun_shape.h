#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The vocalised letters of a noun's stem as evidence of its declension, where the data set does
// not settle it: a stem none of whose shapes is diptote or weak-final, and a broken plural whose
// matching plural rule drafts agree on a class.
namespace calvera::dalilex::dataset {

[[nodiscard]] bool triptote_shape(std::string_view stem, std::string_view root);

struct PluralDraft {
    std::string template_;
    std::string takes_tanween;  // "triptote" or "diptote" for the drafts that decide
    std::string ending_class;
};
// "triptote", "diptote" or "defective_diptote" when the drafts that spell the stem all give it.
[[nodiscard]] std::optional<std::string> broken_plural_class(std::string_view root, std::string_view stem,
                                                             const std::vector<PluralDraft>& drafts);

}
