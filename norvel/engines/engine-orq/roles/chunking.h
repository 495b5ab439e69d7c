#pragma once

#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/records.h"

#include <vector>

// A sentence may be one clause or several, and a wa may join two nouns or open a new clause, so the
// sentence is not cut once: every set of clause starts that the conjunctions allow is analysed on
// its own, and role assignment keeps what all of them agree on.
namespace calvera::orq::roles {

// The starts of the clauses, ascending, always beginning with 0.
using Chunking = std::vector<std::size_t>;

// The chunking with only the fixed starts first. Enumeration stops taking optional starts once it
// holds more than eight chunkings, so it may hold up to sixteen; role assignment refuses more than eight.
[[nodiscard]] std::vector<Chunking> clause_chunkings(const std::vector<RoleToken>& tokens, const ClosedLists& closed);

// Reads each clause of the chunking into frames, lets its first significant frame choose the clause
// assigner, and gives one verdict per token of the sentence.
[[nodiscard]] ChunkAnalysis analyse_chunking(const std::vector<RoleToken>& tokens, const ClosedLists& closed, const RoleSwitches& switches,
                                             const Chunking& chunking);

}
