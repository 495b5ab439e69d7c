/*
 * Defines the records that role assignment reads from and reports in. RoleInput answers questions
 * about a sentence by token index, and LatticeView answers them from a vector of lattice tokens
 * that it refers to but does not own. A ChunkVerdict has room for one role, or a reason for having
 * none, while a TokenVerdict holds a set of roles with a decided flag, which unique_role reduces
 * to a single role where it can. RoleAnalysis gathers both levels together with the tokens, the
 * closed lists and the switches.
 */
#pragma once

#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/lattice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The vocabulary of role assignment: roles, cases, governors, the evidence behind a role and the
// numbered reasons for abstaining, and the records a sentence's analysis is handed back in.
namespace calvera::orq::roles {

// The values double as indexes into the name table, so they must stay consecutive from 0. They
// also set the iteration order of the role sets.
enum class Role : std::uint8_t {
    Fail = 0,
    NaibFail = 1,
    MafulBihi = 2,
    Mubtada = 3,
    Khabar = 4,
    IsmInna = 5,
    KhabarInna = 6,
    IsmKana = 7,
    KhabarKana = 8,
    Mudaf = 9,
    MudafIlayh = 10,
    Majrur = 11,
    Naat = 12,
    Other = 13,
};

enum class Case : std::uint8_t { Nominative = 0, Accusative = 1, Genitive = 2 };
enum class GovernorKind : std::uint8_t { Jarr = 0, Inna = 1, Kana = 2, Nasb = 3, Jazm = 4 };

[[nodiscard]] std::string_view role_name(Role);
[[nodiscard]] std::string_view case_name(Case);
[[nodiscard]] std::string_view governor_kind_name(GovernorKind);
// The case that a role's position implies; none for Mudaf, Naat and Other.
[[nodiscard]] std::optional<Case> implied_case(Role);

struct Basis {
    enum class Kind : std::uint8_t { ClosedList, LetterEnding, AttachedPronoun, GenderAgreement, Position, Valence, OrderAndMarks };
    Kind kind = Kind::Position;
    std::string list;  // the class name of a ClosedList basis
    [[nodiscard]] std::string debug() const;
    bool operator==(const Basis&) const = default;
};

// An enumerator's value is its position, not the number in its name: A23 is 22, but A39 is 23.
// Cast a code to an integer only to index the table, never to print it.
enum class AbstainCode : std::uint8_t {
    A1, A2, A3, A4, A5, A6, A7, A8, A9, A10, A11, A12, A13, A14, A15, A16, A17, A18, A19, A20, A21, A22, A23, A39, A41, A42
};
// Kept by hand, and it sizes the abstain table: 23 codes from A1 to A23, plus A39, A41 and A42.
// Raise it with each new code.
inline constexpr std::size_t kAbstainCodeCount = 26;

[[nodiscard]] std::string_view abstain_name(AbstainCode);
[[nodiscard]] std::string_view abstain_text(AbstainCode);

struct Reason {
    enum class Kind : std::uint8_t { AlternativesDisagree, MissingReading, AmbiguousGovernor, Coordination, LongDistance, GardenPath, Cap, Abstain, OutsideRules };
    Kind kind = Kind::OutsideRules;
    // Part of the defaulted comparison, so two garden paths at different words are unequal.
    std::string text;              // GardenPath
    AbstainCode code = AbstainCode::A1;  // Abstain

    // The braces fill the fields by position, so kind, text and code must stay declared in this
    // order.
    [[nodiscard]] static Reason abstain(AbstainCode c) { return Reason{Kind::Abstain, {}, c}; }
    // Meant for kinds that need no further data. GardenPath made this way has an empty text and
    // displays nothing between its backquotes, and Abstain made this way always means A1.
    [[nodiscard]] static Reason of(Kind k) { return Reason{k, {}, AbstainCode::A1}; }
    // The text shown after "roles: ".
    [[nodiscard]] std::string display() const;
    [[nodiscard]] std::string debug() const;
    // The abstain code the reason stands for (A1 for MissingReading, A3 for AmbiguousGovernor ...), if any.
    [[nodiscard]] std::optional<AbstainCode> code_of() const;
    bool operator==(const Reason&) const = default;
};

struct ChunkVerdict {
    // Zero is a valid index, so the lack of a governor is an empty optional and not 0.
    std::optional<std::size_t> governor;
    std::optional<std::size_t> khabar_excluded_by;
    std::vector<Basis> bases;
    std::optional<Reason> reason;
    std::optional<std::pair<std::size_t, GovernorKind>> governed_by;
    bool path_sound = true;
    std::optional<Role> role;

