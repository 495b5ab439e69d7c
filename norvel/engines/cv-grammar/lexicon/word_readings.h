#pragma once

#include "engines/cv-grammar/lexicon/ambiguity.h"
#include "engines/cv-grammar/lexicon/pack.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One word's readings from the lexicon pack, judged (ambiguous, clear or unsure) with the marks
// that tell them apart. Answers are cached per word in the pack.
namespace calvera::cvgrammar {

struct CachedAnswer {
    std::optional<WordReadings> readings;
};

[[nodiscard]] JudgeContext judge_context(const LexiconPack& pack, std::uint64_t prefix_letters, bool article_prefix);
// Never fails: a word that is no Arabic word of the pack, or that it does not know, gives none.
[[nodiscard]] std::optional<WordReadings> lexicon_word_readings(LexiconPack& pack, std::string_view word);
// The whole word fully vowelled as reading `index` reads it: the reading's marks on the word's own
// letters, with a stripped prefix given the vowels of its conjunction and preposition letters. The
// bare surface when the index is out of range.
[[nodiscard]] std::string whole_word_form(const WordReadings& readings, std::size_t index);

}
