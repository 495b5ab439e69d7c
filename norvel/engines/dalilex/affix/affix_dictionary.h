#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

// A Hunspell-format dictionary (.aff rules and .dic stems) held in memory for the built-in spell
// checkers and suggestion engines. Only one-character flags, prefixes and suffixes with continuation
// flags and cross products are read; a dictionary that needs compounding or the other features is
// refused whole rather than checked wrongly.
namespace calvera::dalilex::affix {

struct FlagSet {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    [[nodiscard]] bool empty() const { return low == 0 && high == 0; }
    [[nodiscard]] bool meets(const FlagSet& other) const { return (low & other.low) || (high & other.high); }
    [[nodiscard]] bool subset_of(const FlagSet& other) const
    {
        return (low & ~other.low) == 0 && (high & ~other.high) == 0;
    }
    void set(std::size_t bit) { (bit < 64 ? low : high) |= std::uint64_t{1} << (bit % 64); }
    friend bool operator==(const FlagSet&, const FlagSet&) = default;
};

struct ConditionItem {
    std::uint8_t kind = 0;  // 0 any character, 1 one character, 2 a class
    bool negated = false;
    char32_t ch = 0;
    std::vector<char32_t> members;
};

struct AffixRule {
    std::string strip;
    std::string affix;
    std::vector<ConditionItem> condition;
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
    std::unordered_map<std::string, std::vector<SuffixGroup>> suffix_index;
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
    std::vector<std::u32string> map_groups;
    std::vector<std::pair<std::string, std::string>> replacements;
    std::vector<std::string> labels;

    [[nodiscard]] std::size_t stem_count() const { return stem_flag_set.size(); }
    [[nodiscard]] std::string_view stem(std::size_t i) const
    {
        return std::string_view(stem_text).substr(stem_ends[i], stem_ends[i + 1] - stem_ends[i]);
    }
};

inline constexpr std::uint32_t kEmptySlot = 0xFFFFFFFFu;

// The dictionary, or a one-line message ("line {}: ..." with the .aff line number, or a whole-file limit).
[[nodiscard]] tl::expected<AffixDictionary, std::string> load_affix_dictionary(std::string_view aff_text,
                                                                              std::string_view dic_text,
                                                                              std::vector<std::string> labels);
[[nodiscard]] std::uint64_t stem_hash(std::string_view bytes);

// Lookups. A stem whose flags meet the exclusion mask counts as absent, and so do its forms.
[[nodiscard]] const FlagSet* word_flags(const AffixDictionary& dictionary, std::string_view stem, const FlagSet& exclude);
[[nodiscard]] bool word_known(const AffixDictionary& dictionary, std::string_view word, const FlagSet& exclude);
[[nodiscard]] bool word_known_any_case(const AffixDictionary& dictionary, std::string_view word, const FlagSet& exclude);

enum class CaseShape : std::uint8_t { NoCapital = 0, Initial = 1, AllCapitals = 2, Mixed = 3 };
[[nodiscard]] CaseShape case_shape(std::string_view word);
[[nodiscard]] std::string capitalize_first_letter(std::string_view word);

// The stems from the first one not less than the prefix; a walk stops at the first stem that does
// not begin with the prefix.
struct WordListCursor {
    std::string prefix;
    const AffixDictionary* dictionary = nullptr;
    std::size_t next = 0;
    std::size_t count = 0;
    // The current stem, advancing; false once the walk is over.
    bool step(std::string_view& stem);
};
[[nodiscard]] WordListCursor word_list_lower_bound(const AffixDictionary& dictionary, std::string_view prefix);
[[nodiscard]] std::vector<std::string> expand_word_forms(const AffixDictionary& dictionary, std::string_view stem);

}
