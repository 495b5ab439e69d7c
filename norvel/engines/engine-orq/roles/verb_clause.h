#pragma once

#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/frames.h"
#include "engines/engine-orq/roles/records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The verbal sentence: which nominal after the verb is its subject (or the deputy of a passive verb's
// subject) and which its object. Decided from letter endings, an attached subject pronoun, gender
// agreement and, where the switch allows, the typed final marks of two nominals; everywhere else the
// candidates abstain with the numbered reason.
namespace calvera::orq::roles {

// Writes the verdicts of the candidates after the verb frame and fills `clause` (anchor the verb,
// kind 0). Indexes past the end of `verdicts` are dropped.
void verb_clause_roles(ClauseRecord& clause, const std::vector<RoleToken>& tokens, const ClosedLists& closed, const RoleSwitches& switches,
                       const FrameRecord& verb, std::span<const FrameRecord> after, std::vector<ChunkVerdict>& verdicts, std::size_t end);

// The verdict of an object candidate (or, with NaibFail, of a passive verb's deputy subject).
[[nodiscard]] ChunkVerdict object_verdict(const std::vector<RoleToken>& tokens, std::size_t verb, std::size_t candidate, Basis basis,
                                          Role role = Role::MafulBihi);
// Decides two candidates from their typed final marks; false leaves the verdicts untouched.
[[nodiscard]] bool order_marks_roles(const std::vector<RoleToken>& tokens, std::size_t verb, std::span<const FrameRecord> candidates,
                                     std::span<const FrameRecord> after, const std::optional<Reason>& reason,
                                     std::vector<ChunkVerdict>& verdicts, const RoleSwitches& switches);
// A bare fatha on `second` right after a nominal that may head an idafa may be a diptote genitive.
[[nodiscard]] bool construct_state_risk(const std::vector<RoleToken>& tokens, std::size_t first, std::size_t second,
                                        const RoleSwitches& switches);
// 0 masculine, 1 feminine, 2 unknown.
[[nodiscard]] std::uint8_t unanimous_gender(const RoleToken& token);
// 0 singular, 1 dual, 2 plural, 255 unknown.
[[nodiscard]] std::uint8_t unanimous_number(const RoleToken& token);
// The case the final mark shows; none for a kasra, and where the word's ending cannot show a case.
[[nodiscard]] std::optional<Case> mark_case_no_kasra(const std::vector<RoleToken>& tokens, std::size_t token);

}
