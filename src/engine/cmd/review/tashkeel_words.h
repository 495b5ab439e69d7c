#pragma once

// The Arabic words of a paragraph as the lexicon pack reads them: for each, whether its bare
// spelling leaves its reading open and the vowelled forms it could take, best first. The
// vowelizer, the lexicon review and the automatic tashkeel work from this list.

#include "doc/document.h"
#include "engine/command_error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvera::engine {

struct Session;

enum class ArabicWordClass : std::uint8_t { Unknown, Known, Ambiguous };

struct ArabicWord {
    std::size_t start = 0;  // byte offsets in the paragraph text
    std::size_t end = 0;
    ArabicWordClass word_class = ArabicWordClass::Unknown;
    // Vowelled forms with the word's letters, best first: the marks that tell the readings apart for
    // the words of a paragraph, the whole vowelling for the partial tester's words.
    std::vector<std::string> suggestions;
};

// While one lives on a thread, the word collection on that thread waits (boundedly) for the
// lexicon pack's background load instead of answering without it.
class ArabicWordsWait {
public:
    ArabicWordsWait();
    ~ArabicWordsWait();
    ArabicWordsWait(const ArabicWordsWait&) = delete;
    ArabicWordsWait& operator=(const ArabicWordsWait&) = delete;

private:
    bool m_previous;
};

// The words of the paragraph at `path`, in text order; empty when it does not exist.
[[nodiscard]] std::vector<ArabicWord> collect_arabic_words(const Session& session, doc::StoryRef story, const doc::BlockPath& path);
[[nodiscard]] std::vector<ArabicWord> arabic_words_of_text(std::string_view text);

// The words whose bare spelling the pack reads more than one way, with every reading it knows;
// fails when the pack cannot be had.
[[nodiscard]] Result<std::vector<ArabicWord>> partial_tester_words(const Session& session, std::string_view text);

// The pack's entry for one vowelled form of a word: the pack's identity and the form's share when
// the pack's priors mean something.
struct LexiconWordEntry {
    std::string identity;
    std::optional<float> prior;
    std::string gloss;
};
[[nodiscard]] std::optional<LexiconWordEntry> lookup_lexicon_word(std::string_view word, std::string_view form);

// The entry numbers the local feedback counts a word under: the pack's identity, the entry of the
// word's form (the reading spelt as the word, else the one form all its readings share), and each
// numbered reading with its vocalized text. `wait` waits (boundedly) for a pack still loading.
struct LexiconEntryReading {
    std::string vocalized;
    std::int64_t entry = 0;
};
struct LexiconEntryNumbers {
    std::string pack;
    std::optional<std::int64_t> form;
    std::vector<LexiconEntryReading> readings;
};
[[nodiscard]] std::optional<LexiconEntryNumbers> lexicon_entry_numbers(std::string_view word, bool wait);

}
