#pragma once

#include "engines/cv-grammar/lexicon/queries.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One word's analysis from the lexicon pack: its vowelled readings grouped and weighed, and whether
// the bare word can be read more than one way. Answers are cached per word in the pack.
namespace calvera::cvgrammar {

struct LookupContext {
    std::size_t prefix_letters = 0;  // letters of the proclitic stripped from the word
    const std::set<std::string>* closed_pos = nullptr;
    bool article = false;      // the stripped proclitic ends in the article
    bool priors_none = false;  // the pack's priors carry no information
};

enum class Ambiguity : std::uint8_t { Decided, Ambiguous, Open };

// The readings that share one vowelled text (without the final marks when those are ignored).
struct ReadingGroup {
    std::string vocalized;  // the whole word's vowelled text, proclitic included
    std::vector<std::int64_t> ids;
    std::string pos;
    std::string gloss;
    double share = 0.0;
    // The marks written on each letter of the word, in letter order; none when the reading's letters
    // do not line up with the word's.
    std::optional<std::vector<std::string>> marks;
    bool operator==(const ReadingGroup&) const = default;
};

struct WordAnalysis {
    std::string word;
    std::string skeleton;
    std::string matched_skeleton;
    std::vector<ReadingGroup> groups;  // best share first
    std::size_t prefix_letters = 0;
    double top_share = 0.0;
    Ambiguity decision = Ambiguity::Decided;
    bool operator==(const WordAnalysis&) const = default;
};

struct CachedAnswer {
    std::optional<WordAnalysis> analysis;
};

// The marks after each counted letter of a text, in letter order.
[[nodiscard]] std::vector<std::string> marks_by_letter(std::string_view text);

[[nodiscard]] LookupContext lookup_context(const LexiconPack& pack, std::size_t prefix_letters, bool article);
[[nodiscard]] std::optional<WordAnalysis> assemble_word_analysis(std::string_view word, std::string_view skeleton,
                                                                 std::string_view matched_skeleton, const LookupContext& context,
                                                                 const AmbiguitySettings& settings, const std::vector<ReadingRow>& rows);
// Gives the groups read with a one-letter proclitic the marks of their own text.
void note_proclitic_groups(WordAnalysis& analysis, const std::vector<std::string>& proclitic_texts);
// Never fails: a word that is no Arabic word of the pack, or that it does not know, gives none.
[[nodiscard]] std::optional<WordAnalysis> lexicon_word_readings(LexiconPack& pack, std::string_view word);

}
