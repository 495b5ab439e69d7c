#pragma once

#include <optional>
#include <string_view>

namespace calvera::doc {

// True when the character belongs to a word. Arabic vowel and Quranic marks, the tatweel and the
// joiners count as word characters, so a word is never split at a diacritic.
[[nodiscard]] bool word_char_class(char32_t c);

// True when the text reads right to left, judged by its first strong character; explicit
// left-to-right and right-to-left marks decide on their own. An empty text, or one without a
// strong character, reads left to right.
[[nodiscard]] bool first_strong_char_class(std::string_view text);
// The same judgement, none when the text has neither a strong character nor a mark.
[[nodiscard]] std::optional<bool> first_strong_direction(std::string_view text);

}
