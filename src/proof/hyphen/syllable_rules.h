#pragma once

// Hyphenation by syllable rule for the languages whose words break between syllables with few
// exceptions. Each takes a word's code points and returns letter indices k (a hyphen may go
// before letter k), in the order found.

#include <cstdint>
#include <span>
#include <vector>

namespace calvera::proof::hyphen {

// Turkish: a syllable starts with at most one consonant (ki-tap-lık, sa-at).
[[nodiscard]] std::vector<std::uint32_t> turkish_syllable_breaks(std::span<const char32_t> word);
[[nodiscard]] std::vector<std::uint32_t> turkish_vowel_positions(std::span<const char32_t> word);

// Russian: lower-case Cyrillic words of at least 4 letters; й, ъ and ь stay with the letter before.
[[nodiscard]] std::vector<std::uint32_t> russian_syllable_breaks(std::span<const char32_t> word);
[[nodiscard]] std::vector<std::uint32_t> russian_vowel_positions(std::span<const char32_t> word);
// The consonants strictly between two letter indices, without й, ъ and ь.
[[nodiscard]] std::vector<std::uint32_t> russian_cluster_consonants(std::span<const char32_t> word, std::uint32_t after,
                                                                    std::uint32_t before);

// Bulgarian: lower-case words only; obstruent + л/р and дж/дз open a syllable together.
[[nodiscard]] std::vector<std::uint32_t> bulgarian_break_points(std::span<const char32_t> word);
[[nodiscard]] std::vector<std::uint32_t> bulgarian_vowel_positions(std::span<const char32_t> word, std::uint32_t from);

}
