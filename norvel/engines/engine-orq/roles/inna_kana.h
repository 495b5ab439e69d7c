#pragma once

#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/frames.h"
#include "engines/engine-orq/roles/records.h"

#include <span>
#include <vector>

// A clause opened by a sister of inna or of kana: the governor's noun (ism) and its predicate
// (khabar), decided by frame kinds, phrase order and definiteness. The case marks are checked later,
// over the whole sentence.
namespace calvera::orq::roles {

// `governor` is the governing token, `head` its frame's head, `kind` InnaHead or KanaHead. Writes the
// verdicts and fills `clause` (anchor the governor, kind 2 for inna, 3 for kana).
void inna_kana_clause_roles(ClauseRecord& clause, const std::vector<RoleToken>& tokens, const ClosedLists& closed, std::size_t governor,
                            std::size_t head, std::span<const FrameRecord> after, std::vector<ChunkVerdict>& verdicts, std::size_t end,
                            FrameKind kind);

}
