#pragma once

// The i'rab of one paragraph: its Arabic words, each with its part of speech and, where the grammar
// rules prove it, its grammatical role and case, or why they do not. Built off the interface
// thread; a finished analysis is never changed and is shared read-only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace calvera::engine {

// The longest paragraph analysed, and the most words of one paragraph: a frame never waits on the
// analysis, but the worker must not spend minutes on one pasted book either.
inline constexpr std::size_t kIrabMaxParagraphBytes = 65536;
inline constexpr std::size_t kIrabMaxTokens = 4000;

struct IrabWordRow {
    std::string text;
    std::size_t start = 0;  // byte range in the paragraph
    std::size_t end = 0;
    std::string part;       // "noun", "verb", "particle", ... or "unknown" when readings disagree or are absent
    std::optional<std::string> role;       // "Fail", "MafulBihi", ... as the grammar rules name them
    std::optional<std::string> case_name;  // "nominative", "accusative" or "genitive"
    std::optional<std::string> vocalized;  // the form with its marks when one reading remains
    std::string reason;     // why no role was given, in the rules' own words; empty with a role
    std::string abstain;    // the rules' code for that reason ("A4"), when they have one
    std::size_t readings = 0;
    std::size_t sentence = 0;  // index into IrabAnalysis::sentences

    friend bool operator==(const IrabWordRow&, const IrabWordRow&) = default;
};

struct IrabSentence {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t words = 0;
    std::size_t decided = 0;  // words given a role

    friend bool operator==(const IrabSentence&, const IrabSentence&) = default;
};

struct IrabAnalysis {
    std::vector<IrabWordRow> rows;
    std::vector<IrabSentence> sentences;

    friend bool operator==(const IrabAnalysis&, const IrabAnalysis&) = default;
};

// The grammar's data: the lexicon of word forms with their verbs' valence, and the closed lists of
// particles and governors. Opened once, read by one worker at a time.
class IrabGrammar {
public:
    // `pack` is the grammar pack file; fails with the reader's text.
    [[nodiscard]] static tl::expected<std::shared_ptr<const IrabGrammar>, std::string> open(const std::string& pack);
    ~IrabGrammar();

    struct Data;
    [[nodiscard]] const Data& data() const { return *m_data; }

private:
    explicit IrabGrammar(std::unique_ptr<Data> data);
    std::unique_ptr<Data> m_data;
};

// Where the installed program keeps the grammar pack, below its resource folder.
inline constexpr std::string_view kIrabGrammarPackPath = "proofing/orq/seed.orqpack";

// The dictionary forms (lemmas, with their marks) of the readings the grammar knows for one word,
// each once, in the grammar's order; empty for a word it does not know.
[[nodiscard]] std::vector<std::string> irab_word_lemmas(const IrabGrammar& grammar, std::string_view word);

// The analysis of a paragraph; a text without Arabic letters gives no rows. Longer texts than
// kIrabMaxParagraphBytes are the caller's to refuse.
[[nodiscard]] IrabAnalysis analyse_irab_paragraph(const IrabGrammar& grammar, std::string_view text);

}
