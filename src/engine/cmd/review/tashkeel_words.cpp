#include "engine/cmd/review/tashkeel_words.h"

#include "doc/story.h"
#include "engine/cmd/review/tashkeel.h"
#include "engine/session.h"
#include "engines/cv-grammar/lexicon/slot.h"
#include "engines/cv-grammar/lexicon/word_readings.h"
#include "proof/arabic/tashkeel_text.h"

#include <algorithm>

namespace calvera::engine {

namespace {

thread_local bool t_wait_for_pack = false;

std::shared_ptr<cvgrammar::LexiconPack> current_pack(bool wait)
{
    install_lexicon_slot_hooks();
    cvgrammar::ensure_lexicon_pack_loading();
    cvgrammar::wait_for_lexicon_pack(wait);
    return cvgrammar::shared_lexicon_pack();
}

struct Analysed {
    proof::TextRange range;
    std::optional<cvgrammar::WordAnalysis> analysis;
};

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

// The groups' forms that keep the word's letters, best first, each once.
std::vector<std::string> forms_of(const cvgrammar::WordAnalysis& analysis)
{
    std::vector<std::string> forms;
    for (const cvgrammar::ReadingGroup& group : analysis.groups)
        if (std::find(forms.begin(), forms.end(), group.vocalized) == forms.end())
            forms.push_back(group.vocalized);
    return forms;
}

}

ArabicWordsWait::ArabicWordsWait() : m_previous(t_wait_for_pack) { t_wait_for_pack = true; }
ArabicWordsWait::~ArabicWordsWait() { t_wait_for_pack = m_previous; }

std::vector<ArabicWord> arabic_words_of_text(std::string_view text)
{
    const std::shared_ptr<cvgrammar::LexiconPack> pack = current_pack(t_wait_for_pack);
    std::vector<ArabicWord> words;
    for (Analysed& a : analyse_words(pack.get(), text)) {
        ArabicWord word{a.range.start, a.range.end, ArabicWordClass::Unknown, {}};
        if (a.analysis) {
            word.word_class = a.analysis->decision == cvgrammar::Ambiguity::Ambiguous ? ArabicWordClass::Ambiguous : ArabicWordClass::Known;
            word.suggestions = forms_of(*a.analysis);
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
    if (text.empty())
        return std::vector<ArabicWord>{};
    const std::shared_ptr<cvgrammar::LexiconPack> pack = current_pack(true);
    if (!pack)
        return tl::make_unexpected(CommandError::failed("Tester partial language data is unavailable."));
    // A word is left to the writer to vowel when the pack knows more than one vowelling of it,
    // decided or not: the partial pass offers every one and lets the writer pick.
    std::vector<ArabicWord> words;
    for (Analysed& a : analyse_words(pack.get(), text)) {
        if (!a.analysis || a.analysis->groups.size() < 2)
            continue;
        const auto kind = a.analysis->decision == cvgrammar::Ambiguity::Ambiguous ? ArabicWordClass::Ambiguous : ArabicWordClass::Known;
        words.push_back(ArabicWord{a.range.start, a.range.end, kind, forms_of(*a.analysis)});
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
    for (const cvgrammar::ReadingGroup& group : analysis->groups) {
        if (group.vocalized != form)
            continue;
        LexiconWordEntry entry{pack->digest, std::nullopt, group.gloss};
        if (!(pack->meta.priors && *pack->meta.priors == "none"))
            entry.prior = static_cast<float>(group.share);
        return entry;
    }
    return std::nullopt;
}

}
