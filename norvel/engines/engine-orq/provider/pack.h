#pragma once

#include "engines/engine-orq/provider/switches.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <tl/expected.hpp>

// The in-memory ORQ pack: lexemes, forms and readings grouped by skeleton, the definite-article
// entries, the affix tables of the attested provider and the ending alternations. Opened once from
// a read-only SQLite file; nothing afterwards queries the database.
namespace calvera::orq::provider {

template <class T>
using Result = tl::expected<T, std::string>;

enum class LexicalClass : std::uint8_t { ClosedAuthored = 0, ClosedOther = 1, Open = 2, ProperNoun = 3 };

struct PackEntry {
    std::optional<std::int64_t> lexeme_id;
    std::string skel;
    std::optional<std::string> surface;
    std::optional<std::string> vocalized;
    std::optional<std::string> stem_vocalized;
    std::optional<std::string> enclitics;
    std::optional<std::string> stem_class;
    std::optional<std::string> lemma;
    std::optional<std::string> pos;
    std::optional<std::string> root;
    std::optional<std::string> wazn;
    std::optional<std::string> verb_form;
    std::optional<std::string> declension;
    std::optional<std::string> lex_source;
    std::optional<std::string> governs_case;
    std::optional<std::string> number_class;
    std::map<std::string, std::string> features;
    LexicalClass lexical_class = LexicalClass::Open;
    std::set<std::string> open_features;
    std::uint8_t attested_finite = 0;
    std::uint8_t mood_open = 0;
    std::uint8_t number_open = 0;

    [[nodiscard]] std::string feature(const std::string& name) const
    {
        auto it = features.find(name);
        return it == features.end() ? std::string() : it->second;
    }
    bool operator==(const PackEntry&) const = default;
};

struct AlternationRow {
    std::string klass;  // the column "class"
    std::string case_mood;
    std::string state;
    std::optional<std::string> number;
    std::string ending;
    bool operator==(const AlternationRow&) const = default;
};

struct AffixRecord {
    std::string klass;
    std::string surface;
    std::map<std::string, std::string> features;
    bool operator==(const AffixRecord&) const = default;
};

struct EncliticRecord {
    std::string klass;
    std::string surface;
    std::map<std::string, std::string> features;
    std::string pronoun;
    bool operator==(const EncliticRecord&) const = default;
};

using EntryMap = std::map<std::string, std::vector<PackEntry>>;

struct AttestedProvider {
    std::map<std::string, std::vector<AffixRecord>> prefixes;
    std::map<std::string, std::vector<AffixRecord>> suffixes;
    std::set<std::tuple<std::string, std::string, std::string>> compat;
    std::map<std::string, std::vector<EncliticRecord>> enclitics;
};

// The readings of one typed word, or the policy text under which the provider refuses to give any.
struct TokenReadings {
    std::vector<PackEntry> readings;
    std::optional<std::string> abstention;
    bool tier_settled = true;
    bool operator==(const TokenReadings&) const = default;
};

// One memoised answer: the readings a rule sees, and whether the whole word, before any proclitic was
// split off, had readings of its own.
struct MemoReadings {
    TokenReadings answer;
    bool whole_word_read = false;
};

// Answers are shared and never changed once stored, so a caller keeps its answer alive after the memo
// has been emptied and no lookup copies readings.
struct ReadingMemo {
    std::optional<SwitchKey> switches;
    std::map<std::string, std::shared_ptr<const MemoReadings>, std::less<>> words;
    std::size_t readings = 0;
};

struct OrqPack {
    std::vector<AlternationRow> alternations;
    EntryMap entries;
    EntryMap definite_entries;
    std::set<std::string> tatweel_lemmas;
    std::set<std::string> attached_pronoun_lemmas;
    std::set<std::string> oblique_only_lemmas;
    AttestedProvider affix_tables;
    // Behind a pointer so that the pack stays movable; locked for one lookup or one store only.
    std::unique_ptr<std::mutex> reading_cache_lock = std::make_unique<std::mutex>();
    mutable ReadingMemo reading_cache;
    // The attested provider's memos: the unfiltered assembled readings and the attached pronouns of
    // each typed word. Each lock is held for one lookup or one store, never during an assembly.
    std::unique_ptr<std::mutex> attested_lock = std::make_unique<std::mutex>();
    mutable std::map<std::string, std::vector<PackEntry>> reading_memo;
    mutable std::size_t reading_memo_count = 0;
    std::unique_ptr<std::mutex> pronoun_lock = std::make_unique<std::mutex>();
    mutable std::map<std::string, std::optional<std::set<std::string>>> pronoun_memo;
};

// Files the entry under its skeleton unless an equal entry is already there; empties the memo.
void insert_pack_entry(OrqPack& pack, PackEntry entry);
// The value after "governs_case=" in a lexeme's evidence text, up to "; ".
[[nodiscard]] std::optional<std::string> governs_case_from_evidence(std::string_view evidence);
void build_definite_entries(OrqPack& pack);

[[nodiscard]] Result<OrqPack> open_orq_pack(const std::string& path);

[[nodiscard]] bool affix_compatible(const AttestedProvider&, const std::string& kind, const std::string& a, const std::string& b);
[[nodiscard]] bool covered_by_assembly(const AttestedProvider&, const PackEntry& entry);

// Verb lemma -> transitivity codes (0 intransitive, 1 transitive, 2 ditransitive).
using VerbValence = std::map<std::string, std::set<std::uint8_t>>;
[[nodiscard]] Result<VerbValence> load_verb_valence(const std::string& path);

}
