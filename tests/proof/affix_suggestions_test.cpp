/*
 * Drives the spelling suggestions and word checks for Italian, Portuguese, Russian, Croatian,
 * Polish and Czech, using both tiny dictionaries built in memory and the dictionaries installed on
 * the system. The tiny ones pin down single rules such as accents, splits, capitals and elisions;
 * the system ones check that real misspellings get the intended word first. A system dictionary
 * that is absent shows up as a stem count of zero, and the parts that depend on it are then
 * skipped. Some tests go on through the paragraph pass or the general suggestion call to prove
 * that these engines are used there. The loaded system dictionaries and the dictionary folder
 * option are shared between tests, so a test that changes them has to put them back.
 */
#include "proof/lang/affix_suggestions.h"

#include "proof/lang/affix_languages.h"
#include "proof/hunspell/dictionary_loading.h"
#include "proof/paragraph_spelling.h"

#include "base/log.h"
#include "proof/hunspell/hunspell_engine.h"

#include "../support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <mutex>

namespace calvera::proof {
namespace {

using hunspell::AffixDictionary;
using Words = std::vector<std::string>;

// Builds the small Italian dictionary the first tests share. A load error is recorded as a
// non-fatal failure with the loader's message, and an empty dictionary is returned so that the
// caller still has a valid object to work on.
AffixDictionary fixture(std::string_view extra_aff = "")
{
    // The number after MAP and REP is the count of lines that follow under the same keyword, so a
    // letter group added here needs its count raised too. The text in extra_aff lands after the
    // REP table and has to consist of whole lines. The pair "ss s" is what turns "lassagna" into
    // "lasagna" below.
    const std::string aff = "MAP 3\nMAP aà\nMAP eéè\nMAP oò\nREP 1\nREP ss s\n" + std::string(extra_aff);
    auto dict = hunspell::load_affix_dictionary(aff, "città\nperché\nla\ncasa\nbello\nRoma\nsera\nvera\nlasagna\n", {});
    EXPECT_TRUE(dict) << dict.error();
    return dict ? std::move(*dict) : AffixDictionary{};
}

TEST(ItalianSuggestions, NothingForWordsItCannotHelp)
{
    const auto dict = fixture();
    // "citta" does get "città" from this dictionary when the limit is 5, so the empty result here
    // comes from the limit of zero alone, and in the last check from a dictionary without words.
    EXPECT_TRUE(italian_suggestions(dict, "citta", 0).empty());
    EXPECT_TRUE(italian_suggestions(dict, std::string(41, 'a'), 5).empty());
    EXPECT_TRUE(italian_suggestions(dict, "la casa", 5).empty());
    EXPECT_TRUE(italian_suggestions(AffixDictionary{}, "citta", 5).empty());
}

TEST(ItalianSuggestions, AccentsCaseSplitsAndEditsRankedByCost)
{
    const auto dict = fixture();
    struct Case {
        std::string_view word;
        std::string_view first;
    };
    // Each row isolates one kind of correction and states only the leading answer. In "belo" one l
    // is missing, in "bellso" one s is too many, and in "csaa" two neighbouring letters have
    // changed places; all are one step from an entry of the fixture.
    const Case cases[] = {
        {"citta", "città"},   // an accent added: cheaper than every plain edit
        {"Citta", "Città"},   // in the word's capitalisation
        {"CITTA", "CITTÀ"},
        {"perche", "perché"},
        {"CAsa", "casa"},     // a stray capital: the lower-case form at no cost
        {"lacasa", "la casa"},  // split after a function word
        {"roma", "Roma"},     // a name: known only capitalised
        {"belo", "bello"},    // insertion
        {"bellso", "bello"},  // deletion
        {"csaa", "casa"},     // swap
        {"lassagna", "lasagna"},  // the dictionary's replacement pair
    };
    for (const auto& c : cases) {
        const auto got = italian_suggestions(dict, c.word, 5);
        // The fatal form is needed because front() on an empty vector is undefined. It leaves the
        // whole test, so the rows after a failing one are not run, while the EXPECT checks below
        // let the loop go on.
        ASSERT_FALSE(got.empty()) << c.word;
        EXPECT_EQ(got.front(), c.first) << c.word;
        // Never the word itself, never twice the same text.
        EXPECT_EQ(std::find(got.begin(), got.end(), c.word), got.end()) << c.word;
        // adjacent_find sees only equal neighbours, so duplicates are looked for in a sorted copy;
        // got itself keeps its ranking.
        Words sorted = got;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << c.word;
    }
    // "sera" and "vera" both change the first letter of "xera" (same cost, same departure point):
    // the one found first, in the alphabet's order, leads.
    EXPECT_EQ(italian_suggestions(dict, "xera", 2), (Words{"sera", "vera"}));
    // The limit holds.
    EXPECT_LE(italian_suggestions(dict, "xera", 1).size(), 1u);
}

TEST(ItalianSuggestions, TheBuiltInAlphabetNeverInsertsForeignLetters)
{
    // "caso" is one insertion of "k" away from "kaso", but k is not an Italian letter; the dictionary
    // neighbour scan can still offer it, at a dearer cost than any edit.
    auto dict = hunspell::load_affix_dictionary("", "kasa\nwasa\ncasa\n", {});
    ASSERT_TRUE(dict);
    const auto got = italian_suggestions(*dict, "asa", 5);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "casa");
}

TEST(ItalianSuggestions, WeightedDistanceCountsAccentsAsHalfAChange)
{
    const auto dict = fixture();
    // Distances are counted in half changes: 0 for equal words, 1 for a letter that differs only
    // by its accent, 2 for a replaced letter and 2 for a swap of neighbours ("ctita"). The accent
    // discount depends on the dictionary, which is why it is passed in.
    EXPECT_EQ(weighted_distance(dict, U"citta", U"citta"), 0u);
    EXPECT_EQ(weighted_distance(dict, U"città", U"citta"), 1u);
    EXPECT_EQ(weighted_distance(dict, U"cista", U"citta"), 2u);
    EXPECT_EQ(weighted_distance(dict, U"ctita", U"citta"), 2u);
    // Going from "ca" to "citta" takes three more letters, which would make 6 at two each. The
    // expected value is 5, so a large distance must not be read as an exact sum of its steps.
    EXPECT_EQ(weighted_distance(dict, U"ca", U"citta"), 5u);
    // Folding removes the capital and the accent together: È becomes plain e.
    EXPECT_EQ(fold_letter(dict, U'È'), U'e');
}

TEST(ItalianSuggestions, TheSystemDictionaryCorrectsCommonMisspellings)
{
    // The handle is dereferenced without a null check: an uninstalled dictionary has to come back
    // as an empty object, never as a null handle.
    const auto dict = italian_dictionary();
    if (dict->stem_count() == 0)
        GTEST_SKIP() << "no Italian dictionary installed";
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"perche", "perché"},     {"citta", "città"},       {"universita", "università"},
        {"propio", "proprio"},    {"belissimo", "bellissimo"}, {"famigla", "famiglia"},
        {"giornalle", "giornale"}, {"qualcossa", "qualcosa"}, {"efficente", "efficiente"},
        {"Perche", "Perché"},
    };
    // Only the front is compared, since the other suggestions depend on which dictionary version
    // is installed.
    for (const auto& [wrong, right] : cases) {
        const auto got = italian_suggestions(*dict, wrong, 5);
        ASSERT_FALSE(got.empty()) << wrong;
        EXPECT_EQ(got.front(), right) << wrong;
    }
    // The review's suggestions for an Italian word answer at once, without waiting for a process.
    const auto offered = suggestions_for_word("perche", "it-IT", 3);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "perché");
    EXPECT_TRUE(italian_word_correct("perché"));
    EXPECT_TRUE(italian_word_correct("Roma"));
    EXPECT_FALSE(italian_word_correct("perche"));
}