    // Sets the role and leaves the reason empty; abstention does the opposite. A
    // default-constructed verdict has neither, so test the field you need instead of inferring it
    // from the other.
    [[nodiscard]] static ChunkVerdict certain(Role r, std::optional<std::size_t> governor, Basis basis)
    {
        ChunkVerdict v;
        v.role = r;
        v.governor = governor;
        v.bases.push_back(std::move(basis));
        return v;
    }
    [[nodiscard]] static ChunkVerdict abstention(AbstainCode c)
    {
        ChunkVerdict v;
        v.reason = Reason::abstain(c);
        return v;
    }
    // Other is a role that has been assigned, not an abstention: the role is set and there is no
    // reason.
    [[nodiscard]] static ChunkVerdict position_other() { return certain(Role::Other, std::nullopt, Basis{Basis::Kind::Position, {}}); }
};

struct ClauseRecord {
    std::optional<std::size_t> anchor;
    std::size_t start = 0;
    std::size_t end = 0;
    std::uint8_t clause_kind = 5;
};

struct ChunkAnalysis {
    std::vector<ClauseRecord> clauses;
    std::vector<ChunkVerdict> verdicts;
};

struct TokenVerdict {
    std::optional<std::size_t> governor;
    std::vector<Basis> bases;
    std::optional<Reason> reason;
    std::optional<std::pair<std::size_t, GovernorKind>> governed_by;
    // A set, so the same role added twice counts once and unique_role can still return it.
    std::set<Role> roles;
    std::set<Case> letter_cases;
    // Starts false, so a verdict that nobody completes reads as undecided even if it has gathered
    // roles.
    bool decided = false;
    std::uint8_t idafa = 2;  // 0 first term of an idafa, 1 not, 2 undecided
};

[[nodiscard]] std::optional<Role> unique_role(const TokenVerdict&);

// The sentence as role assignment reads it.
class RoleInput {
public:
    virtual ~RoleInput() = default;
    [[nodiscard]] virtual std::size_t token_count() const = 0;
    // Derived from token_count, so an implementation need not supply it; an override must give the
    // same answer.
    [[nodiscard]] virtual bool is_empty() const { return token_count() == 0; }
    [[nodiscard]] virtual std::optional<std::string> token_text(std::size_t index) const = 0;
    // Returned by value: LatticeView copies the whole vector on each call, so a loop should fetch
    // the readings once and keep them.
    [[nodiscard]] virtual std::vector<LatticeReading> token_readings(std::size_t index) const = 0;
    [[nodiscard]] virtual std::optional<TokenSplit> token_split(std::size_t index) const = 0;
    [[nodiscard]] virtual bool split_check(std::size_t index) const = 0;
    // Optional to override. LatticeView does not, so its tokens all have hint 0.
    [[nodiscard]] virtual std::uint8_t token_hint(std::size_t) const { return 0; }
};

// The view over lattice tokens that every caller passes.
class LatticeView final : public RoleInput {
public:
    // Stores a reference, not a copy. The vector must outlive the view, so do not pass a
    // temporary, and later changes to the vector show through.
    explicit LatticeView(const std::vector<LatticeToken>& tokens) : m_tokens(tokens) {}
    [[nodiscard]] std::size_t token_count() const override { return m_tokens.size(); }
    // Past the end there is no value, whereas a token whose text is empty gives a present but
    // empty string.
    [[nodiscard]] std::optional<std::string> token_text(std::size_t i) const override
    {
        return i < m_tokens.size() ? std::optional<std::string>(m_tokens[i].text) : std::nullopt;
    }
    [[nodiscard]] std::vector<LatticeReading> token_readings(std::size_t i) const override
    {
        return i < m_tokens.size() ? m_tokens[i].readings : std::vector<LatticeReading>{};
    }
    [[nodiscard]] std::optional<TokenSplit> token_split(std::size_t i) const override
    {
        return i < m_tokens.size() ? m_tokens[i].split : std::nullopt;
    }
    // The bounds test has to come first, as it stops the element access for an index past the end,
    // which then answers false.
    [[nodiscard]] bool split_check(std::size_t i) const override { return i < m_tokens.size() && m_tokens[i].whole_known; }

private:
    const std::vector<LatticeToken>& m_tokens;
};

struct RoleToken {
    std::string text;
    std::vector<LatticeReading> readings;
    std::optional<TokenSplit> split;
    bool split_ok = false;
    std::uint8_t hint = 0;
};

struct RoleSwitches {
    // All the switches start on, so a caller has to turn one off explicitly.
    bool order_marks = true;
    bool mark_conflict = true;
    bool construct_guard = true;
};

struct RoleAnalysis {
    std::vector<RoleToken> tokens;
    // Shared and read-only: the lists stay alive as long as an analysis holds them. It can be
    // null, as in the result of abstain_all, so check it before use.
    std::shared_ptr<const ClosedLists> closed;
    RoleSwitches switches;
    std::vector<ChunkAnalysis> chunk_analyses;
    std::vector<TokenVerdict> verdicts;
    // Applies to the sentence as a whole; each verdict has a reason of its own.
    std::optional<Reason> reason;
};

[[nodiscard]] RoleAnalysis abstain_all(std::size_t tokens, const Reason& reason);

}
