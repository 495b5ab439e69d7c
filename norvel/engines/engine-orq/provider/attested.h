#pragma once

#include "engines/engine-orq/provider/pack.h"
#include "engines/engine-orq/provider/switches.h"
#include "engines/engine-orq/text/token.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The pack entries a typed word can stand for: the entries under its skeleton whose spellings its
// marks allow, the readings assembled from prefix + stem + suffix where the pack lists only the stem,
// and the attached pronouns such an assembly finds at the end of the word.
namespace calvera::orq::provider {

inline constexpr std::size_t kMaxBoundaryPositions = 65;
inline constexpr std::size_t kMaxAssembledReadings = 4096;
inline constexpr std::size_t kMaxMemoWords = 4095;
inline constexpr std::size_t kMaxMemoReadings = 65536;

[[nodiscard]] bool spelling_matches_exactly(const PackEntry& entry, std::string_view typed);
// The entry's spelling contradicts no typed mark: same letters, the same shaddas, and every short
// vowel, tanwin or sukun typed before the last letter also written there. The ending is free.
[[nodiscard]] bool spelling_compatible(const PackEntry& entry, std::string_view typed);
// Exact spellings hide entries that are only compatible; references live as long as the pack.
[[nodiscard]] std::vector<const PackEntry*> compatible_entries(const OrqPack& pack, std::string_view typed);

[[nodiscard]] bool attested_assembly_enabled(const PackEntry& entry, const SwitchMap& switches);
[[nodiscard]] bool same_word_class_family(const PackEntry& a, const PackEntry& b);
[[nodiscard]] std::vector<PackEntry> assemble_attested_readings(const OrqPack& pack, std::string_view word);
[[nodiscard]] std::vector<PackEntry> attested_readings(const OrqPack& pack, std::string_view word, const SwitchMap& switches);
// The pronoun texts (ه, ها, هم ...) an attested prefix + stem + pronoun analysis finds; none when no
// analysis was found.
[[nodiscard]] std::optional<std::set<std::string>> attached_pronoun_texts(const OrqPack& pack, std::string_view word);

inline constexpr std::string_view kSuffixCellBoundary = "A31 suffix-cell-boundary: normalized suffix has no validated literal raw cut";

struct SuffixCut {
    std::string stem;  // the typed text before the suffix
};
struct CutFailure {
    std::string_view reason;
};
using RawCut = std::variant<SuffixCut, CutFailure>;

[[nodiscard]] RawCut raw_suffix_cut(std::string_view typed, std::string_view folded_suffix);
// The longest inventory suffix the folded word ends with (two letters at least stay for the stem).
[[nodiscard]] std::optional<RawCut> find_inventory_suffix(std::string_view typed, const std::set<std::string>& inventory);
// The same, with the word's skeleton (`text::lookup_skeleton(typed)`) worked out by the caller.
[[nodiscard]] std::optional<RawCut> find_inventory_suffix(std::string_view typed, std::string_view skeleton, const std::set<std::string>& inventory);

// The lexicon-proven split: the stems in front of the pronouns the attested provider finds that the
// pack lists as suffix lexemes. None when no such split applies.
struct ProvenSplit {
    std::vector<std::string> stems;
};
[[nodiscard]] std::optional<std::variant<ProvenSplit, CutFailure>> proven_pronoun_split(const OrqPack& pack, const SwitchMap& switches,
                                                                                        std::string_view typed);
[[nodiscard]] const std::set<std::string>* pronoun_suffix_inventory(const OrqPack& pack, const SwitchMap& switches);

}

namespace calvera::orq::provider {

// Does the word end with a tatweel lemma (ـه, ـها ...) and keep two letters in front of it?
[[nodiscard]] bool ends_with_tatweel_lemma(const OrqPack& pack, std::string_view word);
// Does it end with a tatweel lemma's ya written as a damma after a bare alif, the speaker's ya mistyped?
[[nodiscard]] bool speaker_ya_test(const OrqPack& pack, std::string_view word);

}

namespace calvera::orq::provider {

inline constexpr std::string_view kFiniteLexemeSubset = "A33 finite-lexeme-subset: assembly cannot replace another or unidentified lexeme";
inline constexpr std::string_view kFiniteNameTier = "A34 finite-name-tier: a proper-noun reading competes with assembled finite evidence";

// The pack entries under a skeleton, or the definite-article entries under it when there are none.
[[nodiscard]] std::vector<const PackEntry*> lexicon_entries(const OrqPack& pack, std::string_view skeleton, const SwitchMap& switches);
// The word's readings from the lexicon and from assembly. Where assembly would stand in for a lexeme
// it does not reproduce, or a verb assembled competes with a proper noun of the same spelling, the
// provider refuses (A33, A34) rather than pick one. The typed vowels then narrow every lexical-class
// tier to its exact spellings, and a tier without one stays whole and unsettled.
[[nodiscard]] TokenReadings token_readings(const OrqPack& pack, std::string_view word, const SwitchMap& switches);

// The last letter carries tanwin, or the letter before a bare final alif or ya does.
[[nodiscard]] bool has_final_tanwin(std::string_view word);
// The provider's first narrowing: a word with final tanwin is no verb, and the best lexical-class tier
// present wins (closed classes before open ones before proper nouns). Never empties the list.
void select_tanwin_and_tier(std::vector<PackEntry>& readings, std::string_view word, const SwitchMap& switches);

inline constexpr std::string_view kFiniteSplitPolicy = "A38 finite-split-policy: assembled readings cannot prove an implicit selector split";
inline constexpr std::size_t kMaxMemoKeyBytes = 1024;
// The token's readings, memoised in the pack under the switch map they were found with. A word the
// pack does not know is split into proclitics and a stem; where a stem is explained only by readings
// assembled from affixes, the split is not proved and the answer is the A38 abstention.
[[nodiscard]] TokenReadings cached_token_readings(const OrqPack& pack, std::string_view token, const SwitchMap& switches);
// The same answer without a copy. `key` is `switch_key(switches)`, worked out once by a caller that
// asks about many words under one map.
[[nodiscard]] std::shared_ptr<const MemoReadings> memo_readings(const OrqPack& pack, std::string_view token, const SwitchMap& switches,
                                                              const SwitchKey& key);
[[nodiscard]] std::shared_ptr<const TokenReadings> shared_token_readings(const OrqPack& pack, std::string_view token,
                                                                       const SwitchMap& switches, const SwitchKey& key);
[[nodiscard]] bool declinable_nominal_stem(const OrqPack& pack, const std::vector<text::MarkCluster>& cells, const SwitchMap& switches,
                                           bool after_article);
[[nodiscard]] bool spelling_owned_by_lexeme(const OrqPack& pack, const std::string& skeleton, std::int64_t lexeme_id);
[[nodiscard]] bool unknown_to_pack(const OrqPack& pack, std::string_view word, const SwitchMap& switches);
// A word the pack does not know that is a dual (stem + ان or يْن) of a noun or adjective it does.
[[nodiscard]] bool attested_dual_ending(const OrqPack& pack, std::string_view word, const SwitchMap& switches);
// Likewise for the construct dual, which has lost its nun (stem + ا or يْ).
[[nodiscard]] bool attested_construct_dual(const OrqPack& pack, std::string_view word, const SwitchMap& switches);

}
