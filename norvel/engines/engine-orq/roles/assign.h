#pragma once

#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/roles/records.h"

#include <memory>

namespace calvera::orq::roles {

// Decides every token's role, or why it has none. Never fails and never guesses: a role stands only
// where the readings the typed marks allow, the closed lists and word order prove it.
[[nodiscard]] RoleAnalysis assign_roles(const RoleInput& input, std::shared_ptr<const ClosedLists> closed, const provider::SwitchMap& switches);

[[nodiscard]] bool letter_veto(const std::vector<RoleToken>& tokens, const ChunkAnalysis& analysis);
[[nodiscard]] TokenVerdict merge_verdicts(const std::vector<RoleToken>& tokens, const std::vector<ChunkAnalysis>& kept, std::size_t token);
[[nodiscard]] bool has_mark_conflict(const std::vector<RoleToken>& tokens, std::size_t token, const TokenVerdict& verdict);
// The cases the word's letter ending allows (sound plurals and duals); empty when it says nothing.
[[nodiscard]] std::set<Case> letter_cases(const RoleToken& token);
// The case a decided token stands in: its role's case, a naat's that of the word it describes.
[[nodiscard]] std::optional<Case> token_case(const RoleAnalysis& analysis, std::size_t token);

}
