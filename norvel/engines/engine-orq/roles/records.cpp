/*
 * Gives the role vocabulary its text and answers small questions about it: the names of roles,
 * cases and governor kinds, the case a role implies, and the wording and number of an abstention.
 * Roles and abstain codes are found by using the enum's numeric value as a table index, so each
 * table must keep the order of its enum. A Reason can be read three ways: display for a readable
 * sentence, debug for the bare kind, code_of for the numbered code. display and code_of each hold
 * their own mapping from kind to code, and the two have to agree. Two helpers work on verdicts,
 * one reducing a token's roles to a single answer and one building an analysis that abstains
 * throughout.
 */
#include "engines/engine-orq/roles/records.h"

#include <array>

namespace calvera::orq::roles {

namespace {

// Indexed by the value of Role: Majrur is 11, so entry 11 must be "Majrur". Inserting a role in
// the middle of the enum without moving the names here would shift the name of each later role.
constexpr std::array<std::string_view, 14> kRoleNames{"Fail", "NaibFail", "MafulBihi", "Mubtada", "Khabar", "IsmInna", "KhabarInna",
                                                      "IsmKana", "KhabarKana", "Mudaf", "MudafIlayh", "Majrur", "Naat", "Other"};

struct AbstainRow {
    std::string_view name;
    std::string_view text;
};

// Rows are found by position, not by searching for the name. The numbering jumps after A23, so A39
// sits at index 23, A41 at 24 and A42 at 25. A new row has to go in the same place as its
// enumerator, and the declared count must grow with it.
constexpr std::array<AbstainRow, kAbstainCodeCount> kAbstain{{
    {"A1", "a token on the path has no pack reading or its POS class is not unanimous"},
    {"A2", "more than 8 chunkings or 64 tokens"},
    {"A3", "governor is multi-function or a draft row disagrees with the pack"},
    {"A4", "third-singular verb with nominals and no letter, valence or gender cue"},
    {"A5", "indefinite nominal after verb and subject with a wasf, masdar, numeral or zarf reading, or after illa"},
    {"A6", "garden path: verb and nominal readings on the clause opener, or demonstrative plus verb reading"},
    {"A7", "naat or predicate: candidate agrees in definiteness with the ism or mubtada"},
    {"A8", "governor without ism, or two predicate candidates"},
    {"A9", "false idafa without the article, participle tense undecidable, frozen compound or title plus name"},
    {"A10", "demonstrative plus article nominal or noun-annexed nominal (badal)"},
    {"A11", "coordination between governor and candidate or between candidates"},
    {"A12", "candidate more than one nominal group from its governor, relative clause, or unsplit proclitic"},
    {"A13", "omitted mubtada, vocative, conditional, oath or exception frame"},
    {"A14", "letter veto empties every chunking"},
    {"A15", "proper-noun or diptote reading on an article-less tanwin-less word"},
    {"A16", "subject gender or number not unanimous"},
    {"A17", "class not Certain for dual or sound plural, estimated case, or diptote genitive fatha"},
    {"A18", "pronoun subject, or plural-suffix verb with explicit nominal and no letter cue"},
    {"A19", "valence alone: an intransitive verb does not prove that its one nominal is the subject (adverbial, hal or place accusative)"},
    {"A20", "indefinite object candidate (adverbial, tamyiz, masdar or time noun possible) or a zarf-list head taken as a mudaf"},
    {"A21", "gender or plural-kind evidence is a spelling heuristic: no pack gender, or a synthesised sound-plural letter reading"},
    {"A22", "idafa-looking pair that may be a fronted accusative object: dual or sound-plural term, or a verb follows the pair"},
    {"A23", "speech verb followed by two or more nominals: an unpunctuated quotation may hide the real subject and object"},
    {"A39", "marked-order-inversion: typed marks put the accusative before the nominative after the verb (fronted object or a writer error)"},
    {"A41", "mark-conflict: the written final mark names another case than the role's position-derived case"},
    {"A42", "construct-state: an order-derived object directly follows a nominal that may be the first term of an idafa, and its bare fatha may be a diptote genitive"},
}};

}

// The index is not range-checked, so r must be one of the declared enumerators.
std::string_view role_name(Role r) { return kRoleNames[static_cast<std::size_t>(r)]; }

std::string_view case_name(Case c)
{
    switch (c) {
    case Case::Nominative: return "Nominative";
    case Case::Accusative: return "Accusative";
    case Case::Genitive: return "Genitive";
    }
    // Reached only when c holds a value that is no enumerator, such as one cast from an integer.
    // The same holds for the final returns of the other switches that list each enumerator.
    return "";
}

std::string_view governor_kind_name(GovernorKind k)
{
    switch (k) {
    case GovernorKind::Jarr: return "Jarr";
    case GovernorKind::Inna: return "Inna";
    case GovernorKind::Kana: return "Kana";
    case GovernorKind::Nasb: return "Nasb";
    case GovernorKind::Jazm: return "Jazm";
    }
    return "";
}

std::optional<Case> implied_case(Role r)
{
    switch (r) {
    case Role::Fail:
    case Role::NaibFail:
    case Role::Mubtada:
    case Role::Khabar:
    // Inna and kana are mirror images: inna puts its ism in the accusative and leaves its khabar
    // nominative, while kana leaves its ism nominative and puts its khabar in the accusative. That
    // is why the ism and khabar roles are split between the two groups.
    case Role::KhabarInna:
    case Role::IsmKana:
        return Case::Nominative;
    case Role::MafulBihi:
    case Role::IsmInna:
    case Role::KhabarKana:
        return Case::Accusative;
    case Role::MudafIlayh:
    case Role::Majrur:
        return Case::Genitive;
    // A mudaf takes its case from its own place in the clause and a naat copies the noun it
    // describes, so the role alone settles nothing.
    case Role::Mudaf:
    case Role::Naat:
    case Role::Other:
        return std::nullopt;
    }
    return std::nullopt;
}

std::string Basis::debug() const
{
    switch (kind) {
    // The only kind that prints its list, for example ClosedList("jarr_particles"). The name is
    // inserted as it is, without escaping.
    case Kind::ClosedList: return "ClosedList(\"" + list + "\")";
    case Kind::LetterEnding: return "LetterEnding";
    case Kind::AttachedPronoun: return "AttachedPronoun";
    case Kind::GenderAgreement: return "GenderAgreement";
    case Kind::Position: return "Position";
    case Kind::Valence: return "Valence";
    case Kind::OrderAndMarks: return "OrderAndMarks";
    }
    return "";
}

std::string_view abstain_name(AbstainCode c) { return kAbstain[static_cast<std::size_t>(c)].name; }
std::string_view abstain_text(AbstainCode c) { return kAbstain[static_cast<std::size_t>(c)].text; }

std::string Reason::display() const
{
    // Joins code and wording, so A2 gives "A2 more than 8 chunkings or 64 tokens". Both parts are
    // string views, which have no operator+, hence the conversions to std::string.
    auto coded = [](AbstainCode c) { return std::string(abstain_name(c)) + " " + std::string(abstain_text(c)); };
    switch (kind) {
    case Kind::AlternativesDisagree: return "chunkings disagree (R23)";
    case Kind::MissingReading: return coded(AbstainCode::A1);
    case Kind::AmbiguousGovernor: return coded(AbstainCode::A3);
    case Kind::Coordination: return coded(AbstainCode::A11);
    case Kind::LongDistance: return coded(AbstainCode::A12);
    // Shows the offending text instead of the table's wording, so the A6 is written out by hand
    // and must match the code that code_of returns for this kind.
    case Kind::GardenPath: return "A6 garden path at `" + text + "`";
    case Kind::Cap: return coded(AbstainCode::A2);
    case Kind::Abstain: return coded(code);
    case Kind::OutsideRules: return "no rule of the closed set assigns a role";
    }
    return "";
}

std::string Reason::debug() const
{
    switch (kind) {
    case Kind::AlternativesDisagree: return "AlternativesDisagree";
    case Kind::MissingReading: return "MissingReading";
    case Kind::AmbiguousGovernor: return "AmbiguousGovernor";
    case Kind::Coordination: return "Coordination";
    case Kind::LongDistance: return "LongDistance";
    case Kind::GardenPath: return "GardenPath(\"" + text + "\")";
    case Kind::Cap: return "Cap";
    // Keeps the generic kind visible: an abstention with code A3 prints "Abstain(A3)", while the
    // AmbiguousGovernor kind prints its own name, although display gives the same text for both.
    case Kind::Abstain: return "Abstain(" + std::string(abstain_name(code)) + ")";
    case Kind::OutsideRules: return "OutsideRules";
    }
    return "";
}

std::optional<AbstainCode> Reason::code_of() const
{
    switch (kind) {
    case Kind::MissingReading: return AbstainCode::A1;
    case Kind::AmbiguousGovernor: return AbstainCode::A3;
    case Kind::Coordination: return AbstainCode::A11;
    case Kind::LongDistance: return AbstainCode::A12;
    case Kind::GardenPath: return AbstainCode::A6;
    case Kind::Cap: return AbstainCode::A2;
    // The stored code is read for this kind alone; for the others it is just the default and
    // carries no meaning.
    case Kind::Abstain: return code;
    // AlternativesDisagree and OutsideRules land here, as they have no numbered code. A newly
    // added kind would land here too, without a compiler warning.
    default: return std::nullopt;
    }
}

std::optional<Role> unique_role(const TokenVerdict& v)
{
    // Both conditions are needed. A lone role does not count while the verdict is undecided, and a
    // decided verdict holding both Fail and Mubtada still has no unique role.
    if (v.decided && v.roles.size() == 1)
        return *v.roles.begin();
    return std::nullopt;
}

RoleAnalysis abstain_all(std::size_t tokens, const Reason& reason)
{
    // Only the verdicts and the reason are filled in. The token list and the chunk analyses stay
    // empty and the closed lists pointer stays null, so the result's verdicts can outnumber its
    // tokens.
    RoleAnalysis a;
    // New verdicts start undecided, with no roles and idafa at 2, which is already the state an
    // abstention needs. With zero tokens there are no verdicts, and the reason below is the only
    // trace.
    a.verdicts.resize(tokens);
    for (auto& v : a.verdicts)
        v.reason = reason;
    // Repeated at sentence level, so the cause can be read without looking at a verdict.
    a.reason = reason;
    return a;
}

}
