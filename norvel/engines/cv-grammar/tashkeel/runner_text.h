#pragma once

#include "engines/cv-grammar/tashkeel/model_files.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text side of the diacritization network: a passage cut into runs of Arabic letters and encoded
// as the model's letter tokens (a space token between runs), the class scores the classifier head
// gives per token read as classes, and the runs rebuilt with the predicted marks. Runs that already
// carry a mark are left as the writer typed them.
namespace calvera::cvgrammar::tashkeel {

inline constexpr std::size_t kMaxPassageBytes = 16384;
inline constexpr std::size_t kMaxTokens = 512;
inline constexpr std::size_t kDiacriticClasses = 18;

struct RunEntry {
    char32_t ch = 0;
    std::optional<std::size_t> token;  // none for a tatweel
};

struct LetterRun {
    std::vector<RunEntry> entries;
    std::size_t start = 0;
    std::size_t end = 0;
};

struct TashkeelInput {
    std::vector<std::int64_t> tokens;
    std::vector<LetterRun> runs;
};

struct TashkeelEdit {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const TashkeelEdit&) const = default;
};

[[nodiscard]] ModelResult<TashkeelInput> encode_tashkeel_input(std::string_view text);
// One class per token from the head's [n, 18] scores, row by row: the first of equal maxima wins,
// a NaN anywhere is InvalidOutput.
[[nodiscard]] ModelResult<std::vector<std::uint8_t>> classes_from_scores(std::span<const float> scores, std::size_t tokens);
[[nodiscard]] ModelResult<std::vector<TashkeelEdit>> apply_tashkeel_predictions(std::string_view text, const TashkeelInput& input,
                                                                               const std::vector<std::uint8_t>& classes);

}
