#include "engines/cv-grammar/lexicon/pack.h"
#include "engines/cv-grammar/lexicon/queries.h"
#include "engines/cv-grammar/lexicon/reading_display.h"
#include "engines/cv-grammar/lexicon/word_readings.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace calvera::cvgrammar {
namespace {

std::string seed_path() { return std::string(CALVERA_BINARY_DIR) + "/data/arabic/lex/ar-core.pack"; }

std::vector<std::string> texts(const WordReadings& analysis)
{
    std::vector<std::string> out;
    for (const WordReading& r : analysis.readings)
        out.push_back(r.vocalized);
    return out;
}

std::vector<std::string> whole_forms(const WordReadings& analysis)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < analysis.readings.size(); ++i)
        out.push_back(whole_word_form(analysis, i));
    return out;
}

bool has(const std::vector<std::string>& list, const std::string& text) { return std::find(list.begin(), list.end(), text) != list.end(); }

class LexiconWordReadings : public testing::Test {
protected:
    void SetUp() override
    {
        auto opened = open_lexicon_pack(seed_path(), true);
        ASSERT_TRUE(opened) << fmt_lexicon_pack_error(opened.error());
        m_pack = std::make_unique<LexiconPack>(std::move(*opened));
    }
    LexiconPack& pack() { return *m_pack; }

private:
    std::unique_ptr<LexiconPack> m_pack;
};

TEST_F(LexiconWordReadings, ThePacksReadingsAreJudged)
{
    // علم: knowledge, flag, he knew, it was known, he taught. The seed's priors say nothing, and
    // with five forms that is too little to judge.
    const auto ilm = lexicon_word_readings(pack(), "علم");
    ASSERT_TRUE(ilm);
    EXPECT_EQ(ilm->verdict, ReadingVerdict::Unsure);
    EXPECT_TRUE(ilm->uniform_priors);
    EXPECT_FALSE(ilm->priors_complete);
    EXPECT_EQ(ilm->skeleton, "علم");
    EXPECT_EQ(ilm->lookup_skeleton, "علم");
    ASSERT_EQ(ilm->readings.size(), 5u);
    EXPECT_FLOAT_EQ(ilm->top_probability, 0.2F);
    // The case forms of a noun are one reading each.
    for (const std::string& form : texts(*ilm))
        EXPECT_EQ(letter_skeleton(form), "علم") << form;

    // عالم: world or scholar, two nouns parting on the third letter; the part of speech they
    // share makes the word clear, but each still has the mark that tells it apart.
    const auto alam = lexicon_word_readings(pack(), "عالم");
    ASSERT_TRUE(alam);
    ASSERT_EQ(alam->readings.size(), 2u);
    EXPECT_EQ(alam->verdict, ReadingVerdict::Clear);
    EXPECT_DOUBLE_EQ(alam->top_probability, 0.5);
    std::vector<std::string> marked = {form_text_for_reading(*alam, 0), form_text_for_reading(*alam, 1)};
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, (std::vector<std::string>{"عال\u064Eم", "عال\u0650م"}));
}

TEST_F(LexiconWordReadings, ReadingsOfAProcliticAndOfTheWholeWordMakeAWordAmbiguous)
{
    // فهم: he understood, or so they (fa before هم); both readings are real, so it is ambiguous.
    const auto fahima = lexicon_word_readings(pack(), "فهم");
    ASSERT_TRUE(fahima);
    EXPECT_EQ(fahima->verdict, ReadingVerdict::Ambiguous);
    const auto forms = whole_forms(*fahima);
    EXPECT_TRUE(has(forms, "فَهِمَ") && has(forms, "فَهُمْ"));
}

TEST_F(LexiconWordReadings, WordsWithOneReadingOrOneVowellingAreDecided)
{
    // ذهب as gold or as he went is vowelled the same up to the ending: one reading, so clear.
    const auto gold = lexicon_word_readings(pack(), "ذهب");
    ASSERT_TRUE(gold);
    EXPECT_EQ(gold->verdict, ReadingVerdict::Clear);
    ASSERT_EQ(gold->readings.size(), 1u);
    // A lone reading is told apart by its first inner mark.
    EXPECT_EQ(gold->readings[0].marks, (std::vector<MarkAt>{{0, MarkCode::Fatha}}));
    EXPECT_EQ(form_text_for_reading(*gold, 0), "ذ\u064Eهب");
    const auto man = lexicon_word_readings(pack(), "رجل");
    ASSERT_TRUE(man);
    EXPECT_EQ(man->verdict, ReadingVerdict::Clear);
    ASSERT_EQ(man->readings.size(), 1u);
    EXPECT_EQ(letter_skeleton(man->readings[0].vocalized), "رجل");
    EXPECT_FLOAT_EQ(man->top_probability, 1.0F);
    // A mark on the last letter only is looked up by the same skeleton.
    const auto marked = lexicon_word_readings(pack(), "رجلٌ");
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->skeleton, "رجل");
    EXPECT_EQ(marked->readings.size(), man->readings.size());
}

