#pragma once

// Synonyms and meanings of Arabic words from the dictionary's databases: a word is read by the
// grammar's lexicon to its dictionary forms, each form finds its lexemes among the meanings
// database's headwords, and each lexeme its senses and its synonym sets.

#include "engine/cmd/view/irab_analysis.h"
#include "json/value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::engine {

// The most synonyms and meanings one word is given.
inline constexpr std::size_t kMaxArabicSynonyms = 40;
inline constexpr std::size_t kMaxArabicMeanings = 12;

// One sense of a word: its Arabic definition and its English gloss, what kind of Arabic it
// belongs to, and examples when the database has them.
struct ArabicMeaning {
    std::string headword;  // the dictionary form it is the sense of, with its marks
    std::string definition;
    std::string gloss;
    std::string register_;  // "msa", "classical", "dialect:gulf"...; empty when none is given
    std::optional<std::string> example_ar, example_en;
    std::int64_t sense_no = 0;
    std::string pos, root;  // of the sense's lexeme, which a report of a wrong meaning names
    bool reviewed = true;   // false for a machine draft nobody has checked yet

    friend bool operator==(const ArabicMeaning&, const ArabicMeaning&) = default;
};

// The record of a meaning the user reports as wrong, which stays on this computer: the sense
// (its lemma in normal form as the key, part of speech, root and number), what was shown, the
// reason, and the word as the document writes it (the lemma when it is not known).
[[nodiscard]] json::Value wrong_meaning_report(const ArabicMeaning& meaning, std::string_view word);

class ArabicSynonyms {
public:
    // Fails with the database's own text.
    [[nodiscard]] static tl::expected<std::unique_ptr<ArabicSynonyms>, std::string>
    open(const std::string& meanings_db, const std::string& synonyms_db, std::shared_ptr<const IrabGrammar> grammar);
    ~ArabicSynonyms();

    // The synonyms of the word as written, the best attested first, the word itself left out;
    // empty for a word the databases do not know. Each is fitted to stand in the word's place: it
    // takes the word's article, and loses its marks when the word was written without any.
    [[nodiscard]] std::vector<std::string> lookup(std::string_view word) const;

    // The reviewed and the draft senses of the word's dictionary forms, in the dictionary's sense
    // order; empty for a word the database does not know.
    [[nodiscard]] std::vector<ArabicMeaning> meanings(std::string_view word) const;

private:
    struct Impl;
    explicit ArabicSynonyms(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}
