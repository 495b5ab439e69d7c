#pragma once

// A Hunspell ".aff"/".dic" pair held in memory, for the checkers and suggestion engines that answer
// word by word without a `hunspell` process. Only the plain part of the format is accepted:
// one-character flags, prefixes and suffixes with continuation flags and cross products,
// FORBIDDENWORD, NOSUGGEST and the TRY, KEY, MAP and REP tables. A dictionary that needs compounding,
// circumfixes, flag aliases or conversion tables is refused whole rather than checked wrongly.

#include "base/string_hash.h"
#include "proof/hunspell/dictionary_folders.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::proof::hunspell {

// Bit i is the i-th smallest flag character the dictionary uses.
struct FlagSet {
    std::uint64_t low = 0;
    std::uint64_t high = 0;

    [[nodiscard]] bool empty() const { return low == 0 && high == 0; }
    [[nodiscard]] bool intersects(const FlagSet& other) const
    {
        return (low & other.low) != 0 || (high & other.high) != 0;
    }
    // Every flag of this set is in `other`.
    [[nodiscard]] bool subset_of(const FlagSet& other) const
    {
        return (low & ~other.low) == 0 && (high & ~other.high) == 0;
    }
    void set(std::size_t bit)
    {
        if (bit < 64)
            low |= std::uint64_t{1} << bit;
        else
            high |= std::uint64_t{1} << (bit - 64);
    }
    friend bool operator==(const FlagSet&, const FlagSet&) = default;
    friend auto operator<=>(const FlagSet&, const FlagSet&) = default;
};

struct ConditionItem {
    enum Kind : std::uint8_t { Any = 0, Char = 1, Class = 2 };
    Kind kind = Any;
    bool negated = false;
    char32_t ch = 0;
    std::vector<char32_t> members;
    friend bool operator==(const ConditionItem&, const ConditionItem&) = default;
};

struct AffixRule {
    std::string strip;
    std::string affix;
    std::vector<ConditionItem> condition;  // one item per character; empty matches every stem
    std::string condition_text;
    FlagSet flag;
    FlagSet continuation;
    char32_t flag_char = 0;
    bool cross_product = false;
};

struct SuffixGroup {
    std::vector<std::uint32_t> rules;
    std::string strip;
};

struct AffixDictionary {
    std::unordered_map<std::string, std::vector<SuffixGroup>, base::StringHash, std::equal_to<>> suffix_index;
    FlagSet forbidden_flags;
    FlagSet nosuggest_flags;
    std::size_t max_suffix_chars = 0;
    std::string stem_text;
    std::vector<std::uint32_t> stem_ends{0};
    std::vector<std::uint16_t> stem_flag_set;
    std::vector<FlagSet> flag_sets;
    std::vector<std::uint32_t> stem_index;
    std::vector<char32_t> flag_chars;
    std::vector<AffixRule> prefixes;
    std::vector<AffixRule> suffixes;
    std::string try_text;
    std::string key_text;
    std::vector<std::vector<char32_t>> map_groups;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::vector<std::string> labels;

    [[nodiscard]] std::size_t stem_count() const { return stem_flag_set.size(); }
    [[nodiscard]] std::string_view stem(std::size_t i) const
    {
        return std::string_view(stem_text).substr(stem_ends[i], stem_ends[i + 1] - stem_ends[i]);
    }
};

inline constexpr std::uint32_t kEmptyStemSlot = 0xFFFFFFFFu;
inline constexpr std::size_t kMaxStemBytes = 120;

// The condition of an affix rule: "." alone is empty, "[...]" a class, "[^...]" a negated one.
[[nodiscard]] tl::expected<std::vector<ConditionItem>, std::string> parse_affix_condition(std::string_view text);

// The whole texts of both files, already UTF-8; nothing else is read. The error is one line
// naming the first fault ("line 12: COMPOUNDFLAG is not supported").
[[nodiscard]] tl::expected<AffixDictionary, std::string> load_affix_dictionary(std::string_view aff_text,
                                                                               std::string_view dic_text,
                                                                               std::vector<std::string> labels);

// The hash of the stem index and a stem's first slot in a table of `slots` (a power of two),
// shared by building and looking up.
[[nodiscard]] std::uint64_t stem_hash(std::string_view bytes);
[[nodiscard]] std::size_t stem_slot(std::uint64_t hash, std::size_t slots);

// Reads and decodes the pair and loads it, labelled "Hunspell dictionary {dic path}".
[[nodiscard]] tl::expected<AffixDictionary, std::string> load_hunspell_dictionary(const DictionaryFiles& files);

// ---- lookups ----

[[nodiscard]] bool condition_item_matches(const ConditionItem& item, char32_t c);
// The stem's flags, or nothing when it is not listed or its flags meet `exclude`.
[[nodiscard]] std::optional<FlagSet> word_flags(const AffixDictionary& dict, std::string_view stem,
                                                const FlagSet& exclude);
// A stem, or a stem with one or two suffixes, a prefix, or a prefix and a suffix, as the flags and
// conditions allow. Stems whose flags meet `exclude` count as absent, with all their forms.
[[nodiscard]] bool word_known(const AffixDictionary& dict, std::string_view word, const FlagSet& exclude);
// Also "Paris" through "paris", and "PARIS" through "Paris" or "paris".
[[nodiscard]] bool word_known_any_case(const AffixDictionary& dict, std::string_view word, const FlagSet& exclude);

enum class CaseShape : std::uint8_t { Lower = 0, Capitalized = 1, Upper = 2, Mixed = 3 };
[[nodiscard]] CaseShape case_shape(std::string_view word);
// The first character by its full upper-case mapping ("ßa" gives "SSa").
[[nodiscard]] std::string capitalize_first_letter(std::string_view word);

// ---- walking the stems ----

struct WordListCursor {
    std::string prefix;
    const AffixDictionary* dictionary = nullptr;
    std::size_t next = 0;  // the first stem not less than the prefix
    std::size_t count = 0;

    // The next stem that begins with the prefix, or nothing once one does not.
    [[nodiscard]] std::optional<std::string_view> step();
};
[[nodiscard]] WordListCursor word_list_lower_bound(const AffixDictionary& dict, std::string_view prefix);

// The stem, its suffixed forms, forms with a second suffix, prefixed forms and, for cross
// products, prefixed suffixed forms; empty for a stem not listed or forbidden.
[[nodiscard]] std::vector<std::string> expand_word_forms(const AffixDictionary& dict, std::string_view stem);

}
