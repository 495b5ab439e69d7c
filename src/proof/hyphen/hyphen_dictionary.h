#pragma once

// A compiled list of words with the positions where each may be hyphenated: exact answers before
// the patterns guess. Stored as a raw deflate stream of a front-coded text: the magic line
// "QVHYPH1", then per entry one byte of prefix shared with the previous line, the rest of the
// line, and a line feed. A line is the word with "-" at each permitted break (ab-a-cus-es).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::proof::hyphen {

struct HyphenDictionary {
    std::string keys;                    // every key, in entry order, back to back
    std::vector<std::uint32_t> offsets;  // one more than the entries: 0, then the end of each key
    std::vector<std::uint64_t> masks;    // bit i: a break between character i and character i + 1

    [[nodiscard]] std::size_t size() const { return masks.size(); }
};

// The errors are the loader's whole vocabulary, "hyphenation dictionary: ..." texts.
[[nodiscard]] tl::expected<HyphenDictionary, std::string> load_hyphen_dictionary(std::span<const std::uint8_t> compressed);
// The inflated form, for the loader's tests and for building a list.
[[nodiscard]] tl::expected<HyphenDictionary, std::string> parse_hyphen_dictionary(std::string_view inflated);

// Exact, case-sensitive, whole-word match; entries must be sorted by key bytes.
[[nodiscard]] std::optional<std::uint64_t> hyphen_dictionary_lookup(const HyphenDictionary& dictionary,
                                                                    std::string_view word);
// Key i; i must be below the entry count.
[[nodiscard]] std::string_view hyphen_dictionary_key(const HyphenDictionary& dictionary, std::size_t i);

// The process-wide English list the English route asks first.
// TODO: no English word list ships yet, so this is empty and English words go to the patterns.
[[nodiscard]] const HyphenDictionary& english_hyphen_dictionary();

}