TEST(AffixLanguages, PortugueseWordsAgainstTheSystemDictionary)
{
    const auto dict = portuguese_dictionary();
    if (dict->stem_count() == 0)
        GTEST_SKIP() << "no Portuguese dictionary installed";
    // Loaded once: the second handle is the same dictionary.
    EXPECT_EQ(portuguese_dictionary().get(), dict.get());
    for (const std::string_view right : {"coração", "Coração", "CORAÇÃO", "ônibus", "guarda-chuva"})
        EXPECT_TRUE(portuguese_word_correct(right)) << right;
    // A hyphenated word fails as soon as one part is wrong: "guarda" is fine, "chuvva" is not.
    for (const std::string_view wrong : {"coracao", "onibus", "guarda-chuvva"})
        EXPECT_FALSE(portuguese_word_correct(wrong)) << wrong;
    // After a reset the next request has to deliver a filled dictionary again, not an empty
    // leftover.
    reset_portuguese_dictionary();
    EXPECT_NE(portuguese_dictionary()->stem_count(), 0u);
}

TEST(AffixLanguages, AnEmptyDictionaryAcceptsEveryWord)
{
    // A default-constructed dictionary has no words. Accepting everything keeps a missing language
    // from having each of its words marked as wrong.
    const AffixDictionary none;
    EXPECT_TRUE(affix_language_word_correct(none, "qualunque"));
    // Neither compound is an entry, so "casa-bianca" can pass only by its parts, and "biancca"
    // alone is enough to refuse the other.
    auto dict = hunspell::load_affix_dictionary("", "casa\nbianca\n", {});
    ASSERT_TRUE(dict);
    EXPECT_TRUE(affix_language_word_correct(*dict, "casa-bianca"));
    EXPECT_FALSE(affix_language_word_correct(*dict, "casa-biancca"));
}

