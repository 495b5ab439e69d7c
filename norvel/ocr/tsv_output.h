#pragma once

// The engine's two outputs of one pass, its plain text and its tab-separated word table, become one
// OcrText: the plain text says what the text is and how it breaks into lines, the table says where
// the words are and how sure the engine was. The two meet by a bag of normalised word keys, so word
// order, punctuation, case and direction marks do not stand in the way.

#include "ocr/ocr_types.h"

#include <tl/expected.hpp>

#include <string>
#include <string_view>

namespace calvera::ocr {

inline constexpr std::size_t kMaxEngineTextBytes = 8'388'608;
inline constexpr std::size_t kMaxWordRows = 20'000;
inline constexpr std::size_t kMaxLineKeys = 2'048;
inline constexpr std::size_t kMaxTextLines = 2'048;
inline constexpr std::size_t kMaxTextTokens = 20'000;
inline constexpr std::size_t kMaxPostingsVisited = 1'000'000;

inline constexpr std::string_view kTsvHeader =
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext";

// Letters, digits and Arabic harakat, lower-cased by the full Unicode mapping; everything else
// (spaces, punctuation, direction marks) dropped. May be empty.
[[nodiscard]] std::string match_key(std::string_view text);

// Fails only with Cancelled, TimedOut, OutputTooLarge or InvalidOutput.
[[nodiscard]] tl::expected<OcrText, OcrError> parse_tesseract_tsv(std::string_view plain_text, std::string_view tsv,
                                                                  std::uint32_t width, std::uint32_t height,
                                                                  const JobBudget& budget);

}
