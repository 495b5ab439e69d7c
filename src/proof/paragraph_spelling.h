#pragma once

// The spelling findings of one paragraph: its words split as every checker splits them, the words
// that are not to be checked set aside, and the rest asked of the Hunspell engine of the language
// they are written in. The engines answer in the background, so a pass may find words whose
// verdict is still to come; those count as correct now and the pass says that it must run again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::proof {

// Paragraphs longer than this, in bytes, are not proofed.
inline constexpr std::size_t kMaxProofedParagraphBytes = 100000;

struct SpellingOptions {
    bool ignore_uppercase = true;
    bool ignore_numbers = true;
    bool ignore_internet = true;
};

struct WordSpan {
    std::uint64_t start = 0;
    std::uint64_t end = 0;  // exclusive
    friend bool operator==(const WordSpan&, const WordSpan&) = default;
};

// Which language a stretch of the paragraph is written in, as its runs are tagged ("fr-FR");
// an empty tag means the default.
struct LanguageRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string lang;
    bool skip = false;  // hidden or marked not to be proofed
};

enum class FindingKind : std::uint8_t { Spelling, Grammar, Ambiguous };

struct SpellingFinding {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::string message;
    std::string lang;  // the code of the language's engine: "en", "fr", "pt-BR"
    FindingKind kind = FindingKind::Spelling;
    friend bool operator==(const SpellingFinding&, const SpellingFinding&) = default;
};

struct ParagraphSpelling {
    std::vector<SpellingFinding> findings;  // by start, then end
    bool pending = false;                   // some verdicts are still to come
    std::string pending_lang;               // the language of the first word still waited for
};

[[nodiscard]] std::vector<WordSpan> split_words(std::string_view text);
[[nodiscard]] bool should_skip_word(std::string_view word, const SpellingOptions& options);
// Whether the white-space-delimited token around the span looks like an internet address.
[[nodiscard]] bool in_internet_token(std::string_view text, WordSpan span);
// The message of a spelling finding, which depends only on the language.
[[nodiscard]] std::string_view spelling_message(std::string_view lang);

// `default_lang` applies where no run gives a language; text without a known language is not checked.
[[nodiscard]] ParagraphSpelling proof_paragraph_spelling(std::string_view text, std::vector<LanguageRun> runs,
                                                         std::string_view default_lang,
                                                         const SpellingOptions& options);
// Hunspell's suggestions for the word, at most `limit`; empty while no answer has come yet.
[[nodiscard]] std::vector<std::string> suggestions_for_word(std::string_view word, std::string_view lang,
                                                            std::size_t limit);

}
