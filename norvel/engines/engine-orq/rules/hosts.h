#pragma once

#include "engines/engine-orq/provider/attested.h"
#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/roles/records.h"
#include "engines/engine-orq/rules/evaluate.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

// The hosts that answer a rule's calls at one focus word: the pack host from the word's readings,
// its typed marks and the switches, and the roles host, which answers the calls about grammatical
// roles from the sentence's role analysis and hands the rest to the pack host.
namespace calvera::orq::rules {

struct NumeralValue {
    struct Value {
        std::uint64_t value = 0;
        std::optional<std::string> gender;  // "masculine", "feminine", or unknown
    };
    struct NotNumeral {
        std::string_view reason;
    };
    struct Unknown {
        std::string_view reason;
    };
    std::variant<Value, NotNumeral, Unknown> value;
};

class SentenceReadings;

// The sentence seen from one focus word. The analysis supplies the tokens and their readings.
struct SentenceContext {
    const roles::RoleAnalysis& analysis;
    const provider::SwitchMap& switches;
    std::size_t focus = 0;
    // The pack the readings came from: its affix tables and suffix lexemes answer the suffix calls.
    const provider::OrqPack* pack = nullptr;
    // The pack's answers for this sentence's words, kept by a caller that asks at many focus words;
    // without it every lookup goes to the pack's memo.
    const SentenceReadings* readings = nullptr;
};

[[nodiscard]] NumeralValue numeral_value(const SentenceContext&, std::ptrdiff_t index);
// Does a numeral of three to ten take the gender opposite to its counted noun's singular?
[[nodiscard]] PredicateOutcome gender_polarity(const SentenceContext&, const RuleCall& call);
// Gives an answer only where the typed ending decides whether the word carries a case mark.
[[nodiscard]] std::optional<PredicateOutcome> case_mark_fallback(const SentenceContext&, std::size_t index);
// The feature's value when every reading of the word has the same one.
// Proves "sound-m-plural" or "dual" from the listed whole forms of one nominal lexeme; none when it cannot.
// `entries`, when given, are the word's `compatible_entries`, already looked up by the caller.
[[nodiscard]] std::optional<PredicateOutcome> class_fallback(const provider::OrqPack& pack, const provider::SwitchMap& switches,
                                                           std::string_view word, std::string_view value,
                                                           const std::vector<const provider::PackEntry*>* entries = nullptr);
// Is the word governed by a simple preposition ("prep-simple"), a subjunctive ("sub") or a jussive
// ("jus") particle, standing before it or joined to it?
[[nodiscard]] PredicateOutcome check_governed_by(const SentenceContext&, std::size_t index, std::string_view kind);
[[nodiscard]] bool attested_common_spelling(const provider::OrqPack& pack, std::string_view word);
[[nodiscard]] std::optional<std::string> unanimous_feature_value(const roles::RoleToken&, std::string_view feature);
[[nodiscard]] bool has_typed_ending(std::string_view word, std::string_view kind);
// Member or not of a letter class (SUN, MOON, MADD, GLIDE, LATIN, DIGIT, TANWIN); none for another name.
[[nodiscard]] std::optional<bool> word_has_letter_class(std::string_view text, std::string_view klass);
// Whether a failed comparison may be wrong because a one-letter particle is written joined to a word.
[[nodiscard]] bool proclitic_may_hide_word(const std::vector<roles::RoleToken>& tokens, std::size_t index, std::string_view value,
                                           std::string_view kind);
// The inflection classes the pack's alternation rows give the word's readings and typed ending.
[[nodiscard]] std::optional<std::set<std::string>> alternation_classes(const provider::OrqPack& pack, const roles::RoleToken& token);

class PackHost final : public RuleHost {
public:
    explicit PackHost(SentenceContext context) : m_ctx(context) {}
    [[nodiscard]] PredicateOutcome call(const RuleCall& call) const override;
    // True means the requirement is violated.
    [[nodiscard]] PredicateOutcome action(const RuleCall& action) const override;

private:
    [[nodiscard]] PredicateOutcome staged(const RuleCall& call, bool& early) const;
    [[nodiscard]] PredicateOutcome enclitic_follows(std::size_t index, const std::string& set) const;
    [[nodiscard]] std::optional<std::variant<provider::ProvenSplit, provider::CutFailure>> pronoun_split(std::size_t index) const;
    [[nodiscard]] std::optional<provider::RawCut> inventory_suffix(std::size_t index, const std::set<std::string>& inventory) const;
    [[nodiscard]] PredicateOutcome ends_with(std::size_t index, const std::string& suffix) const;
    SentenceContext m_ctx;
};

class RolesHost final : public RuleHost {
public:
    RolesHost(const roles::RoleAnalysis& roles, const RuleHost& inner, std::size_t focus) : m_roles(roles), m_inner(inner), m_focus(focus) {}
    [[nodiscard]] PredicateOutcome call(const RuleCall& call) const override;
    [[nodiscard]] PredicateOutcome action(const RuleCall& action) const override { return m_inner.action(action); }

private:
    const roles::RoleAnalysis& m_roles;
    const RuleHost& m_inner;
    std::size_t m_focus;
};

}
