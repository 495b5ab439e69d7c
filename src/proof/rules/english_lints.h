#pragma once

// The English grammar checker: text in, lints out. Each lint names one of the fourteen rules,
// marks a span in characters (Unicode scalar values, end exclusive) and offers replacements for
// the span's text. The rules work on the words of a clause with small fixed word lists; they aim
// at the common confusions and keep quiet where the reading is open.

#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

struct EnglishLint {
    std::string_view rule;  // "AnA", "ThenThan", ...
    std::size_t start = 0;  // characters
    std::size_t end = 0;
    std::vector<std::string> suggestions;
};

[[nodiscard]] std::vector<EnglishLint> english_lints(std::string_view text);

}