// Collects log messages in memory so that a test can count them. It accepts all levels, so nothing
// is filtered out before it is recorded.
class Capture final : public base::log::Logger {
public:
    bool enabled(base::log::Level, std::string_view) const override { return true; }
    // Stores target and message joined by one space; the prefix that the test searches for relies
    // on this form.
    void write(base::log::Level, std::string_view target, std::string_view message) override
    {
        std::lock_guard lock(mutex);
        lines.push_back(std::string(target) + " " + std::string(message));
    }
    // Guards lines. It is public because a reader has to hold it as well: the logger may be called
    // from another thread while the test looks at the result.
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The dictionaries folder option is searched first; changing it makes the next check load again.
TEST(AffixLanguages, TheConfiguredFolderIsLoadedAndAFaultyPairAcceptsEverything)
{
    auto capture = std::make_shared<Capture>();
    ASSERT_TRUE(base::log::install_logger(capture));
    testing_support::TempFolder good;
    // The suffix rule S strips nothing (0) and adds "s" after any ending (.), so the single entry
    // "saudade/S" also yields "saudades". That plural is not listed anywhere, so accepting it
    // proves that both files of the pair were read.
    std::ofstream(good / "pt_BR.aff") << "SFX S Y 1\nSFX S 0 s .\n";
    std::ofstream(good / "pt_BR.dic") << "1\nsaudade/S\n";
    testing_support::TempFolder bad;
    // The word list of this pair is valid; the unsupported COMPOUNDFLAG line alone makes the
    // loader refuse the pair. The result is an empty dictionary, not one with just "saudade" in
    // it.
    std::ofstream(bad / "pt_BR.aff") << "COMPOUNDFLAG X\n";
    std::ofstream(bad / "pt_BR.dic") << "1\nsaudade\n";

    hunspell::set_hunspell_dictionary_folder(good.path());
    EXPECT_TRUE(portuguese_word_correct("saudades"));
    EXPECT_FALSE(portuguese_word_correct("coração"));  // the configured pair wins over the system's

    hunspell::set_hunspell_dictionary_folder(bad.path());
    // This is no word in any list; it passes because the refused pair leaves an empty dictionary,
    // which accepts everything.
    EXPECT_TRUE(portuguese_word_correct("qualquercoisa"));
    EXPECT_EQ(portuguese_dictionary()->stem_count(), 0u);
    // The folder option and the loaded dictionary both outlive this test, so both are cleared to
    // let later tests find the system dictionary again.
    hunspell::set_hunspell_dictionary_folder(std::nullopt);
    reset_portuguese_dictionary();

    std::lock_guard lock(capture->mutex);
    const auto warnings = std::count_if(capture->lines.begin(), capture->lines.end(), [](const std::string& line) {
        return line.starts_with("calvera_proof::pt Portuguese spelling: line 1: COMPOUNDFLAG is not supported");
    });
    // The faulty pair was asked for twice above, by the word check and by the stem count, yet one
    // warning is expected: a failed load is remembered and not tried again on each request.
    EXPECT_EQ(warnings, 1);
}

// Portuguese (Brazil) and Russian corrections from the system dictionaries, for misspellings a
// native speaker makes; the first suggestion is the word meant.
TEST(AffixSuggestions, PortugueseAndRussianFromTheSystemDictionaries)
{
    struct Case {
        // The suggestion functions share one signature, so a plain function pointer lets both
        // languages run through the same table.
        std::vector<std::string> (*suggest)(const AffixDictionary&, std::string_view, std::size_t);
        SharedAffixDictionary dict;
        std::string_view wrong;
        std::string_view right;
    };
    const auto pt = portuguese_dictionary();
    const auto ru = russian_dictionary();
    const Case cases[] = {
        {suggest_portuguese, pt, "onibus", "ônibus"},       {suggest_portuguese, pt, "coracao", "coração"},
        {suggest_portuguese, pt, "tambem", "também"},       {suggest_portuguese, pt, "informacao", "informação"},
        {suggest_portuguese, pt, "portugues", "português"}, {suggest_portuguese, pt, "irmao", "irmão"},
        {suggest_portuguese, pt, "excessão", "exceção"},    {suggest_portuguese, pt, "ancioso", "ansioso"},
        {suggest_portuguese, pt, "previlégio", "privilégio"}, {suggest_portuguese, pt, "cidadde", "cidade"},
        {suggest_portuguese, pt, "Coracao", "Coração"},
        {suggest_russian, ru, "здраствуйте", "здравствуйте"}, {suggest_russian, ru, "симпотичный", "симпатичный"},
        {suggest_russian, ru, "пожалуста", "пожалуйста"},   {suggest_russian, ru, "расчитать", "рассчитать"},
        {suggest_russian, ru, "агенство", "агентство"},     {suggest_russian, ru, "интерестный", "интересный"},
        {suggest_russian, ru, "спосибо", "спасибо"},        {suggest_russian, ru, "сигодня", "сегодня"},
        {suggest_russian, ru, "извените", "извините"},         {suggest_russian, ru, "будующий", "будущий"},
        {suggest_russian, ru, "жызнь", "жизнь"},
    };
    // The review's suggestions take these engines for Brazilian Portuguese and Russian.
    if (pt->stem_count() > 0) {
        const auto offered = suggestions_for_word("coracao", "pt-BR", 6);
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.front(), "coração");
    }
    if (ru->stem_count() > 0) {
        const auto offered = suggestions_for_word("спосибо", "ru-RU", 6);
        ASSERT_FALSE(offered.empty());
        EXPECT_EQ(offered.front(), "спасибо");
    }
    for (const auto& c : cases) {
        if (c.dict->stem_count() == 0)
            continue;
        const auto got = c.suggest(*c.dict, c.wrong, 6);
        ASSERT_FALSE(got.empty()) << c.wrong;
        EXPECT_EQ(got.front(), c.right) << c.wrong << " gave " << got.front();
    }
}