TEST_F(LexiconWordReadings, AProcliticIsStrippedOnlyWhenTheWholeWordIsUnknown)
{
    // والكتب: wa and the article before كتب; after the article the verbs are not readings.
    const auto books = lexicon_word_readings(pack(), "والكتب");
    ASSERT_TRUE(books);
    EXPECT_EQ(books->prefix_letters, 3u);
    EXPECT_EQ(books->lookup_skeleton, "كتب");
    ASSERT_EQ(books->readings.size(), 1u);
    EXPECT_EQ(books->readings[0].pos, "noun");
    EXPECT_EQ(books->verdict, ReadingVerdict::Clear);
    // The whole word: the conjunction vowelled, the article bare, the checked noun's own marks.
    EXPECT_EQ(whole_word_form(*books, 0), "وَالكُتُب");
    // وكتاب reads as wa before كتاب (book, or writers).
    const auto wa = lexicon_word_readings(pack(), "وكتاب");
    ASSERT_TRUE(wa);
    const auto wa_forms = whole_forms(*wa);
    EXPECT_TRUE(std::any_of(wa_forms.begin(), wa_forms.end(), [](const std::string& f) { return f.starts_with("وَكِتَاب"); }));
}

TEST_F(LexiconWordReadings, AOneLetterProcliticReadingJoinsTheWordsOwnReadings)
{
    // فهم: he understood, or fa before the pronoun هم (so they). With a reading of its own the word
    // is weighed with the proclitic reading beside it, under the settings that leave it open.
    const auto fahima = lexicon_word_readings(pack(), "فهم");
    ASSERT_TRUE(fahima);
    EXPECT_EQ(fahima->prefix_letters, 0u);
    const auto forms = texts(*fahima);
    EXPECT_TRUE(has(forms, "فَهِمَ"));
    ASSERT_TRUE(has(forms, "فَهُمْ"));
    // The proclitic reading keeps all its marks; the word's own reading only the one that tells it apart.
    for (const WordReading& r : fahima->readings) {
        if (r.vocalized == "فَهُمْ")
            EXPECT_EQ(r.marks, (std::vector<MarkAt>{{0, MarkCode::Fatha}, {1, MarkCode::Damma}, {2, MarkCode::Sukun}}));
        else
            EXPECT_EQ(r.marks, (std::vector<MarkAt>{{1, MarkCode::Kasra}}));
    }
    const std::vector<std::string> shown = {form_text_for_reading(*fahima, 0), form_text_for_reading(*fahima, 1)};
    EXPECT_TRUE(has(shown, "فهِم"));
    EXPECT_TRUE(has(shown, "فَهُمْ"));
}

TEST_F(LexiconWordReadings, BadWordsGiveNothingAndOnlyCheckedWordsAreCached)
{
    const std::size_t before = pack().cache.size();
    std::string long_word;
    for (int i = 0; i < 41; ++i)
        long_word += "ك";
    for (const std::string bad : {"", "كتب1", "كتب كتب", "كِتاب", "book", long_word.c_str()})
        EXPECT_EQ(lexicon_word_readings(pack(), bad), std::nullopt) << bad;
    EXPECT_EQ(pack().cache.size(), before);
    EXPECT_EQ(lexicon_word_readings(pack(), "و"), std::nullopt);  // one letter: nothing, but remembered
    EXPECT_EQ(pack().cache.size(), before + 1);
    EXPECT_EQ(lexicon_word_readings(pack(), "قققق"), std::nullopt);
    EXPECT_EQ(pack().cache.size(), before + 2);

    // A changed setting empties the cache: the same word is judged again under it.
    const auto first = lexicon_word_readings(pack(), "كتب");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->verdict, ReadingVerdict::Unsure);
    EXPECT_EQ(lexicon_word_readings(pack(), "كتب"), first);
    AmbiguityPolicy lenient;
    lenient.max_groups_without_priors = 9;
    lenient.settled_probability = 0.1F;
    set_ambiguity_policy(pack(), lenient);
    EXPECT_EQ(pack().cache.size(), 0u);
    const auto again = lexicon_word_readings(pack(), "كتب");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->verdict, ReadingVerdict::Clear);
}

}
}
