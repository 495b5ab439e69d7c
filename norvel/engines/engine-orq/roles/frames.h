#pragma once

#include "engines/engine-orq/roles/closed_lists.h"
#include "engines/engine-orq/roles/records.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A clause read from left to right into frames: the particle or verb that opens it, a nominal phrase
// with its idafa chain and the adjectives that agree with it, a preposition with its object, an
// adverb with what it governs, a coordinator, a particle that only marks tense, question or negation,
// or a token that stops the analysis with a reason. The clause assigners read their roles off these.
namespace calvera::orq::roles {

// What one stretch of a clause was read as.
enum class FrameKind : std::uint8_t {
    InnaHead = 1,
    KanaHead = 2,
    NominalPhrase = 5,
    PrepPhrase = 6,
    AdverbPhrase = 7,
    VerbToken = 8,
    CoordinatorToken = 10,
    OpenerToken = 11,
    ParticleToken = 12,
    BlockedToken = 13,
};

struct FrameSlot {
    std::size_t token = 0;
    ChunkVerdict verdict;
};

// A frame covers [start, end); a prepositional frame's start is the preposition's object and its
// head the preposition. The head of a nominal phrase has no slot: the clause gives it its role.
struct FrameRecord {
    std::vector<FrameSlot> slots;
    std::size_t start = 0;
    std::size_t head = 0;
    std::size_t end = 0;
    bool nominal_head = true;
    FrameKind kind = FrameKind::NominalPhrase;
};

// The frames of the clause [start, end) in token order.
[[nodiscard]] std::vector<FrameRecord> clause_frames(const std::vector<RoleToken>& tokens, const ClosedLists& closed, std::size_t start,
                                                     std::size_t end);
// The nominal phrase that starts at `first`: its idafa chain, then the adjectives that agree with its
// last noun. `first_of_clause` is passed to the idafa test of the first pair only.
[[nodiscard]] FrameRecord nominal_phrase(const std::vector<RoleToken>& tokens, std::size_t first, std::size_t end, FrameKind kind,
                                         bool first_of_clause);

struct LeadingPhrases {
    std::vector<FrameRecord> phrases;  // the nominal phrases met before the scan stopped
    std::optional<Reason> reason;      // why it stopped; none when it reached the end of the frames
};
[[nodiscard]] LeadingPhrases leading_phrases(const std::vector<RoleToken>& tokens, std::span<const FrameRecord> frames);

// Could `candidate` describe `noun`: the same decided definiteness, not only a proper noun,
// demonstrative or pronoun, and no unanimous gender or number against the noun's.
[[nodiscard]] bool agrees_as_adjective(const std::vector<RoleToken>& tokens, std::size_t noun, std::size_t candidate);

}