TEST(AffixSuggestions, RussianLetterClassesAndSplits)
{
    // Letters that are easily confused share one representative: Ё and я both give е, and а gives
    // о. Capitals are lowered on the way, and a letter without a group, such as ы or the Latin q,
    // stands for itself.
    EXPECT_EQ(russian_letter_class(U'Ё'), U'е');
    EXPECT_EQ(russian_letter_class(U'я'), U'е');
    EXPECT_EQ(russian_letter_class(U'а'), U'о');
    EXPECT_EQ(russian_letter_class(U'ы'), U'ы');
    EXPECT_EQ(russian_letter_class(U'q'), U'q');
    auto dict = hunspell::load_affix_dictionary("", "ёлка\nв\nдом\nс\nделать\nсделать\nкнига\n", {});
    ASSERT_TRUE(dict);
    // е typed for ё is the cheapest change.
    EXPECT_EQ(suggest_russian(*dict, "елка", 3).front(), "ёлка");
    // A short preposition glued to its noun is split (behind dropping the preposition)...
    const auto glued = suggest_russian(*dict, "вдом", 3);
    // The split is searched for in the whole list because plain "дом", one deletion away, may rank
    // ahead of it.
    EXPECT_NE(std::find(glued.begin(), glued.end(), "в дом"), glued.end());
    // ...but never in front of an infinitive, where it is a prefix.
    for (const auto& s : suggest_russian(*dict, "сделатьь", 6))
        EXPECT_NE(s, "с делать");
    EXPECT_TRUE(suggest_croatian(AffixDictionary{}, "kuca", 3).empty());
}

