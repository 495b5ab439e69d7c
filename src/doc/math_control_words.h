#pragma once

// The control words of equations: the names typed after a backslash ("alpha", "le", "sum") and the
// characters they stand for, in one ordered table. The order matters: a character written back as
// a name takes the first entry that has it, so "\u2264" becomes "le" and "\u2192" "rightarrow".

#include <optional>
#include <span>
#include <string_view>

namespace calvera::doc {

struct MathControlWord {
    std::string_view name;
    char32_t c;
};

// The whole table, in its order (the lists that show the names read it).
[[nodiscard]] std::span<const MathControlWord> math_control_words();

// The character of a control word (without its backslash), or none. Names are case-sensitive.
[[nodiscard]] std::optional<char32_t> math_control_word(std::string_view name);
// The name of the first table entry for the character, or none.
[[nodiscard]] std::optional<std::string_view> math_control_word_name(char32_t c);

}
