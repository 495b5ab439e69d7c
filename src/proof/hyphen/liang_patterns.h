#pragma once

// Liang's hyphenation patterns (F. M. Liang, "Word Hy-phen-a-tion by Com-put-er", 1983): letters
// of a word framed by boundary markers, every substring looked up, the largest digit per gap kept,
// an odd digit allowing a break. Patterns come as TeX pattern text or as the pattern files of the
// hyphen dictionaries that Linux distributions install.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace calvera::proof::hyphen {

// Letter codes are packed 6 bits each into a key, so a set knows codes 2 to 62 and a pattern
// holds at most 20 letters (120 bits, with the letter count in the top 8).
inline constexpr std::uint8_t kBoundaryCode = 1;
inline constexpr std::uint8_t kFirstLetterCode = 2;
inline constexpr std::uint8_t kLastLetterCode = 62;
inline constexpr std::size_t kMaxPatternLetters = 20;

struct PatternKey {
    std::uint64_t hi = 0;  // letter count in bits 56-63 (bits 120-127 of the whole key)
    std::uint64_t lo = 0;

    friend bool operator==(const PatternKey&, const PatternKey&) = default;
};

// One language's patterns; built once, read-only afterwards and then safe to share between threads.
class LiangPatternSet {
public:
    // The code of a letter, 0 when the set has none for it.
    [[nodiscard]] std::uint8_t code_of(char32_t c) const;
    // The code of a letter, given the next free code when it has none; none when the codes are spent.
    [[nodiscard]] std::optional<std::uint8_t> ensure_code(char32_t c);

    // Stores the digits of a pattern (letter count + 1 of them), replacing any pattern with the same letters.
    void store(std::span<const std::uint8_t> codes, std::span<const std::uint8_t> digits);
    // The digits stored for exactly these letters; empty when there is no such pattern.
    [[nodiscard]] std::span<const std::uint8_t> find(PatternKey key) const;
    // Whether some pattern starts with these letters (a pattern counts as its own prefix).
    [[nodiscard]] bool has_prefix(PatternKey key) const;

    void store_exception(std::string word, std::vector<std::uint32_t> positions);
    [[nodiscard]] const std::vector<std::uint32_t>* exception(std::string_view word) const;

    [[nodiscard]] std::size_t longest() const { return m_longest; }
    [[nodiscard]] std::size_t pattern_count() const { return m_pattern_count; }
    [[nodiscard]] std::size_t exception_count() const { return m_exceptions.size(); }
    [[nodiscard]] std::uint8_t next_code() const { return m_next_code; }

private:
    struct Slot {
        PatternKey key;
        std::uint32_t digits = 0;  // offset into m_digits; kPrefixOnly for a prefix of longer patterns
        bool used = false;
    };
    static constexpr std::uint32_t kPrefixOnly = 0xFFFF'FFFF;

    [[nodiscard]] const Slot* slot(PatternKey key) const;
    Slot& insert_slot(PatternKey key);
    void grow();

    std::array<std::uint8_t, 128> m_ascii = make_ascii();
    std::vector<std::pair<char32_t, std::uint8_t>> m_others;  // in order of first appearance
    std::vector<std::pair<char32_t, std::uint8_t>> m_sorted;  // the same, by code point, for lookups
    std::uint8_t m_next_code = kFirstLetterCode;
    std::vector<Slot> m_slots;  // open addressing, a power of two in size
    std::size_t m_used = 0;
    std::vector<std::uint8_t> m_digits;
    std::size_t m_pattern_count = 0;
    std::size_t m_longest = 0;
    std::unordered_map<std::string, std::vector<std::uint32_t>> m_exceptions;

    static std::array<std::uint8_t, 128> make_ascii()
    {
        std::array<std::uint8_t, 128> a{};
        a['.'] = kBoundaryCode;
        return a;
    }
};

// The key of `codes` (at most 20 of them).
[[nodiscard]] PatternKey pattern_key(std::span<const std::uint8_t> codes);

// TeX pattern text: "\patterns{...}" and "\hyphenation{...}" blocks, "%" comments. Never fails:
// what cannot be used is skipped.
[[nodiscard]] LiangPatternSet parse_liang_patterns(std::string_view text);
// One pattern such as "hy3ph" or ".ach4"; dropped when it has no letter, more than 20, or a new
// letter once the codes are spent.
void add_liang_pattern(LiangPatternSet& set, std::string_view token);
// One exception such as "ta-ble": the word lower-cased, the positions counted in the token's characters.
void add_hyphenation_exception(LiangPatternSet& set, std::string_view token);

// The digit of every gap of the word (n + 1 of them: before each letter and after the last);
// none when a letter has no code in the set.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> liang_gap_values(const LiangPatternSet& set,
                                                                        std::span<const char32_t> word);

// A hyphen dictionary file: its first line names the character set, then one pattern per line,
// the hyphen minimums as keywords, and "NEXTLEVEL" before the patterns of a second level that
// hyphenates the parts between the first level's breaks (compound words).
struct HyphenDic {
    std::vector<LiangPatternSet> levels;
    std::uint32_t left_min = 0;  // 0 when the file does not say
    std::uint32_t right_min = 0;
};

// Never fails: an unknown character set gives a dictionary without patterns.
[[nodiscard]] HyphenDic read_hyphen_dic(std::string_view bytes);

// Break positions of a lower-case word by the dictionary's levels: letter indices k (a hyphen
// before letter k), ascending, 0 < k < n. None when a letter is unknown to every level.
[[nodiscard]] std::optional<std::vector<std::uint32_t>> hyphen_dic_breaks(const HyphenDic& dic,
                                                                          std::span<const char32_t> word);

}
