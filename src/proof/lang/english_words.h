#pragma once

// English spelling in two layers. The English Hunspell program decides when it is running and has
// answered; until it has, or when it cannot run, the built-in layer decides: the system's English
// word list carried inside the program, a supplement of newer words it lacks, the common words, the
// personal and ignored words, and inflection and prefix rules that extend them to forms they do not
// list. Suggestions follow the same pattern: the program's when it has answered, otherwise the
// closest words of the built-in layer.

#include "proof/hunspell/hunspell_process.h"
#include "proof/paragraph_spelling.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// Lower-case words in ascending byte order, without duplicates.
[[nodiscard]] std::span<const std::string> english_word_list();
// Exact bytes: callers pass the lower-cased word.
[[nodiscard]] bool english_word_listed(std::string_view word);
// The supplement, in ascending byte order.
[[nodiscard]] std::span<const std::string> english_supplement();
[[nodiscard]] bool english_supplement_contains(std::string_view word);
// In the word list or the supplement (exact bytes).
[[nodiscard]] bool english_base_known(std::string_view word);
// The word list, the supplement, the common words and the personal and ignored words; then each
// inflection rule ("-'s", "-s", "-es", "-ies", "-ed", "-ied", "-ing", "-ly", "-ily", "-er", "-est",
// "-ness", with a doubled final consonant before "-ed", "-er", "-ing" and "-est") and each of the
// prefixes "un", "re", "non", "pre", "over", "under", "co" and "mis" against the list and the
// supplement. `word` is lower case.
[[nodiscard]] bool english_word_known(std::string_view word);
// The supplement and the common words; a word with a non-ASCII letter also when the built-in layer
// knows it. The program's rejection of such a word is overruled.
[[nodiscard]] bool english_common_word(std::string_view word);
// Technical words the program's dictionary lacks and rejects; `word` is lower case.
[[nodiscard]] bool english_allowlisted(std::string_view word);
// A word of running text as the built-in layer judges it: trimmed to its letters, digits and
// apostrophes; words in other scripts pass; lower-cased, with U+2019 read as an apostrophe; a
// hyphenated word passes when each of its pieces does.
[[nodiscard]] bool english_builtin_word_ok(std::string_view word);

// What the English program says of a word, piece by piece at its hyphens; every piece it has not
// answered yet is queued for it. NotKnown while it is starting, cannot run, has not answered a
// piece, or a piece is not one it is asked about. `awaiting`, when given, tells whether an answer
// is still to come (the program is starting or has pieces queued).
[[nodiscard]] hunspell::Verdict english_word_verdict(std::string_view word, bool* awaiting = nullptr);
// The English spelling verdict: the program's when it has one, the built-in layer's otherwise, so
// that English text is checked from the first keystroke and while the program is missing.
[[nodiscard]] bool english_word_ok(std::string_view word, const SpellingOptions& options, bool* awaiting = nullptr);
// At most min(limit, 16) corrections, best first: the program's when it has answered the word (none
// for a word it finds right), otherwise the words of the built-in layer at most two edits away,
// in the case the word was written in.
[[nodiscard]] std::vector<std::string> english_suggestions(std::string_view word, std::size_t limit);

}
