#pragma once

#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/roles/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Whether a word's case ending (or an imperfect verb's mood) is established after role assignment,
// by what, and if not, why.
namespace calvera::orq::roles {

struct CaseCertificate {
    std::optional<std::size_t> governor;
    std::string origin = "rule";
    std::vector<Basis> bases;
    std::string explanation;
    bool open = true;
    Declinability declinability = Declinability::Undecided;
    std::uint8_t case_or_mood = 255;  // a Case, 3 subjunctive (Nasb), 4 jussive (Jazm), 255 none
    std::uint8_t code = 0;            // a verdict code
    bool operator==(const CaseCertificate&) const = default;
};

[[nodiscard]] CaseCertificate case_certificate(const std::vector<RoleToken>& tokens, const ClosedLists& closed,
                                               const std::vector<TokenVerdict>& verdicts, const std::optional<Reason>& sentence_reason,
                                               std::size_t token);

// One certificate per typed word of a sentence whose tokens are attested readings: the certificate of
// the token of its last reading (`token_of` gives each token's word), or of a token past the end for
// a word without readings.
[[nodiscard]] std::vector<CaseCertificate> last_reading_per_token(const RoleAnalysis& analysis, const std::vector<std::size_t>& token_of,
                                                                  std::size_t words);

}
