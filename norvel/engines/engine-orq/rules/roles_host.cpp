/*
 * Answers six rule predicates about a word's grammatical role from the token verdicts held in
 * m_roles, and hands every other call to m_inner. The word selectors in a call are offsets from
 * m_focus, which are turned into token indexes and bounds-checked before a verdict is read. A
 * verdict with one settled role gives holds or fails; an undecided one gives unknown together with
 * the reason it carries. The exception is governed-by, which goes on to m_inner when the verdicts
 * cannot decide it.
 */
#include "engines/engine-orq/roles/predicates.h"
#include "engines/engine-orq/rules/hosts.h"

#include <fmt/format.h>

#include <algorithm>

namespace calvera::orq::rules {

using roles::Case;
using roles::Reason;
using roles::Role;
using roles::TokenVerdict;

namespace {

// A verdict without a reason is reported as OutsideRules, so an unknown outcome carries a reason
// text either way.
PredicateOutcome reason_outcome(const std::optional<Reason>& r)
{
    return PredicateOutcome::unknown("roles: " + r.value_or(Reason::of(Reason::Kind::OutsideRules)).display());
}

PredicateOutcome abstain_outcome(roles::AbstainCode c) { return reason_outcome(Reason::abstain(c)); }

std::string bases_debug(const TokenVerdict& v)
{
    std::string out = "[";
    for (std::size_t i = 0; i < v.bases.size(); ++i)
        out += (i ? ", " : "") + v.bases[i].debug();
    return out + "]";
}

// The std::set iterates in sorted order, so the same cases give the same text whatever order they
// were inserted in.
std::string cases_debug(const std::set<Case>& cases)
{
    std::string out = "{";
    bool first = true;
    for (Case c : cases) {
        out += (first ? "" : ", ") + std::string(roles::case_name(c));
        first = false;
    }
    return out + "}";
}

// None means that the role fixes no case by itself. Naat falls under the default, and the caller
// then takes the case from the word it qualifies.
std::optional<Case> required_case(Role r)
{
    switch (r) {
    case Role::MudafIlayh:
    case Role::Majrur: return Case::Genitive;
    case Role::MafulBihi:
    case Role::IsmInna:
    case Role::KhabarKana: return Case::Accusative;
    case Role::Fail:
    case Role::NaibFail:
    case Role::Mubtada:
    case Role::Khabar:
    case Role::KhabarInna:
    case Role::IsmKana: return Case::Nominative;
    default: return std::nullopt;
    }
}

}

PredicateOutcome RolesHost::call(const RuleCall& c) const
{
    const std::string& name = c.name;
    const bool optional_word = name == "role" || name == "false-idafa" || name == "case-form-fits-role" || name == "governed-by";
    const bool two_words = name == "khabar-of" || name == "agrees-vso";
    if (!optional_word && !two_words)
        return m_inner.call(c);
    const auto& tokens = m_roles.tokens;
    const auto& verdicts = m_roles.verdicts;
    // The sum is taken in 64 bits so that a negative offset gives a negative position instead of
    // wrapping. With focus 2, offset -3 gives -1 and therefore none, while offset 1 gives token 3
    // if the sentence has at least four words.
    auto resolve = [&](std::int32_t offset) -> std::optional<std::size_t> {
        const std::int64_t at = static_cast<std::int64_t>(m_focus) + offset;
        if (at < 0 || at >= static_cast<std::int64_t>(tokens.size()))
            return std::nullopt;
        return static_cast<std::size_t>(at);
    };
    if (two_words) {
        // The argument count is tested first, so a short call or an argument that is not a word
        // selector ends as unknown before anything is dereferenced.
        const auto a = c.args.size() >= 2 ? word_offset(c.args[0]) : std::nullopt;
        const auto b = c.args.size() >= 2 ? word_offset(c.args[1]) : std::nullopt;
        if (!a || !b)
            return PredicateOutcome::unknown(fmt::format("roles: {} needs two word selectors", name));
        const auto i = resolve(*a), j = resolve(*b);
        if (!i || !j)
            return PredicateOutcome::unknown("roles: word selector outside the sentence");
        if (name == "agrees-vso") {
            const auto v = roles::verb_subject_agreement(tokens, verdicts, *i, *j);
            if (v.truth == Truth::Holds)
                return PredicateOutcome::holds("roles: singular verb agreeing in gender (R20)");
            if (v.truth == Truth::Fails)
                return PredicateOutcome::fails("roles: verb number or gender contradicts the subject (R20)");
            // Neither truth value was reached, so the agreement check's own reason is passed on.
            return reason_outcome(v.reason);
        }
        // khabar-of (candidate i, governor j)
        if (!m_roles.chunk_analyses.empty()) {
            // Exclusion counts only if every chunk analysis excludes the word under this same
            // governor; one that differs, or whose verdicts stop before the word, leaves the
            // question open. The emptiness test above is needed because all_of over no analyses
            // would be true and would exclude every word.
            const bool excluded = std::all_of(m_roles.chunk_analyses.begin(), m_roles.chunk_analyses.end(), [&](const roles::ChunkAnalysis& a) {
                return *i < a.verdicts.size() && a.verdicts[*i].khabar_excluded_by == *j;
            });
            if (excluded)
                return PredicateOutcome::fails("roles: R4 or R11 excludes this word as khabar");
        }
        // resolve checked the index against the tokens only; the verdicts are a separate list and
        // need their own bound.
        if (*i >= verdicts.size())
            return PredicateOutcome::unknown("roles: no cell for the word");
        const TokenVerdict& v = verdicts[*i];
        const auto role = roles::unique_role(v);
        if (!role)
            return reason_outcome(v.reason);
        // A settled khabar is decided by its governor alone: if v.governor is 3, asking about word
        // 3 holds and asking about word 1 fails. A verdict with no governor compares unequal and
        // fails too.
        if (*role == Role::Khabar || *role == Role::KhabarInna || *role == Role::KhabarKana)
            return PredicateOutcome::of(v.governor == *j, "roles: Certain khabar and its governor");
        // The word is known to stand under this governor in another role, which refutes the call.
        // Without such a link nothing is known about the pair, so the answer below is unknown.
        if (v.governor == *j || (v.governed_by && v.governed_by->first == *j))
            return PredicateOutcome::fails("roles: Certain non-khabar role under this governor");
        return PredicateOutcome::unknown("roles: the word is not in this governor's clause");
    }

    std::int32_t offset = 0;
    std::optional<std::string> arg_name;
    // The word selector is optional. With one, the name is the second argument; without one, the
    // focus word is meant and the name is the first argument.
    if (!c.args.empty() && word_offset(c.args[0])) {
        offset = *word_offset(c.args[0]);
        if (c.args.size() >= 2)
            arg_name = arg_text(c.args[1]);
    } else if (!c.args.empty()) {
        arg_name = arg_text(c.args[0]);
    }
    const auto index = resolve(offset);
    // Only governed-by lets m_inner judge a selector that falls outside the sentence.
    if (!index) {
        if (name == "governed-by")
            return m_inner.call(c);
        return PredicateOutcome::unknown("roles: word selector outside the sentence");
    }
    const std::size_t w = *index;

    if (name == "false-idafa") {
        // The result has three values: 0 is yes, 1 is no, and anything else is undecided and
        // abstains with A9.
        switch (roles::false_idafa(tokens, w)) {
        case 0: return PredicateOutcome::holds("roles: article-bearing wasf annexed to a definite genitive (R15)");
        case 1: return PredicateOutcome::fails("roles: not a false idafa head");
        default: return abstain_outcome(roles::AbstainCode::A9);
        }
    }

    if (name == "governed-by") {
        // Two spellings are accepted for nasb and for jazm. A missing name equals none of these
        // strings, so kind stays empty and the call goes to m_inner; past that test arg_name has a
        // value.
        std::optional<roles::GovernorKind> kind;
        if (arg_name == "sub" || arg_name == "nasb")
            kind = roles::GovernorKind::Nasb;
        else if (arg_name == "jus" || arg_name == "jazm")
            kind = roles::GovernorKind::Jazm;
        else if (arg_name == "inna")
            kind = roles::GovernorKind::Inna;
        else if (arg_name == "kana")
            kind = roles::GovernorKind::Kana;
        else if (arg_name == "prep-simple")
            kind = roles::GovernorKind::Jarr;
        if (!kind || w >= verdicts.size())
            return m_inner.call(c);
        const TokenVerdict& v = verdicts[w];
        // A known governor settles the question both ways: a word governed by Jarr holds for
        // "prep-simple" and fails for "inna".
        if (v.governed_by)
            return PredicateOutcome::of(v.governed_by->second == *kind,
                                        fmt::format("roles: Certain governor of kind {}", roles::governor_kind_name(v.governed_by->second)));
        const auto role = roles::unique_role(v);
        // The word takes its case through its head, not straight from a governor. If the head is
        // itself governed or is Majrur, the call fails whatever kind was asked for.
        if ((role == Role::MudafIlayh || role == Role::Naat) && v.governor && *v.governor < verdicts.size()) {
            const TokenVerdict& head = verdicts[*v.governor];
            if (head.governed_by || roles::unique_role(head) == Role::Majrur)
                return PredicateOutcome::fails("roles: agreeing adjective or annexed noun of a governed head");
        }
        // The emptiness test keeps a word with no readings from passing as a verb, since all_of
        // over an empty list is true.
        const auto& rs = tokens[w].readings;
        if (role == Role::Other && *arg_name == "prep-simple" && !rs.empty()
            && std::all_of(rs.begin(), rs.end(), [](const auto& r) { return r.klass == roles::PosClass::Verb; }))
            return PredicateOutcome::fails("roles: a verb is not governed by jarr");
        return m_inner.call(c);
    }

    if (w >= verdicts.size())
        return PredicateOutcome::unknown("roles: no cell for the word");
    const TokenVerdict& v = verdicts[w];

    if (name == "role") {
        const std::string n = arg_name.value_or("");
        // A settled role outside this set fails and does not count as unknown: for "subject",
        // NaibFail holds and Mubtada fails.
        std::set<Role> wanted;
        if (n == "object")
            wanted = {Role::MafulBihi};
        else if (n == "subject")
            wanted = {Role::Fail, Role::NaibFail};
        else if (n == "predicate")
            wanted = {Role::Khabar};
        else if (n == "second-term")
            wanted = {Role::MudafIlayh};
        else if (n == "first-term") {
            // This name is answered from the idafa status and not from the role, so it returns
            // here and never fills the wanted set. The status uses 0 for yes and 1 for no, as
            // false_idafa does.
            if (v.idafa == 0)
                return PredicateOutcome::holds("roles: true idafa head (R13/R14)");
            if (v.idafa == 1)
                return PredicateOutcome::fails("roles: not an idafa head");
            return PredicateOutcome::unknown("roles: idafa status undecided");
        } else
            return PredicateOutcome::unknown(fmt::format("roles: unknown role name `{}`", n));
        const auto role = roles::unique_role(v);
        if (!role)
            return reason_outcome(v.reason);
        return PredicateOutcome::of(wanted.contains(*role), fmt::format("roles: Certain role {} by {}", roles::role_name(*role), bases_debug(v)));
    }

    // case-form-fits-role
    const auto role = roles::unique_role(v);
    if (role) {
        // A Naat borrows the case of the word it qualifies: under a head settled as Fail it needs
        // the nominative. If the head's role is not settled, need stays empty and the call
        // abstains.
        std::optional<Case> need = required_case(*role);
        if (*role == Role::Naat && v.governor && *v.governor < verdicts.size())
            if (auto head = roles::unique_role(verdicts[*v.governor]))
                need = required_case(*head);
        if (!need)
            return abstain_outcome(roles::AbstainCode::A17);
        // With no cases recorded for the letter ending there is nothing to compare, so the call
        // abstains instead of failing.
        if (v.letter_cases.empty())
            return abstain_outcome(roles::AbstainCode::A17);
        // The ending fits if it allows the needed case, even among others. Endings that allow only
        // the nominative fail for MafulBihi, which needs the accusative.
        return PredicateOutcome::of(v.letter_cases.contains(*need),
                                    fmt::format("roles: letter ending allows {}, role requires {}", cases_debug(v.letter_cases), roles::case_name(*need)));
    }
    // No single role was found. A17 replaces the verdict's reason only when that reason is missing
    // or OutsideRules, so a more specific one still reaches the caller. The bound on next comes
    // first in the condition because the focus may be the last word.
    const std::size_t next = w + 1;
    const bool outside_rules = !v.reason || v.reason->kind == Reason::Kind::OutsideRules;
    if (next < tokens.size() && roles::all_nominal(tokens, next) && roles::definiteness(tokens, next) == 1 && roles::all_two_letter_endings(tokens, w)
        && outside_rules)
        return abstain_outcome(roles::AbstainCode::A17);
    return reason_outcome(v.reason);
}

}
