#pragma once

#include "engines/engine-orq/text/outcome.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The two checks that read the typed tanwin of one word: whether a tanwin fatha and its support alif
// are written where Arabic spelling puts them, and when a typed tanwin cannot prove a case.
namespace calvera::orq::rules {

// One letter exactly as typed (not folded) and the marks typed after it, in typed order.
struct TanwinCell {
    char32_t base = 0;
    std::vector<char32_t> marks;
};

[[nodiscard]] std::vector<TanwinCell> tanwin_cells(std::string_view word);
[[nodiscard]] bool cell_has_tanwin_fatha(const std::vector<char32_t>& marks);
// 1 when the letter takes the tanwin without a support alif, 0 when it needs one, 2 when too little
// of the word is there to tell.
[[nodiscard]] int takes_tanwin_without_alif(const TanwinCell* letter, const TanwinCell* before);
[[nodiscard]] text::PredicateOutcome support_alif_outcome(int answer, std::string_view reason);

// Holds when the tanwin fatha or its support alif is written wrongly.
[[nodiscard]] text::PredicateOutcome tanwin_fatha_misplaced(std::string_view word);

inline constexpr std::string_view kSharedKasratan = "A26 shared-kasratan: defective or sound feminine plural cases are syncretic";
inline constexpr std::string_view kWeakFinalTanwin = "A25 weak-final-tanwin: fathatan can represent several cases";

// The declension texts of the word's pack readings (an empty text is a reading without one).
[[nodiscard]] std::optional<std::string_view> typed_tanwin_case_abstain(std::string_view word, const std::vector<std::string>& declensions);

}
