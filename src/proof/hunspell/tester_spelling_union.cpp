/*
 * Judges Arabic words by asking Hunspell first and a readings dictionary second. Words of plain
 * letters go in batches to the fast list child, and what stays open goes one by one to the pipe
 * child. Words that Hunspell rejected are then looked up through the readings callbacks, which can
 * turn the verdict to correct or to unknown. Answers of those callbacks are kept in two bounded
 * caches that live as long as the object.
 */
#include "proof/hunspell/tester_spelling_union.h"

#include "base/utf8.h"
#include "proof/hunspell/hunspell_engine.h"
#include "proof/hunspell/hunspell_languages.h"

#include <algorithm>
#include <utility>

namespace calvera::proof::hunspell {

namespace {

// spawn_pipe asks for this word first; a dictionary that rejects it yields no pair at all.
constexpr std::string_view kArabicProbeWord = "المدرسة";
constexpr std::size_t kMinBatchLetters = 2;
constexpr std::size_t kMaxBatchLetters = 48;

bool is_basic_arabic_letter(char32_t c) { return (c >= 0x0621 && c <= 0x063A) || (c >= 0x0641 && c <= 0x064A); }

bool is_stripped_mark(char32_t c) { return (c >= 0x064B && c <= 0x0652) || c == 0x0640 || c == 0x0670; }

}

// Decides which words go to the list child. Its letters are a subset of those that list_batch
// sends, and 48 letters of two bytes stay far below its length limit, so a false from there is a
// real rejection and not an unsent word. Empty words, single letters and runs of bare hamza are
// left to the pipe child.
bool is_arabic_batch_word(std::string_view word)
{
    std::size_t letters = 0;
    bool only_hamza = true;
    for (std::size_t at = 0; at < word.size();) {
        const base::utf8::Decoded d = base::utf8::decode(word, at);
        if (!d.valid || !is_basic_arabic_letter(d.scalar))
            return false;
        only_hamza = only_hamza && d.scalar == 0x0621;
        ++letters;
        at += d.length;
    }
    return letters >= kMinBatchLetters && letters <= kMaxBatchLetters && !only_hamza;
}

// Drops the vowel marks, the tatweel and the superscript alef, so "كَتَبَ" becomes "كتب". Bytes
// that do not decode are copied unchanged.
std::string strip_arabic_diacritics(std::string_view word)
{
    std::string out;
    out.reserve(word.size());
    for (std::size_t at = 0; at < word.size();) {
        const base::utf8::Decoded d = base::utf8::decode(word, at);
        if (!(d.valid && is_stripped_mark(d.scalar)))
            out.append(word.substr(at, d.length));
        at += d.length;
    }
    return out;
}

// The pipe child is required and the list child is optional: without it each word goes through the
// pipe, more slowly. Both get the same argument, so they judge by the same dictionaries.
std::optional<HunspellPair> open_arabic_hunspell_pair()
{
    const auto engine = hunspell_engine_for("ar");
    if (!engine)
        return std::nullopt;
    const HunspellEngineConfig& config = hunspell_engine_config(*engine);
    const DictionarySearch search{config.language, config.locale_names, config.extra_dictionary_folders,
                                  config.companion_dictionaries, config.executable_override};
    const auto files = locate_hunspell_files(search, hunspell_configuration());
    if (!files)
        return std::nullopt;
    const std::string argument = dictionary_argument(files->dictionary_base, config.companion_dictionaries);
    auto pipe = HunspellProcess::spawn_pipe(files->executable, argument, std::string(kArabicProbeWord));
    if (!pipe)
        return std::nullopt;
    HunspellPair pair{std::move(*pipe), std::nullopt};
    if (auto list = HunspellProcess::spawn_list(files->executable, argument))
        pair.list = std::move(*list);
    return pair;
}

TesterSpellingUnion::TesterSpellingUnion(std::optional<HunspellPair> processes,
                                         std::function<bool(std::string_view)> filter)
    : m_processes(std::move(processes)), m_filter(std::move(filter))
{
}

TesterSpellingUnion TesterSpellingUnion::open()
{
    std::function<bool(std::string_view)> filter;
    if (const auto engine = hunspell_engine_for("ar"))
        filter = hunspell_engine_config(*engine).word_filter;
    return TesterSpellingUnion(open_arabic_hunspell_pair(), std::move(filter));
}

// Nothing here starts the list child again, so later calls use the pipe child alone.
void TesterSpellingUnion::drop_list_process()
{
    if (m_processes)
        m_processes->list.reset();  // destroying the child kills and reaps it
}

std::vector<std::uint8_t> TesterSpellingUnion::verdicts(const ReadingsQueries& readings,
                                                        std::span<const std::string> words)
{
    std::vector<std::uint8_t> out(words.size(), kTesterUnknown);
    // Without Hunspell nothing is known: the readings dictionary only ever rescues a word that
    // Hunspell rejected, never one it could not ask about.
    if (!m_processes)
        return out;

    // Holds positions in `words`, so that batch answers can be written back to the right places of
    // `out`.
    std::vector<std::size_t> batched;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (is_arabic_batch_word(words[i]))
            batched.push_back(i);
    // With 170 batched words the groups are 80, 80 and 10. If the second fails, the first keeps
    // its verdicts and the other 90 words stay unknown, which hands them to the pipe loop below.
    for (std::size_t first = 0; first < batched.size() && m_processes->list; first += kMaxListBatch) {
        const std::size_t count = std::min(kMaxListBatch, batched.size() - first);
        std::vector<std::string> group;
        group.reserve(count);
        for (std::size_t k = 0; k < count; ++k)
            group.push_back(words[batched[first + k]]);
        const auto answers = m_processes->list->list_batch(group, kTesterBatchTimeout);
        if (!answers || answers->size() != count) {
            drop_list_process();
            break;
        }
        for (std::size_t k = 0; k < count; ++k)
            out[batched[first + k]] = (*answers)[k] ? kTesterCorrect : kTesterMisspelled;
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        // A word that the filter refuses is not sent and stays unknown, which is not the same as
        // misspelled.
        if (out[i] != kTesterUnknown || (m_filter && !m_filter(words[i])))
            continue;
        // A failed exchange leaves this word unknown; the next word asks the same child again.
        if (const auto answer = m_processes->pipe.query(words[i]))
            out[i] = answer->verdict == Verdict::Correct ? kTesterCorrect : kTesterMisspelled;
    }

    for (std::size_t i = 0; i < words.size(); ++i) {
        if (out[i] != kTesterMisspelled)
            continue;
        // No knowledge means that the rejection cannot be confirmed, so the word becomes unknown.
        // A word known directly, not through a variant or as a mere candidate, takes the attested
        // verdict; in the remaining cases the rejection stands.
        const auto knowledge = knowledge_cached(readings, words[i]);
        if (!knowledge)
            out[i] = kTesterUnknown;
        else if (knowledge->known && !knowledge->viaVariant && !knowledge->candidateOnly)
            out[i] = attested_cached(readings, words[i]);
    }
    return out;
}

// Word i has its forms at 2 * i and 2 * i + 1, as given and without marks, and one correct form is
// enough. Unknown and misspelled both give false.
std::vector<bool> TesterSpellingUnion::verdicts_any_form(const ReadingsQueries& readings,
                                                         std::span<const std::string> words)
{
    std::vector<std::string> forms;
    forms.reserve(words.size() * 2);
    for (const std::string& word : words) {
        forms.push_back(word);
        forms.push_back(strip_arabic_diacritics(word));
    }
    const std::vector<std::uint8_t> answers = verdicts(readings, forms);
    std::vector<bool> out(words.size(), false);
    for (std::size_t i = 0; i < words.size(); ++i)
        out[i] = answers[2 * i] == kTesterCorrect || answers[2 * i + 1] == kTesterCorrect;
    return out;
}

// The cache key is the word alone, so one object must be used with the same readings throughout. A
// none is cached like an answer and not asked again; once the cache is full, new answers are
// returned but not stored.
std::optional<WordKnowledge> TesterSpellingUnion::knowledge_cached(const ReadingsQueries& readings,
                                                                   const std::string& word)
{
    if (const auto found = m_knowledge.find(word); found != m_knowledge.end())
        return found->second;
    const std::optional<WordKnowledge> answer = readings.knowledge ? readings.knowledge(word) : std::nullopt;
    if (m_knowledge.size() < kMaxTesterCacheEntries)
        m_knowledge.emplace(word, answer);
    return answer;
}

std::uint8_t TesterSpellingUnion::attested_cached(const ReadingsQueries& readings, const std::string& word)
{
    if (const auto found = m_attested.find(word); found != m_attested.end())
        return found->second;
    const std::optional<bool> answer = readings.attested ? readings.attested(word) : std::nullopt;
    // A missing callback or an absent answer becomes unknown, so a failed lookup does not confirm
    // a misspelling.
    const std::uint8_t verdict = !answer ? kTesterUnknown : *answer ? kTesterCorrect : kTesterMisspelled;
    if (m_attested.size() < kMaxTesterCacheEntries)
        m_attested.emplace(word, verdict);
    return verdict;
}

}
