/*
 * Finds dictionary synonyms and senses for a word as it stands in a document. Both queries share
 * one path: the grammar gives the lemmas, each is normalised and looked up among the headwords,
 * and the lexeme ids found there lead to the synonym sets or the senses. Opening succeeds only
 * with both databases and a grammar at hand, so the queries use all three without checking. A
 * query that fails on the way gives fewer results or none, not an error. Synonyms are refitted to
 * the written word, and a sense can be turned into a JSON record for a report.
 */
#include "engine/cmd/review/arabic_synonyms.h"

#include "base/utf8.h"
#include "engines/dalilex-meanings/meanings/meanings_db.h"
#include "engines/dalilex-meanings/meanings/synonyms_db.h"
#include "engines/dalilex-meanings/meanings/text_keys.h"

#include <algorithm>

namespace calvera::engine {
namespace {

// The letters alone: a synonym that only adds or drops marks is the word itself.
std::string letters_of(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto d = base::utf8::decode(text, i);
        // Covers the marks from fathatan to sukun and the superscript alef. Other combining signs,
        // such as the maddah at U+0653, count as part of the letters.
        const bool mark = (d.scalar >= 0x064B && d.scalar <= 0x0652) || d.scalar == 0x0670;
        if (!mark)
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// Stripping can only shorten the text, so a change in size means that at least one mark was
// present.
bool has_marks(std::string_view text) { return letters_of(text).size() != text.size(); }

constexpr std::string_view kArticle = "\u0627\u0644";

// The synonym as it can stand in the word's place: with the word's article when the word has one,
// and without marks when the word was written without them.
std::string fitted(std::string_view word, std::string synonym)
{
    if (!has_marks(word))
        synonym = letters_of(synonym);
    // The synonym is tested without its marks, because a mark between the alef and the lam would
    // hide an article it already has and a second one would be added.
    if (word.starts_with(kArticle) && !letters_of(synonym).starts_with(kArticle))
        synonym = std::string(kArticle) + synonym;
    return synonym;
}

}

struct ArabicSynonyms::Impl {
    std::unique_ptr<dalilex::meanings::MeaningsDb> meanings;
    std::unique_ptr<dalilex::meanings::SynonymsDb> synonyms;
    std::shared_ptr<const IrabGrammar> grammar;
};

ArabicSynonyms::ArabicSynonyms(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
ArabicSynonyms::~ArabicSynonyms() = default;

// The meanings database is opened first, so its error is the one reported when both would fail.
// Nothing half-built escapes: a failure releases whatever was opened.
tl::expected<std::unique_ptr<ArabicSynonyms>, std::string> ArabicSynonyms::open(const std::string& meanings_db,
                                                                                const std::string& synonyms_db,
                                                                                std::shared_ptr<const IrabGrammar> grammar)
{
    auto impl = std::make_unique<Impl>();
    auto meanings = dalilex::meanings::MeaningsDb::open(meanings_db);
    if (!meanings)
        return tl::make_unexpected(meanings.error().message());
    auto synonyms = dalilex::meanings::SynonymsDb::open(synonyms_db);
    if (!synonyms)
        return tl::make_unexpected(synonyms.error().message());
    impl->meanings = std::move(*meanings);
    impl->synonyms = std::move(*synonyms);
    impl->grammar = std::move(grammar);
    if (!impl->grammar)
        return tl::make_unexpected(std::string("no grammar to read the words with"));
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<ArabicSynonyms>(new ArabicSynonyms(std::move(impl)));
}

std::vector<std::string> ArabicSynonyms::lookup(std::string_view word) const
{
    std::vector<std::string> out;
    auto index = m_impl->meanings->sense_index();
    if (!index)
        return out;
    // Taken once, since each candidate is compared with the word by letters alone.
    const std::string bare_word = letters_of(word);
    for (const std::string& lemma : irab_word_lemmas(*m_impl->grammar, word)) {
        // The lemma must be in the same normal form as the headword keys, or an equal word in
        // another encoding would be missed.
        const auto entries = (*index)->headwords.find(dalilex::meanings::arabic_nfc(lemma));
        if (entries == (*index)->headwords.end())
            continue;
        for (const dalilex::meanings::HeadwordEntry& entry : entries->second) {
            auto found = m_impl->synonyms->lookup(entry.lexeme_id, false, 0, dalilex::meanings::synonym_query_defaults());
            // A failed query costs only this lexeme's synonyms; the rest are still gathered.
            if (!found)
                continue;
            for (dalilex::meanings::Synonym& synonym : *found) {
                if (out.size() >= kMaxArabicSynonyms)
                    return out;
                std::string candidate = fitted(word, std::move(synonym.word));
                // Compared after fitting, because dropping marks can make two synonyms equal and
                // adding the article can turn a synonym into the word itself.
                if (letters_of(candidate) == bare_word || std::find(out.begin(), out.end(), candidate) != out.end())
                    continue;
                out.push_back(std::move(candidate));
            }
        }
    }
    return out;
}

}

namespace calvera::engine {

std::vector<ArabicMeaning> ArabicSynonyms::meanings(std::string_view word) const
{
    std::vector<ArabicMeaning> out;
    auto index = m_impl->meanings->sense_index();
    if (!index)
        return out;
    // Several lemmas can lead to one lexeme, whose senses would then be listed twice. An id is
    // recorded before its senses are fetched, so a failed fetch is not repeated either.
    std::vector<std::string> lexemes;
    for (const std::string& lemma : irab_word_lemmas(*m_impl->grammar, word)) {
        const auto entries = (*index)->headwords.find(dalilex::meanings::arabic_nfc(lemma));
        if (entries == (*index)->headwords.end())
            continue;
        for (const dalilex::meanings::HeadwordEntry& entry : entries->second) {
            if (std::find(lexemes.begin(), lexemes.end(), entry.lexeme_id) != lexemes.end())
                continue;
            lexemes.push_back(entry.lexeme_id);
            auto senses = m_impl->meanings->senses_of_lexeme(entry.lexeme_id);
            if (!senses)
                continue;
            for (const dalilex::meanings::Sense& sense : *senses) {
                // Only senses that were kept count towards the limit; those skipped for their
                // status take no place.
                if (out.size() >= kMaxArabicMeanings)
                    return out;
                // A draft is shown marked as one; what a reviewer rejected, or any other state,
                // is never shown.
                const bool reviewed = sense.status == "reviewed";
                if (!reviewed && sense.status != "draft")
                    continue;
                ArabicMeaning meaning;
                // Without a vocalized form of its own, the sense is shown under the normalised key
                // it was found by.
                meaning.headword = sense.vocalized.value_or(entries->first);
                meaning.definition = sense.ar_definition;
                meaning.gloss = sense.en_gloss;
                meaning.register_ = sense.register_.value_or("");
                meaning.example_ar = sense.example_ar;
                meaning.example_en = sense.example_en;
                meaning.sense_no = sense.sense_no;
                // The sense's own part of speech and root take precedence; the headword entry
                // fills in what is absent.
                meaning.pos = sense.pos.value_or(entry.pos);
                meaning.root = sense.root.value_or(entry.root);
                meaning.reviewed = reviewed;
                out.push_back(std::move(meaning));
            }
        }
    }
    return out;
}

json::Value wrong_meaning_report(const ArabicMeaning& meaning, std::string_view word)
{
    // An absent example keeps its key with an empty JSON value instead of disappearing from the
    // record.
    const auto optional_text = [](const std::optional<std::string>& text) {
        return text ? json::Value(*text) : json::Value();
    };
    return json::Value::object({
        {"answer", json::Value::object({{"definition", json::Value(meaning.definition)},
                                        {"gloss", json::Value(meaning.gloss)},
                                        {"example_ar", optional_text(meaning.example_ar)},
                                        {"example_en", optional_text(meaning.example_en)}})},
        {"key", json::Value(dalilex::meanings::arabic_nfc(meaning.headword))},
        {"lemma", json::Value(meaning.headword)},
        {"pos", json::Value(meaning.pos)},
        {"reason", json::Value("incorrect_definition")},
        {"root", json::Value(meaning.root)},
        {"sense_no", json::Value(meaning.sense_no)},
        {"word", json::Value(word.empty() ? std::string_view(meaning.headword) : word)},
    });
}

}
