#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The spellings of an Arabic word that the dictionary does not distinguish from one another:
// hamza seats, alif with or without hamza or madda, final ta marbuta as ha, final alif maqsura as
// ya, and Uthmani marks. A word without readings is retried with these, rule by rule.
namespace calvera::dalilex::engine {

struct SpellingVariant {
    std::string rule;
    std::string text;  // in the engine's normal spelling of marks
    friend bool operator==(const SpellingVariant&, const SpellingVariant&) = default;
};

[[nodiscard]] std::vector<SpellingVariant> spelling_variants(std::string_view word);
[[nodiscard]] std::optional<std::string> replace_letter_at(std::u32string_view letters, std::size_t index, char32_t letter);

}
