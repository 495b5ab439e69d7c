#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/lattice.h"

#include <tl/expected.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether the case ending of a word in a sentence is certain enough to be written for the writer,
// and the word with that ending when it is. The role analysis of the ORQ engine decides the case;
// this layer only writes a vowel where every reading of the word agrees on how it takes one.
namespace calvera::dalilex::case_ending {

struct CasePack {
    std::shared_ptr<const orq::provider::OrqPack> pack;
    orq::provider::VerbValence valence;
    std::shared_ptr<const orq::roles::ClosedLists> closed;
    orq::provider::SwitchMap switches;
};

struct CasePackError {
    enum class Kind { Unreadable, SizeMismatch, DigestMismatch, LoadFailed };
    Kind kind = Kind::Unreadable;
    std::string path;
    std::string error;     // Unreadable, LoadFailed
    std::uint64_t expected_size = 0, actual_size = 0;
    std::string expected_digest, actual_digest;
};
[[nodiscard]] std::string fmt_case_pack_error(const CasePackError& error);

// Opens the pack only after its size and SHA-256 match the pinned ones, so a damaged or substituted
// file never reaches the rule engine.
[[nodiscard]] tl::expected<CasePack, CasePackError> load_case_pack(const std::string& path, std::string_view expected_sha256,
                                                                    std::uint64_t expected_size);

struct CaseEndingToken {
    enum class Status { Governed, NotGoverned, Unmapped };
    Status status = Status::Unmapped;
    std::size_t governor = 0;
    std::string basis;  // "closed_list", "position", "letter_ending", "order_and_marks"
    std::string role;
    bool mabni = false;
    std::uint8_t case_ = 0;  // 0 nominative, 1 accusative, 2 genitive; 4 and 5 for the further role kinds
};

// One role as the analysis gives it, before it becomes a token's answer.
struct RoleRecord {
    bool unassigned = true;
    std::uint8_t case_kind = 0;
    std::optional<std::uint8_t> basis;  // 0 closed list, 1 position, 2 letter ending, 3 order and marks
    std::optional<std::size_t> governor;
    std::string role;
    bool mabni = false;
};
[[nodiscard]] CaseEndingToken case_token_from_role(const RoleRecord& record, std::size_t token_count);
// Exactly one answer a token: records missing at the end are "UNMAPPED", surplus ones dropped.
[[nodiscard]] std::vector<CaseEndingToken> case_tokens_from_records(const std::vector<RoleRecord>& records, std::size_t token_count);

// One answer per token, in token order; a fault of the rule engine leaves every token unmapped.
[[nodiscard]] std::vector<CaseEndingToken> check_case_ending(const CasePack& pack, const std::vector<std::string>& tokens);

// Either the word with its case vowel or the code that says why its ending is not certain.
struct CaseEndingVerdict {
    std::optional<std::string> word;
    std::string code;  // "END-NOT-CERTAIN", "END-MABNI", ... when there is no word
};
[[nodiscard]] CaseEndingVerdict case_ending_verdict(const CasePack& pack, std::string_view word, const CaseEndingToken& token);
// The same decision over the word's readings as the lattice gave them.
[[nodiscard]] CaseEndingVerdict verdict_from_readings(std::string_view word, const CaseEndingToken& token,
                                                      const orq::roles::LatticeToken& lattice);

// The word without harakat, Quranic marks, tatweel and superscript alef.
[[nodiscard]] std::string bare_word(std::string_view word);
[[nodiscard]] bool ends_with_inflecting_suffix(std::string_view word);
// Alif or alif wasla, then lam, at the start of the unvocalised form.
[[nodiscard]] bool has_definite_article(std::string_view word);
// The word with its final vowel marks replaced by `vowel`, or none when its last letter cannot carry one.
[[nodiscard]] std::optional<std::string> apply_case_vowel(std::string_view word, char32_t vowel);

}
