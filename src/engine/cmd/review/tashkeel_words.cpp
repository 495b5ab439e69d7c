/*
 * Turns Arabic text into what the lexicon pack knows of each word. The public functions first
 * fetch the shared pack through current_pack; the list builders then go through analyse_words,
 * while the two single-word lookups query the pack directly. Whether to wait for a pack still
 * loading comes from a thread-local flag, from an argument, or is fixed to true for the partial
 * tester. Without a pack, arabic_words_of_text still lists its words as Unknown, the lookups
 * return nothing and the partial tester fails.
 */
#include "engine/cmd/review/tashkeel_words.h"

#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "engines/cv-grammar/lexicon/reading_display.h"
#include "engines/cv-grammar/lexicon/word_readings.h"
#include "proof/arabic/tashkeel_text.h"

#include <algorithm>

namespace calvera::engine {

namespace {

// Kept per thread, so that a wait asked for on one thread does not hold up another.
thread_local bool t_wait_for_pack = false;

// The load is started before the wait, so that there is something to wait for. The result can be
// null, and a caller keeps the shared pointer for as long as it reads from the pack.
std::shared_ptr<cvgrammar::LexiconPack> current_pack(bool wait)
{
    install_lexicon_slot_hooks();
    cvgrammar::ensure_lexicon_pack_loading();
    cvgrammar::wait_for_lexicon_pack(wait);
    return cvgrammar::shared_lexicon_pack();
}

// An empty analysis can mean that there was no pack or that the pack had no answer for the word;
// the list does not tell the two apart.
struct Analysed {
    proof::TextRange range;
    std::optional<cvgrammar::WordReadings> analysis;
};

// A null pack is accepted: the text is still split, and each word is listed without an analysis.
std::vector<Analysed> analyse_words(cvgrammar::LexiconPack* pack, std::string_view text)
{
    std::vector<Analysed> out;
    for (const proof::TextRange& range : proof::split_tashkeel_words(text)) {
        Analysed a{range, std::nullopt};
        if (pack)
            a.analysis = cvgrammar::lexicon_word_readings(*pack, text.substr(range.start, range.end - range.start));
        out.push_back(std::move(a));
    }
    return out;
}

// The readings' whole-word forms, best first, each once.
std::vector<std::string> forms_of(const cvgrammar::WordReadings& analysis)
{
    std::vector<std::string> forms;
    for (std::size_t i = 0; i < analysis.readings.size(); ++i) {
        std::string form = cvgrammar::whole_word_form(analysis, i);
        // The linear search drops repeats without disturbing the order of the readings, which
        // sorting would lose.
        if (std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(std::move(form));
    }
    return forms;
}

// The word with only the marks that single each reading out, best first, each once; a reading
// that adds nothing to the bare word offers nothing.
std::vector<std::string> marked_forms_of(const cvgrammar::WordReadings& analysis)
{
    std::vector<std::string> forms;
    for (std::size_t i = 0; i < analysis.readings.size(); ++i) {
        std::string form = cvgrammar::form_text_for_reading(analysis, i);
        if (form != analysis.surface && std::find(forms.begin(), forms.end(), form) == forms.end())
            forms.push_back(std::move(form));
    }
    return forms;
}

// Anything but an Ambiguous verdict counts as Known. Unknown is left to the callers, for a word
// with no analysis.
ArabicWordClass class_of(const cvgrammar::WordReadings& analysis)
{
    return analysis.verdict == cvgrammar::ReadingVerdict::Ambiguous ? ArabicWordClass::Ambiguous : ArabicWordClass::Known;
}

}

// Keeping the earlier value lets these nest: when an inner one ends while an outer one lives, the
// flag goes back to true, not to false.
ArabicWordsWait::ArabicWordsWait() : m_previous(t_wait_for_pack) { t_wait_for_pack = true; }
ArabicWordsWait::~ArabicWordsWait() { t_wait_for_pack = m_previous; }

std::vector<ArabicWord> arabic_words_of_text(std::string_view text)
{
    const std::shared_ptr<cvgrammar::LexiconPack> pack = current_pack(t_wait_for_pack);
    std::vector<ArabicWord> words;
    for (Analysed& a : analyse_words(pack.get(), text)) {
        ArabicWord word{a.range.start, a.range.end, ArabicWordClass::Unknown, {}};
        if (a.analysis) {
            word.word_class = class_of(*a.analysis);
            word.suggestions = marked_forms_of(*a.analysis);
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::vector<ArabicWord> collect_arabic_words(const Session& session, doc::StoryRef story, const doc::BlockPath& path)
{
    const doc::Paragraph* paragraph = doc::paragraph_at(session.document, story, path);
    if (!paragraph)
        return {};
    return arabic_words_of_text(paragraph->text());
}

Result<std::vector<ArabicWord>> partial_tester_words(const Session&, std::string_view text)
{
    // Answered before the pack is asked for, so empty text succeeds at once even where no pack can
    // be had.
    if (text.empty())
        return std::vector<ArabicWord>{};
    const std::shared_ptr<cvgrammar::LexiconPack> pack = current_pack(true);
    if (!pack)
        return tl::make_unexpected(CommandError::failed("Tester partial language data is unavailable."));
    // A word is left to the writer to vowel when the pack knows more than one vowelling of it,
    // decided or not: the partial pass offers every one and lets the writer pick.
    std::vector<ArabicWord> words;
    for (Analysed& a : analyse_words(pack.get(), text)) {
        // Readings are counted here, not distinct forms: two readings spelt alike pass this test,
        // and forms_of then offers a single suggestion.
        if (!a.analysis || a.analysis->readings.size() < 2)
            continue;
        words.push_back(ArabicWord{a.range.start, a.range.end, class_of(*a.analysis), forms_of(*a.analysis)});
    }
    return words;
}

std::optional<LexiconWordEntry> lookup_lexicon_word(std::string_view word, std::string_view form)
{
    const std::shared_ptr<cvgrammar::LexiconPack> pack = current_pack(t_wait_for_pack);
    if (!pack)
        return std::nullopt;
    const auto analysis = cvgrammar::lexicon_word_readings(*pack, word);
    if (!analysis)
        return std::nullopt;
    // A form is the reading's whole word fully vowelled, or the word with only the marks that
    // single the reading out.
    for (std::size_t i = 0; i < analysis->readings.size(); ++i) {
        // The first match ends the search, so when several readings share a form, the earliest of
        // them supplies the gloss and the prior.
        if (cvgrammar::whole_word_form(*analysis, i) != form && cvgrammar::form_text_for_reading(*analysis, i) != form)
            continue;
        const cvgrammar::WordReading& reading = analysis->readings[i];
        LexiconWordEntry entry{pack->digest, std::nullopt, cvgrammar::short_gloss(reading)};
        // Only a pack that states "none" loses the prior; one that says nothing about priors still
        // reports the reading's probability.
        if (!(pack->meta.priors && *pack->meta.priors == "none"))
            entry.prior = reading.probability;
        return entry;
    }
    return std::nullopt;
}

std::optional<LexiconEntryNumbers> lexicon_entry_numbers(std::string_view word, bool wait)
{
    const std::shared_ptr<cvgrammar::LexiconPack> pack = current_pack(wait);
    if (!pack)
        return std::nullopt;
    const auto analysis = cvgrammar::lexicon_word_readings(*pack, word);
    if (!analysis || analysis->readings.empty())
        return std::nullopt;
    LexiconEntryNumbers out{pack->digest, std::nullopt, {}};
    // Starts as the first reading's form and is dropped at the first reading that differs: ids 7,
    // 7 leave 7, while 7, 9, 7 leave nothing, since an emptied value is not set again.
    std::optional<std::int64_t> shared = analysis->readings.front().form_id;
    for (const cvgrammar::WordReading& reading : analysis->readings) {
        // A reading without a number is left out of the list but still takes part in choosing the
        // form below.
        if (reading.id)
            out.readings.push_back({reading.vocalized, *reading.id});
        if (reading.vocalized == word && reading.form_id && !out.form)
            out.form = reading.form_id;
        if (reading.form_id != shared)
            shared.reset();
    }
    // The exact spelling goes first; the shared form is used only when no reading spelt as the
    // word had a form number.
    if (!out.form)
        out.form = shared;
    return out;
}

}
