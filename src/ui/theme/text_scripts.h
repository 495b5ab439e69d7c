#pragma once

// Which writing system a text is mostly in, and which ones a font face can show: the typography
// panel treats the paragraph at the caret as Arabic by its dominant script, and the font list
// marks each family by the scripts its face covers.

#include <tl/expected.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::ui {

enum class TextScript : std::uint8_t {
    Latin = 0,
    Arabic = 1,
    Hebrew = 2,
    Greek = 3,
    Cyrillic = 4,
    Armenian = 5,
    Georgian = 6,
    Devanagari = 7,
    Bengali = 8,
    Tamil = 9,
    Thai = 10,
    Han = 11,
    Kana = 12,
    Hangul = 13,
    Other = 255,
};
inline constexpr std::size_t kTextScriptCount = 14;

[[nodiscard]] TextScript script_of_char(char32_t c);
// The script with the most characters; of equal counts, the one met first. Kana counts the Han
// characters of a text that has any Kana. Latin for a text of no script at all.
[[nodiscard]] TextScript dominant_script(std::string_view text);
// The characters a face must all have to count as covering the script; Latin's for codes
// outside 1..13.
[[nodiscard]] std::vector<char32_t> script_samples(TextScript script);

// The scripts (ascending, each once) whose samples the face at `index` of the font file maps
// through a Unicode character map; the font parser's message when the bytes are no such face.
using FontScripts = std::vector<TextScript>;
[[nodiscard]] tl::expected<FontScripts, std::string> font_scripts(std::span<const std::uint8_t> bytes, int index);

}
