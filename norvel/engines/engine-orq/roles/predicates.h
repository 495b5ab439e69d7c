#pragma once

#include "engines/engine-orq/roles/records.h"
#include "engines/engine-orq/text/outcome.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The questions the clause assigners and the rule predicates ask about one token of a sentence:
// the shared word lists, what all its readings agree on, idafa, its governor class and whether a
// verb agrees with its subject. Every function takes the sentence's role tokens and an index; an
// index past the end is a token with an empty text and no readings.
namespace calvera::orq::roles {

using Tokens = std::vector<RoleToken>;

// The built-in word lists (vowelled entries; the skeleton tests drop their marks).
namespace lists {
extern const std::span<const std::string_view> kDemonstratives6;
extern const std::span<const std::string_view> kPronounsAndRelatives;
extern const std::span<const std::string_view> kParticles29;
extern const std::span<const std::string_view> kSayingVerbs;
extern const std::span<const std::string_view> kTwoObjectVerbs;
extern const std::span<const std::string_view> kAdverbialNouns;
extern const std::span<const std::string_view> kDemonstratives8;
extern const std::span<const std::string_view> kZarfList;
extern const std::span<const std::string_view> kAlwaysMudaf;
extern const std::span<const std::string_view> kCoordinators;
extern const std::span<const std::string_view> kClauseCoordinators;
extern const std::span<const std::string_view> kPreVerbParticles;
extern const std::span<const std::string_view> kSpecialOpeners;
extern const std::span<const std::string_view> kNegators;
extern const std::span<const std::string_view> kMultiFunctionParticles;
extern const std::span<const std::string_view> kDhuForms;
extern const std::span<const std::string_view> kSimplePrepositions;
}

[[nodiscard]] bool is_clause_punctuation(std::string_view text);

enum class Declinability : std::uint8_t { Declinable = 0, ClosedIndeclinable = 1, Undecided = 2 };

[[nodiscard]] std::optional<GovernorKind> subjunctive_or_jussive_particle(std::string_view word);
[[nodiscard]] Declinability declinability(const Tokens&, std::size_t i);
[[nodiscard]] bool is_saying_verb(const Tokens&, std::size_t i);
[[nodiscard]] bool is_two_object_verb(const Tokens&, std::size_t i);
[[nodiscard]] bool is_adverbial_noun(const Tokens&, std::size_t i);
[[nodiscard]] bool is_demonstrative(const Tokens&, std::size_t i);
[[nodiscard]] bool is_zarf(const Tokens&, std::size_t i);
[[nodiscard]] bool is_zarf_skeleton(const Tokens&, std::size_t i);

// Reading predicates. Those over every reading are false for a token without readings.
using FeatureExtractor = std::optional<std::string> (*)(const LatticeReading&);
[[nodiscard]] std::optional<std::string> gender_text(const LatticeReading&);
[[nodiscard]] std::optional<std::string> number_text(const LatticeReading&);
[[nodiscard]] std::optional<std::string> number_text_inferred(const LatticeReading&);

struct VerbSummary {
    std::optional<std::string> suffix;
    bool all_object_pronoun = false;
    std::uint8_t gender = 2;   // 0 masculine, 1 feminine, 2 differing or absent
    std::uint8_t voice = 2;    // 0 active, 1 passive, 2 differing or absent
    std::uint8_t person = 255; // 1, 2, 3; 255 differing or absent
    std::uint8_t number = 255; // 0 singular, 1 dual, 2 plural; 255 differing or absent
    std::uint8_t tense = 255;  // 0 past, 1 imperfect, 2 imperative; 255 differing or absent
};

[[nodiscard]] std::optional<char32_t> final_single_mark(const Tokens&, std::size_t i);
// 0 indefinite, 1 definite, 2 undecided.
[[nodiscard]] std::uint8_t definiteness(const Tokens&, std::size_t i);
[[nodiscard]] std::optional<std::string> unanimous_feature(const Tokens&, std::size_t i, FeatureExtractor);
[[nodiscard]] std::optional<VerbSummary> verb_summary(const Tokens&, std::size_t i);
[[nodiscard]] bool ending_hides_case(const Tokens&, std::size_t i, std::optional<char32_t> final_mark);
[[nodiscard]] bool participle_like(const Tokens&, std::size_t i);
[[nodiscard]] bool participle_plural(const Tokens&, std::size_t i);
[[nodiscard]] bool has_pronoun_or_ending(const Tokens&, std::size_t i);
[[nodiscard]] bool has_verb_and_nominal(const Tokens&, std::size_t i);
[[nodiscard]] bool all_noun_or_proper(const Tokens&, std::size_t i);
[[nodiscard]] bool all_two_letter_endings(const Tokens&, std::size_t i);
[[nodiscard]] bool all_nominative_endings(const Tokens&, std::size_t i);
[[nodiscard]] bool all_waw_endings(const Tokens&, std::size_t i);
[[nodiscard]] bool all_construct_endings(const Tokens&, std::size_t i);
[[nodiscard]] bool all_plain_nouns(const Tokens&, std::size_t i);
[[nodiscard]] bool all_bare_third_singular_verbs(const Tokens&, std::size_t i);
[[nodiscard]] bool all_nominal(const Tokens&, std::size_t i);

// Idafa: a construct of two adjacent nominals.
struct IdafaAnswer {
    enum class Kind : std::uint8_t { Idafa, NotIdafa, Abstain };
    Kind kind = Kind::NotIdafa;
    AbstainCode code = AbstainCode::A1;  // Abstain only
    bool operator==(const IdafaAnswer&) const = default;
};
[[nodiscard]] bool opens_clause(const Tokens&, std::size_t i);
[[nodiscard]] std::optional<Case> case_by_final_mark(const Tokens&, std::size_t i);
[[nodiscard]] bool genitive_cue(const Tokens&, std::size_t i);
[[nodiscard]] bool may_be_proper_noun(const Tokens&, std::size_t i);
[[nodiscard]] bool can_head_idafa(const Tokens&, std::size_t i);
[[nodiscard]] IdafaAnswer idafa_check(const Tokens&, std::size_t first, std::size_t second, std::size_t limit, bool first_opens_clause);
[[nodiscard]] std::uint8_t idafa_status(const Tokens&, std::size_t i);
// 0 a false idafa (an article-bearing adjective annexed to a definite genitive), 1 not, 2 undecided.
[[nodiscard]] std::uint8_t false_idafa(const Tokens&, std::size_t i);

struct GovernorClass {
    std::string name;  // jarr_particles, inna_sisters, kana_sisters, nasb_particles, jazm_particles
    GovernorKind kind = GovernorKind::Jarr;
    bool attached = false;
    bool operator==(const GovernorClass&) const = default;
};
[[nodiscard]] std::optional<GovernorClass> governor_class(const Tokens&, const ClosedLists&, std::size_t i);

// The cases a letter ending allows over the sentence: the dual and sound plural endings, and before
// a definite noun the construct endings and the five nouns' long vowels. Empty when it says nothing.
[[nodiscard]] std::set<Case> letter_ending_cases(const Tokens&, const ClosedLists&, std::size_t i);
[[nodiscard]] bool letter_nominative_only(const Tokens&, const ClosedLists&, std::size_t i);
[[nodiscard]] bool letter_excludes_nominative(const Tokens&, const ClosedLists&, std::size_t i);

struct AgreementVerdict {
    text::Truth truth = text::Truth::Unknown;
    std::optional<Reason> reason;
};
[[nodiscard]] AgreementVerdict verb_subject_agreement(const Tokens&, const std::vector<TokenVerdict>&, std::size_t verb, std::size_t subject);
// "singular", "dual", "plural", or none when undetermined.
[[nodiscard]] std::optional<std::string> subject_number(const Tokens&, std::size_t i);
// "masculine", "feminine", or none when undetermined.
[[nodiscard]] std::optional<std::string> subject_gender(const Tokens&, std::size_t i);

}