TEST(AffixSuggestions, CroatianUsesItsOwnLetterGroupsWithoutMapLines)
{
    // With an empty affix text there are no MAP lines, so pairing c with ć and č, and d with đ,
    // has to come from the Croatian function itself.
    auto dict = hunspell::load_affix_dictionary("", "kuća\nčovjek\nđak\n", {});
    ASSERT_TRUE(dict);
    EXPECT_EQ(suggest_croatian(*dict, "kuca", 3).front(), "kuća");
    EXPECT_EQ(suggest_croatian(*dict, "covjek", 3).front(), "čovjek");
    // The entry is lower-case "đak"; the capital of the typed word is carried over to the
    // corrected letter.
    EXPECT_EQ(suggest_croatian(*dict, "Dak", 3).front(), "Đak");
}

TEST(AffixWordChecks, ItalianElisionsAbbreviationsAndCompounds)
{
    // None of "qual", "po", "mo" or "be" is an entry, so the rows that accept them test rules of
    // the checker, not the word list.
    auto dict = hunspell::load_affix_dictionary("", "albero\nanti\ncasa\nbianca\nRoma\n", {});
    ASSERT_TRUE(dict);
    struct Case {
        std::string_view word;
        bool ok;
    };
    // An elided word needs both sides known: "l'alberro" fails on the noun, "xyz'albero" on what
    // precedes the apostrophe. Surrounding punctuation is ignored, as in "(albero),". Unknown
    // words in capitals pass up to six letters, so ABCDEF is accepted and ABCDEFG is not. Words
    // with a digit and words in another script pass as well, since an Italian list cannot judge
    // them.
    const Case cases[] = {
        {"albero", true},       {"l'albero", true},     {"dell’albero", true}, {"L'Albero", true},
        {"l'alberro", false},   {"xyz'albero", false},  {"(albero),", true},   {"l'", true},
        {"qual'è", true},       {"Qual’era", true},     {"pò", true},          {"po", true},
        {"mo", true},           {"be", true},           {"ABCDEF", true},      {"ABCDEFG", false},
        {"anti-x", true},       {"casa-bianca", true},  {"casa-biancca", false}, {"3D", true},
        {"x2", true},           {"ΛΟΓΟΣ", true},        {"книга", true},       {"albro", false},
        {"ROMA", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(italian_word_ok(*dict, c.word), c.ok) << c.word;
    EXPECT_TRUE(italian_word_ok(AffixDictionary{}, "qualunquecosa"));
}

TEST(AffixWordChecks, PolishNamesTakeEndingsAfterAnApostrophe)
{
    auto dict = hunspell::load_affix_dictionary("", "dom\nbiało\nczerwony\n", {});
    ASSERT_TRUE(dict);
    struct Case {
        std::string_view word;
        bool ok;
    };
    // "Kennedy" is not in the dictionary, so the ending carries the decision. The part before the
    // apostrophe needs a capital (kennedy'ego fails) and more than one letter (K'ego fails), and
    // the ending must be a known one: "owie" and "ów" are, "owa" is not. Both forms of the
    // apostrophe count.
    const Case cases[] = {
        {"dom", true},          {"Kennedy'owie", true}, {"Kennedy’ego", true}, {"Kennedy'ów", true},
        {"kennedy'ego", false}, {"Kennedy'owa", false}, {"K'ego", false},      {"biało-czerwony", true},
        {"biało-czerwonny", false}, {"x2", true},       {"NATO", true},        {"domm", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(polish_word_ok(*dict, c.word), c.ok) << c.word;
}

TEST(AffixWordChecks, CzechAndCroatianJudgeByOneRule)
{
    // ABCDEFG is an entry on purpose. Seven capitals are too many to pass as an abbreviation, so
    // it is accepted only by being listed, while the equally long ABCDEFH is refused.
    auto dict = hunspell::load_affix_dictionary("", "slovo\nkniha\nPraha\nABCDEFG\n", {});
    ASSERT_TRUE(dict);
    struct Case {
        std::string_view word;
        bool ok;
    };
    // Quotes and brackets around a word are ignored, and a lone apostrophe leaves nothing to
    // judge, so it passes. In a compound each part is judged alone: single letters pass, which
    // makes "a-b" right, but "slovo-knihha" fails on its second part.
    const Case cases[] = {
        {"slovo", true},        {"Slovo", true},         {"SLOVO", true},       {"slovvo", false},
        {"’slovo’", true}, {"(kniha),", true}, {"'", true},           {"x", true},
        {"NATO", true},         {"ABCDEF", true},        {"ABCDEFH", false},    {"ABCDEFG", true},
        {"X200", true},         {"книга", true},         {"مدرسة", true},       {"slovo-kniha", true},
        {"slovo-knihha", false}, {"a-slovo", true},      {"a-b", true},
    };
    // Both checkers run over the same table, so a change to only one of them fails here.
    for (auto ok : {czech_word_ok, croatian_word_ok}) {
        for (const auto& c : cases)
            EXPECT_EQ(ok(*dict, c.word), c.ok) << c.word;
        // No dictionary: nothing of the language is marked.
        EXPECT_TRUE(ok(AffixDictionary{}, "slovvo"));
    }
}

// In a paragraph, elided Italian words are right once the dictionary in memory is loaded, also
// with the typographic apostrophe that the process splits apart.
TEST(AffixWordChecks, ItalianParagraphsUseTheDictionaryInMemory)
{
    if (italian_dictionary()->stem_count() == 0)
        GTEST_SKIP() << "no Italian dictionary installed";
    // loaded_italian_dictionary() can be empty for a while, so it is polled every 5 ms, for 60
    // seconds at most. The steady clock keeps a change of the system time from shortening or
    // stretching the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded_italian_dictionary() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop also ends when time runs out; this tells that case apart from a finished load
    // before the paragraph is checked.
    ASSERT_TRUE(loaded_italian_dictionary());
    const std::string text = "Sotto l'albero e dell’albero, qual è il pò di gatto; l'alberro.";
    const auto pass = proof_paragraph_spelling(text, {}, "it-IT", {});
    EXPECT_FALSE(pass.pending);
    std::vector<std::string> marked;
    for (const auto& f : pass.findings) {
        // start and end are byte offsets with end exclusive. The typographic apostrophe and the
        // accented letters before the error take several bytes each, so offsets counted in
        // characters would cut out the wrong text.
        marked.push_back(text.substr(f.start, f.end - f.start));
        // The paragraph is passed as "it-IT", but a finding carries the bare language code.
        EXPECT_EQ(f.lang, "it");
    }
    // Comparing the whole list proves two things: the correct elisions, "qual è" and "pò" stay
    // unmarked, and the wrong word is marked together with its article as one piece.
    EXPECT_EQ(marked, std::vector<std::string>{"l'alberro"});
}

// The same words the process is checked against: the dictionaries in memory agree on them.
TEST(AffixWordChecks, SystemDictionariesJudgeEverydayWords)
{
    struct Case {
        SharedAffixDictionary dict;
        bool (*ok)(const AffixDictionary&, std::string_view);
        std::vector<std::string_view> right;
        std::vector<std::string_view> wrong;
    };
    // Filling this table asks for all four dictionaries, so any loading happens here, before the
    // first word is checked.
    const Case cases[] = {
        {italian_dictionary(), italian_word_ok,
         {"casa", "città", "perché", "bambino", "ragazza", "lingua", "giornale", "lavoro", "biblioteca", "università",
          "domani", "sempre", "fratello", "macchina", "scuola", "famiglia", "finestra", "bellissimo", "cioè", "acqua",
          "L'Italia", "dell’acqua", "un'altra", "Roma"},
         {"perche", "citta", "universita", "bambinno", "ragazzza", "giornalle", "lavorro", "bibilioteca", "domanni",
          "sempere", "fratelo", "machina", "scuolla", "famigla", "finesttra", "belissimo", "linqua", "qualcossa",
          "propio", "casaa", "dell’acqva"}},
        {polish_dictionary(), polish_word_ok,
         {"dom", "język", "książka", "dziękuję", "źródło", "żółty", "szkoła", "miasto", "człowiek", "przyjaciel",
          "rzeka", "góra", "wiedza", "dzień", "pięknie", "chrząszcz", "łódź", "ogród", "miłość", "jabłko", "Warszawa"},
         {"jezyk", "ksiazka", "dziekuje", "zrodlo", "zolty", "szkola", "czlowiek", "przyjacel", "żeka", "gura",
          "dzien", "pieknie", "chrzaszcz", "ogrod", "milosc", "jablko", "miastto", "wiedzza", "domm", "ksionżka"}},
        {czech_dictionary(), czech_word_ok,
         {"dům", "kniha", "škola", "člověk", "město", "řeka", "žena", "děkuji", "příliš", "žluťoučký", "kůň", "Praha",
          "nemocnice", "kamarád", "jazyk", "kniha-škola"},
         {"knihha", "skola", "clovek", "mesto", "zenna", "dekuji", "prilis", "nemocnyce", "kamarad", "jazik"}},
        {croatian_dictionary(), croatian_word_ok, {"kuća", "čovjek", "knjiga"}, {"covjek", "knjigga"}},
    };
    for (const auto& c : cases) {
        // An absent language has to be passed over: an empty dictionary accepts everything, so
        // each row of wrong words would fail.
        if (c.dict->stem_count() == 0)
            continue;
        for (const auto word : c.right)
            EXPECT_TRUE(c.ok(*c.dict, word)) << word;
        for (const auto word : c.wrong)
            EXPECT_FALSE(c.ok(*c.dict, word)) << word;
    }
}

// A Czech paragraph is answered at once from the dictionary in memory: no word waits for the process.
TEST(AffixWordChecks, CzechParagraphsUseTheDictionaryInMemory)
{
    if (czech_dictionary()->stem_count() == 0)
        GTEST_SKIP() << "no Czech dictionary installed, or one the in-memory reader refuses";
    // The same bounded wait as for Italian: the paragraph pass can answer from memory only once
    // the loaded handle is there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded_czech_dictionary() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(loaded_czech_dictionary());
    // "knihha" is the one error. NATO passes as a short word in capitals and X200 because of its
    // digits, and inflected forms such as "knihu" and "Praze" need the affix rules of the
    // installed dictionary.
    const std::string text = "Člověk čte knihu v Praze, ale knihha NATO X200 není.";
    const auto pass = proof_paragraph_spelling(text, {}, "cs-CZ", {});
    EXPECT_FALSE(pass.pending);
    std::vector<std::string> marked;
    for (const auto& f : pass.findings) {
        marked.push_back(text.substr(f.start, f.end - f.start));
        EXPECT_EQ(f.lang, "cs");
    }
    EXPECT_EQ(marked, std::vector<std::string>{"knihha"});
}

TEST(AffixSuggestions, PolishFinalConsonantsSplitsAndTheSystemDictionary)
{
    auto dict = hunspell::load_affix_dictionary("TRY AB\n", "ogród\nchleb\nw\ndomu\nzrobił\nsię\nsok\n", {});
    ASSERT_TRUE(dict);
    // A final d typed as heard; the try line has no lower-case letters, so the built-in ones serve.
    EXPECT_EQ(suggest_polish(*dict, "ogrót", 3).front(), "ogród");
    EXPECT_EQ(suggest_polish(*dict, "chlep", 3).front(), "chleb");
    // Both halves of a split must be entries: "w" and "domu" here, "zrobił" and "się" in the next
    // check.
    EXPECT_EQ(suggest_polish(*dict, "wdomu", 3).front(), "w domu");
    EXPECT_EQ(suggest_polish(*dict, "zrobiłsię", 3).front(), "zrobił się");
    EXPECT_EQ(suggest_polish(*dict, "Chlep", 3).front(), "Chleb");

    const auto pl = polish_dictionary();
    // A plain return, not a skip: the checks above have already run without the system dictionary,
    // and a skip would report the whole test as skipped.
    if (pl->stem_count() == 0)
        return;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ktury", "który"},       {"ksiazka", "książka"},   {"przyjacel", "przyjaciel"}, {"czlowiek", "człowiek"},
        {"milosc", "miłość"},     {"dzien", "dzień"},       {"pieknie", "pięknie"},      {"ogrod", "ogród"},
        {"jablko", "jabłko"},
    };
    for (const auto& [wrong, right] : cases) {
        const auto got = suggest_polish(*pl, wrong, 6);
        ASSERT_FALSE(got.empty()) << wrong;
        EXPECT_EQ(got.front(), right) << wrong << " gave " << got.front();
    }
    const auto offered = suggestions_for_word("ksiazka", "pl-PL", 6);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered.front(), "książka");
}

TEST(AffixSuggestions, CzechKeyboardNeighboursAndTheSystemDictionary)
{
    // No try line: no insertions or replacements, but the keyboard row still offers its neighbour.
    auto dict = hunspell::load_affix_dictionary("KEY qwertz|asdf\n", "dům\nkniha\nrok\n", {});
    ASSERT_TRUE(dict);
    // Only the scan of similar entries is left, and it walks the entries of the word's first letter.
    EXPECT_EQ(suggest_czech(*dict, "kniga", 3), std::vector<std::string>{"kniha"});
    EXPECT_TRUE(suggest_czech(*dict, "xniha", 3).empty());
    EXPECT_TRUE(suggest_czech(*dict, "rik", 3).empty());  // i and o are not neighbours in these rows
    // The same words with fuller rows: i and o now stand side by side in "qwertzuiop", which is
    // the only difference that lets "rik" become "rok".
    auto keys = hunspell::load_affix_dictionary("KEY qwertzuiop|asdfghjkl\n", "dům\nkniha\nrok\n", {});
    ASSERT_TRUE(keys);
    EXPECT_EQ(suggest_czech(*keys, "rik", 3).front(), "rok");  // i next to o

    const auto cs = czech_dictionary();
    if (cs->stem_count() == 0)
        return;
    // Several accents may have to be restored in one suggestion: "prilis" differs from "příliš" in
    // three letters, "pritel" from "přítel" in two.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"dekuji", "děkuji"}, {"clovek", "člověk"}, {"mesto", "město"}, {"skola", "škola"}, {"pritel", "přítel"},
        {"zitra", "zítra"},   {"protoze", "protože"}, {"prilis", "příliš"}, 
    };
    for (const auto& [wrong, right] : cases) {
        const auto got = suggest_czech(*cs, wrong, 6);
        ASSERT_FALSE(got.empty()) << wrong;
        EXPECT_EQ(got.front(), right) << wrong << " gave " << got.front();
    }
}

}
}
