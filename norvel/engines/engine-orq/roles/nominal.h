#pragma once

#include "engines/engine-orq/roles/frames.h"
#include "engines/engine-orq/roles/records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The nominal sentence: a subject (mubtada) and its predicate (khabar), read off the phrases a
// clause opens with. The assigner writes a role only where the phrases leave a single reading; a
// definite word after a definite subject may be an adjective or the predicate, a noun after a
// demonstrative may be an apposition, and there it abstains.
namespace calvera::orq::roles {

// The second of exactly two frames, when it is a nominal phrase headed by an indefinite common
// noun: the predicate of a demonstrative subject whose apposition came before it.
[[nodiscard]] std::optional<FrameRecord> indefinite_second_nominal(const std::optional<FrameRecord>& frame,
                                                                   const std::vector<RoleToken>& tokens, std::size_t frame_count);

// Gives the mubtada and khabar of a clause whose first significant frame is `first`, writing into
// `verdicts` (indexes past its end are ignored) and setting the clause's kind to 1 (subject first)
// or 4 (predicate fronted) when it decides.
void nominal_clause_roles(ClauseRecord& clause, const std::vector<RoleToken>& tokens, const FrameRecord& first,
                          std::span<const FrameRecord> after, std::vector<ChunkVerdict>& verdicts, std::size_t start,
                          std::size_t end);

}
