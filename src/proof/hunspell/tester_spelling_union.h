#pragma once

// Whether words and pieces of run-together words are real Arabic words, for the readings worker:
// the Arabic Hunspell dictionary, asked through a pair of children of its own (the engine's worker
// serves the document and must not wait behind a batch of pieces), united with the readings
// dictionary, which knows words with attested readings that Hunspell rejects.
//
// A union belongs to the thread that made it and has no lock. It keeps the children and the
// dictionary it started with: a later change of the Hunspell configuration does not reach it.

#include "proof/hunspell/hunspell_process.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace calvera::proof::hunspell {

// The verdicts of the union, one byte each.
inline constexpr std::uint8_t kTesterMisspelled = 0;
inline constexpr std::uint8_t kTesterCorrect = 1;
inline constexpr std::uint8_t kTesterUnknown = 2;

// Each cache stops growing here; answers of words beyond it are still given, only not kept.
inline constexpr std::size_t kMaxTesterCacheEntries = 65536;
inline constexpr std::chrono::seconds kTesterBatchTimeout{2};

// What the readings dictionary says of a word.
struct WordKnowledge {
    bool known = false;
    bool viaVariant = false;     // known only as a spelling variant of another word
    bool candidateOnly = false;  // known only as a generated candidate

    friend bool operator==(const WordKnowledge&, const WordKnowledge&) = default;
};

// The readings dictionary as the union asks it; each query gives none when it failed. The worker
// that opened the dictionary supplies both.
struct ReadingsQueries {
    std::function<std::optional<WordKnowledge>(std::string_view word)> knowledge;
    // Whether the word has a reading that is neither generated nor a candidate.
    std::function<std::optional<bool>(std::string_view word)> attested;
};

// The union's own children: the pipe mode answers single words, the list mode batches.
struct HunspellPair {
    HunspellProcess pipe;
    std::optional<HunspellProcess> list;
};

// Starts the pair for the Arabic engine's configuration; none when the pipe-mode child cannot be
// started (no program, no dictionary). A list-mode child that fails to start leaves `list` empty.
[[nodiscard]] std::optional<HunspellPair> open_arabic_hunspell_pair();

// A word the list mode takes in a batch: 2 to 48 letters of the basic Arabic block, not hamza alone.
[[nodiscard]] bool is_arabic_batch_word(std::string_view word);

class TesterSpellingUnion {
public:
    // `filter`: the words the pipe-mode child may be asked about (the Arabic engine's filter); none
    // lets every word through.
    TesterSpellingUnion(std::optional<HunspellPair> processes, std::function<bool(std::string_view)> filter);
    // The union of the worker: the Arabic engine's pair and word filter.
    [[nodiscard]] static TesterSpellingUnion open();

    // One verdict per word, in input order.
    [[nodiscard]] std::vector<std::uint8_t> verdicts(const ReadingsQueries& readings, std::span<const std::string> words);
    // True per word when the word as written or without its Arabic diacritics is correct.
    [[nodiscard]] std::vector<bool> verdicts_any_form(const ReadingsQueries& readings,
                                                      std::span<const std::string> words);
    // None when the query failed (and stays so for the life of the union).
    [[nodiscard]] std::optional<WordKnowledge> knowledge_cached(const ReadingsQueries& readings, const std::string& word);
    [[nodiscard]] std::uint8_t attested_cached(const ReadingsQueries& readings, const std::string& word);

    [[nodiscard]] bool has_processes() const { return m_processes.has_value(); }
    [[nodiscard]] bool has_list_process() const { return m_processes && m_processes->list.has_value(); }
    // For the run-together split search, which batches its pieces through the list mode; none when
    // the union has no list-mode child.
    [[nodiscard]] HunspellProcess* list_process() { return has_list_process() ? &*m_processes->list : nullptr; }
    // A failed batch leaves the child somewhere in its output: it is stopped and not asked again.
    void drop_list_process();

private:
    std::optional<HunspellPair> m_processes;
    std::function<bool(std::string_view)> m_filter;
    std::unordered_map<std::string, std::optional<WordKnowledge>> m_knowledge;
    std::unordered_map<std::string, std::uint8_t> m_attested;
};

// The word with every harakah (U+064B..U+0652), tatweel (U+0640) and superscript alef (U+0670) removed.
[[nodiscard]] std::string strip_arabic_diacritics(std::string_view word);

}
